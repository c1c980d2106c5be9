#pragma once
// The alignment tables 2F and 5F (how many requirements of each plan-2 item are conforming,
// non-conforming or not applicable by the comments written on them) and the factor table
// 5Fat (how many of the team report's strengths and opportunities cite each scoring factor).
#include "reports/canvas.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class CAIXADIALOGOVORLANE;

// The requirement counts of one row: not commented, C, NC, NA.
struct ContagemConf {
    int nSemComentario = 0, nC = 0, nNC = 0, nNA = 0;
};

// The alignment table: canvas, form name, title, description heading, the count action given
// an item, the four actions giving the counts of the last counted row, the footnote action
// (given whether a row of the page was marked).
void FORMPONTCONF(IMPRESSORAEMF& canvas, const std::string& formName, const std::string& title,
                  const std::string& descHeading,
                  std::function<void(const std::string& item)> count,
                  std::function<int()> notCommented, std::function<int()> conforming,
                  std::function<int()> nonConforming, std::function<int()> notApplicable,
                  std::function<std::string(bool marked)> footnote);
// The factor table: canvas, form name, title, heading, the count action (item code and the
// factor identifiers), the strengths and the opportunities of a factor, the footnote action.
void FORMFATORES(
    IMPRESSORAEMF& canvas, const std::string& formName, const std::string& title,
    const std::string& heading,
    std::function<void(const std::string& item, const std::vector<std::string>& ids)> count,
    std::function<int(const std::string& id)> strengths,
    std::function<int(const std::string& id)> opportunities, std::function<std::string()> footnote);
// The counts of Form 5Fat for an item over the team report (every comment, those marked to be
// ignored too): per identifier, the strengths and the opportunities that cite it.
void F5FATCONTA(const std::string& item, const std::vector<std::string>& ids,
                std::vector<int>& strengths, std::vector<int>& opportunities);

int NFPONTCONFCOLS();
int NFPONTCONFLINS();
int nLinsFormConf(int items, int criteria, bool itemsBelowCriteria);
int NFFATORESCOLS();
int NFFATORESLINS();
int nLinsFormFatores(int items, int criteria);

void FPONTCONFINIPAG(IMPRESSORAEMF& canvas, const std::string& formName, const std::string& title,
                     const std::string& descHeading);
void FPONTCONFFIMPAG(IMPRESSORAEMF& canvas, double lastLine, const std::string& footnote,
                     const FontePtr& smallFont);
void FFATORESINIPAG(IMPRESSORAEMF& canvas, double columns, const std::string& formName,
                    const std::string& title, const std::string& heading);
void FFATORESFIMPAG(IMPRESSORAEMF& canvas, double lastLine, double columns,
                    const std::string& footnote, const FontePtr& smallFont);

void GERAFORM2F(IMPRESSORAEMF& canvas, int examiner, const std::string& suffix,
                const std::string& footnote);
void GERAFORM5F(IMPRESSORAEMF& canvas, int candidate, const std::string& suffix,
                const std::string& footnote);
void GERAFORM5FAT(IMPRESSORAEMF& canvas, int candidate, const std::string& suffix,
                  const std::string& footnote);

bool IMPFORM2F(int examiner, bool preview, CAIXADIALOGOVORLANE* dialog);
bool IMPFORM5F(bool preview, CAIXADIALOGOVORLANE* dialog);
bool IMPFORM5FAT(bool preview, CAIXADIALOGOVORLANE* dialog);

void FORM2F(std::optional<int> examiner = std::nullopt);
void FORM5F();
void FORM5FAT();

} // namespace vorlap
