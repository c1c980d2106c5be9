#pragma once
// Form 6: the comments of the team's report, item by item, grouped by requirement or by sign,
// with the item's consensus score at the foot of its page.
#include "reports/comentariosform.h"

#include <optional>
#include <string>
#include <vector>

namespace vorlap {

// The dialog "Formulario6" (opened once; a second call puts the item list into the open one).
void FORM6(const std::optional<std::string>& items = std::nullopt);
CAIXADIALOGOVORLANE* dialogoForm6();

struct OpcoesForm6 : formularios::OpcoesComentariosForm {
    int nAgrupa = 1; // 1 by requirement, 2 by sign
    bool lIncluiTPV = true;
    bool lSoDestaques = false;
    bool lNulos = false;
};
bool IMPFORM6(const OpcoesForm6& options);

// Stores the filter's values; the registered "lForm6Filtro()" tests a report comment against
// them (also used by Form 16).
void LFORM6FILTRO(int candidate, int levels, const std::string& items, bool bestOnly,
                  bool withNull);
// The report comments that pass the filter, read whole in the order of the grouping, with
// their Form 6 text; the count.
int NCOMRAF6(int candidate, int levels, const std::string& items, bool bestOnly, bool withNull,
             bool byRequirement, bool withPoints, std::vector<formularios::ComentarioForm>& out);
// The text Form 6 prints after a comment's own: " (" + writer's initials + "-" + code + ")".
std::string cSufixoForm6(const formularios::ComentarioForm& comment);

// The grouping by sign: items in the criteria tree's order, groups 1, 2 and 3 in this order.
void GERAFORM6(IMPRESSORAEMF& canvas, const std::vector<formularios::ComentarioForm>& comments,
               const std::string& candidateName);
// The grouping by requirement, in the comments' order.
void GERAF6REQ(IMPRESSORAEMF& canvas, const std::vector<formularios::ComentarioForm>& comments,
               const std::string& candidateName);

double FORM6PAG(IMPRESSORAEMF& canvas, const std::string& item, int sign,
                const std::string& candidateName);
double FORM6PFOM(IMPRESSORAEMF& canvas, double line, int sign);
void FORM6PAGESTATRO(IMPRESSORAEMF& canvas, const std::string& item,
                     const std::string& candidateName);
void FORM6PONT(IMPRESSORAEMF& canvas, const std::string& item, const std::string& candidateName);
double F6REQPAG(IMPRESSORAEMF& canvas, const std::string& item, const std::string& candidateName);
double F6REQTOPICO(IMPRESSORAEMF& canvas, double line, const std::string& topic);
double F6REQREQ(IMPRESSORAEMF& canvas, double line, const std::string& topic, int requirement);

// The candidate organisation's name: the control table's "NOMECAND", deciphered and trimmed.
std::string cNomeCandidatoForm();
// The consensus foot label of an item's score record.
std::string cRotuloConsenso(bool technicalRevision, bool postVisit);

} // namespace vorlap
