#pragma once
// Form 1: one examiner's individual comments, item by item, grouped by requirement or by sign,
// with the examiner's score of the item at the foot of its page.
#include "reports/comentariosform.h"

#include <optional>
#include <string>

namespace vorlap {

// The dialog "Formulario1" (opened once; a second call re-targets the open one with the item
// list and the examiner given).
void FORM1(const std::optional<std::string>& items = std::nullopt,
           std::optional<int> examiner = std::nullopt);
// The open dialog of Form 1, or null.
CAIXADIALOGOVORLANE* dialogoForm1();

// The options of the dialog as its print action reads them.
struct OpcoesForm1 : formularios::OpcoesExaminadorForm {
    int nAgrupa = 1; // 1 by requirement, 2 by sign
    bool lIncluiTPV = true;
    bool lSoDestaques = false;
};
// The print action: checks, canvas, generator, preview or direct print. True when pages were
// made.
bool IMPFORM1(const OpcoesForm1& options);

// Form 1 grouped by sign / by requirement; `nothing` tells that no comment was selectable.
void GERAFORM1(IMPRESSORAEMF& canvas, const std::string& items, int candidate, int examiner,
               int levels, bool withPoints, bool bestOnly, bool& nothing);
void GERAF1REQ(IMPRESSORAEMF& canvas, const std::string& items, int candidate, int examiner,
               int levels, bool withPoints, bool bestOnly, bool& nothing);

// Stores the filter's values; the registered "lForm1Filtro()" tests a record against them.
void LFORM1FILTRO(int candidate, int examiner, int levels, const std::string& items, bool bestOnly);

// The page head (by sign), the sign head, the statistics page head and the score foot; the
// page heads and the sign head answer the line the next row stands at.
double FORM1PAG(IMPRESSORAEMF& canvas, const std::string& item, int examiner, int sign);
double FORM1PFOM(IMPRESSORAEMF& canvas, double line, int sign);
void FORM1PAGESTATRO(IMPRESSORAEMF& canvas, const std::string& item, int examiner);
void FORM1PONT(IMPRESSORAEMF& canvas, const std::string& item, int examiner);
// The page head by requirement, the topic head and the requirement head.
double F1REQPAG(IMPRESSORAEMF& canvas, const std::string& item, int examiner);
double F1REQTOPICO(IMPRESSORAEMF& canvas, double line, const std::string& topic);
double F1REQREQ(IMPRESSORAEMF& canvas, double line, const std::string& topic, int requirement);

// The line 4 title of Form 1 for an examiner.
std::string cTituloForm1(int examiner);

} // namespace vorlap
