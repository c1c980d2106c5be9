#pragma once
// The percentage tables, Forms 3, 3M, 3C and 3V: every counted examiner's revised percentage of
// each item beside statistics of the team, grouped by criterion, every column totalled in
// points. One generator, FORMPERC.
#include "reports/canvas.h"

#include <functional>
#include <string>
#include <vector>

namespace vorlap {

class CAIXADIALOGOVORLANE;

// The actions a form gives FORMPERC: position on the item's PONITEM record; the statistics'
// percentages (-1 each when none); their detail literals (none: statistics without detail,
// whose columns stay blank in the factor rows); their texts (a trailing "*" marks a changed
// value); raise the page's changed flag; the page's footnote.
struct AcoesFormPerc {
    std::function<void(const std::string& item)> bPosiciona;
    std::function<std::vector<double>()> bPercs;
    std::function<std::vector<std::string>()> bDetalhes;
    std::function<std::vector<std::string>()> bTextos;
    std::function<void()> bMarcaPagina;
    std::function<std::string()> bRodape;
};

void FORMPERC(IMPRESSORAEMF& canvas, int candidate, const std::vector<int>& examiners, int plan,
              const std::string& formName, const std::string& title, const std::string& descHeading,
              const std::vector<std::string>& statHeadings, const std::vector<int>& statWidths,
              const AcoesFormPerc& actions, int lastExaminer, int firstExaminer, bool detail);

// The grid: 185 columns up to 12 examiners (none counts as 12), 12 more per examiner above;
// 60 lines with the detail, else max(60, 9.5 + items + criteria x 2.5 (or 0.5)), rounded up.
int NFPERCCOLS(const std::vector<int>& examiners);
int NFPERCLINS(int plan, bool detail);
int nLinsFormPerc(int items, int criteria, bool itemsBelowCriteria, bool detail);
int NLINSF3(bool detail);
int NLINSF3M(bool detail);
int NLINSF3C(bool detail);
int NLINSF3V(bool detail);

// The columns of a percentage table of C columns: the first examiner column X, every
// examiner column's start (9 wide, 12 apart), and every statistics column's start.
struct ColunasPerc {
    double x = 0;
    std::vector<double> examinadores;
    std::vector<double> estatisticas;
};
ColunasPerc colunasPerc(int columns, int examiners, const std::vector<int>& statWidths);
// The column order: ascending, the last placed last unless hidden, the first placed first.
std::vector<int> ordemExaminadores(std::vector<int> examiners, int lastExaminer, int firstExaminer);

// The page head and foot.
void FPERCINIPAG(IMPRESSORAEMF& canvas, int candidate, const std::vector<int>& examiners,
                 const ColunasPerc& columns, double gridColumns, const std::string& formName,
                 const std::string& title, const std::string& descHeading,
                 const std::vector<std::string>& statHeadings, const std::vector<int>& statWidths,
                 bool seniorLast, bool firstBoxed);
void FPERCFIMPAG(IMPRESSORAEMF& canvas, double lastLine, double gridColumns,
                 const std::string& footnote, const FontePtr& smallFont);

// The description heading of every percentage table.
std::string cDescPontuacaoPerc();

void GERAFORM3(IMPRESSORAEMF& canvas, int candidate, int meanKind,
               const std::vector<int>& examiners, bool detail, const std::string& suffix,
               const std::string& footnote);
void GERAFORM3M(IMPRESSORAEMF& canvas, int candidate, int meanKind,
                const std::vector<int>& examiners, bool detail, const std::string& suffix,
                const std::string& footnote);
void GERAFORM3C(IMPRESSORAEMF& canvas, int candidate, const std::vector<int>& examiners, int senior,
                bool detail, const std::string& suffix, const std::string& footnote);
void GERAFORM3V(IMPRESSORAEMF& canvas, int candidate, const std::vector<int>& examiners, int senior,
                bool detail, const std::string& suffix, const std::string& footnote);

bool IMPFORM3(const std::vector<int>& examiners, bool detail, bool preview,
              CAIXADIALOGOVORLANE* dialog);
bool IMPFORM3M(const std::vector<int>& examiners, bool detail, bool preview,
               CAIXADIALOGOVORLANE* dialog);
bool IMPFORM3C(const std::vector<int>& examiners, bool detail, bool preview,
               CAIXADIALOGOVORLANE* dialog);
bool IMPFORM3V(const std::vector<int>& examiners, bool detail, bool preview,
               CAIXADIALOGOVORLANE* dialog);

void FORM3();
void FORM3M();
void FORM3C();
void FORM3V();

} // namespace vorlap
