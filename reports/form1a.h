#pragma once
// Form 1A: one examiner's individual comments beside his colleagues', item by item, under a box
// of every examiner's revised score, on landscape pages of 200 columns x 60 lines.
#include "reports/comentariosform.h"

#include <optional>
#include <string>
#include <vector>

namespace vorlap {

// The dialog "Formulario1A"; refused before anything when the team has fewer than two
// examiners.
void FORM1A(const std::optional<std::string>& items = std::nullopt,
            std::optional<int> examiner = std::nullopt);
CAIXADIALOGOVORLANE* dialogoForm1A();
// The refusal's text.
std::string cMsgForm1APoucosExaminadores();

struct OpcoesForm1A : formularios::OpcoesExaminadorForm {};
bool IMPFORM1A(const OpcoesForm1A& options);

// The column widths for a number of examiners: left L, right R, divider D, the right text's
// column and the first score box's column.
struct LargurasForm1A {
    int nEsq = 0, nDir = 0, nDiv = 0;
    double nColDir = 0, nColCaixa = 0;
};
LargurasForm1A LARGURASFORM1A(int examiners);

// Stores the filter's values; the registered "lForm1AFiltro(own)" keeps the examiner's
// comments (own true) or his colleagues' (own false).
void LFORM1AFILTRO(int candidate, int examiner, int levels, const std::string& items);

// Reads the examiner's comments and his colleagues' in the form's order (topic, sign group,
// examiner, code) with the form's text; false when neither has any.
bool LEFORM1A(int examiner, int levels, const std::string& items,
              std::vector<formularios::ComentarioForm>& own,
              std::vector<formularios::ComentarioForm>& others);
// "(" + initials + ")(" + sign + ") " + text.
std::string CFORM1ACOM(int examiner, int sign, const std::string& text);

// Draws the pages: examiners in box order (the chosen one first).
void GERAFORM1A(IMPRESSORAEMF& canvas, const std::vector<formularios::ComentarioForm>& own,
                const std::vector<formularios::ComentarioForm>& others, int examiner,
                const std::vector<int>& examiners, int levels);

} // namespace vorlap
