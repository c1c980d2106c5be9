#pragma once
// Form 1B: the comments of several examiners together, as written ("AGREGADOS") or depurated
// ("DEPURADOS"), item by item, grouped by requirement or by sign, with the item's mean and
// median at the foot of its page.
#include "reports/comentariosform.h"

#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class RADIOMENU;
class CHECKBOX;

// The dialog "Formulario1B" (opened once; a second call re-targets the open one with the item
// list given).
void FORM1B(const std::optional<std::string>& items = std::nullopt);
// The open dialog of Form 1B, or null.
CAIXADIALOGOVORLANE* dialogoForm1B();

// The options of the dialog as its print action reads them.
struct OpcoesForm1B : formularios::OpcoesComentariosForm {
    int nSinais = 1; // 1 any sign, 2 strengths, 3 opportunities
    bool lDepurados = false;
    std::vector<int> anSituacoes;    // the ticked depuration situations
    std::vector<int> anExaminadores; // the ticked examiners
    int nAgrupa = 1;                 // 1 by requirement, 2 by sign
    bool lIncluiTPV = true;
    CONTROLE* oSituacao1 = nullptr;   // when no situation is ticked
    CONTROLE* oExaminador1 = nullptr; // when no examiner is ticked
};
// The print action: checks, records, canvas, item statistics, generator, preview or direct
// print. True when pages were made.
bool IMPFORM1B(const OpcoesForm1B& options);

// The signs of a sign choice (1 any, 2 strengths, 3 opportunities).
std::vector<int> anSinaisForm1B(int choice);

// Stores the filter's values; the registered "lForm1BFiltro()" tests a record against them.
void LFORM1BFILTRO(int levels, const std::string& items, const std::vector<int>& signs,
                   bool depurated, const std::vector<int>& situations,
                   const std::vector<int>& examiners);
// The records of the chosen table that pass the stored filter, in the Form 1B order of the
// grouping (1 by requirement, 2 by sign), each text with its examiner suffix.
bool LEFORM1B(int grouping, bool depurated, bool withPoints,
              std::vector<formularios::ComentarioForm>& out);
// " (" + initials + "-" + code + ")", or with the situation for depurated comments.
std::string cSufixoForm1B(const formularios::ComentarioForm& comment, bool depurated);

// Form 1B by sign / by requirement over the records read.
void GERAF1B(IMPRESSORAEMF& canvas, const std::vector<formularios::ComentarioForm>& comments,
             int levels, bool depurated);
void GERAF1BREQ(IMPRESSORAEMF& canvas, const std::vector<formularios::ComentarioForm>& comments,
                int levels, bool depurated);

// The page heads (the line the next row stands at), the sign head and the foot.
double FORM1BPAG(IMPRESSORAEMF& canvas, const std::string& item, int levels, bool depurated,
                 int sign);
double FORM1BPFOM(IMPRESSORAEMF& canvas, double line, int sign, int levels);
void FORM1BPONT(IMPRESSORAEMF& canvas, const std::string& item);
double F1BREQPAG(IMPRESSORAEMF& canvas, const std::string& item, int levels, bool depurated);
double F1BREQTOPICO(IMPRESSORAEMF& canvas, double line, const std::string& topic);
double F1BREQREQ(IMPRESSORAEMF& canvas, double line, const std::string& topic, int requirement);

// The foot text of an item's mean and median (-1: "---").
std::string cRodapeForm1B(double mean, double median);
// The line 4 title.
std::string cTituloForm1B(bool depurated);

// The parts of the dialog: the item choice (1 designated, 2 divergent, 3 free), an examiner's
// box and a situation's box.
RADIOMENU* F1BRADITENS();
CHECKBOX* OF1BCKBEXAM(int examiner);
CHECKBOX* OF1BCKBSITDEP(int situation);
// The initial item choice: 3 with a list given, else 1 with designated items, else 2 with
// divergent ones, else 3.
int nEscolhaItensForm1B(bool listGiven, const std::string& designated,
                        const std::string& divergent);

} // namespace vorlap
