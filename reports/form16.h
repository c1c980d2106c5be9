#pragma once
// Form 16: one examiner's individual comments beside the comments of the team's report, item by
// item, with the scores at the head and a self-assessment list at the end of every item.
#include "reports/comentariosform.h"

#include <optional>
#include <string>
#include <vector>

namespace vorlap {

// The options of the print action, and the action.
struct OpcoesForm16 : formularios::OpcoesExaminadorForm {
    bool lSoDestaques = false;
};
bool IMPFORM16(const OpcoesForm16& options);
// The dialog "Formulario16", which fills them (opened once; a second call re-targets the open
// one with the item list and the examiner given), and the open one, or null.
void FORM16(const std::optional<std::string>& items = std::nullopt,
            std::optional<int> examiner = std::nullopt);
CAIXADIALOGOVORLANE* dialogoForm16();

// The examiner's individual comments and the report comments (null ones left out) with Form
// 16's texts, in the order of item, sign group and topic.
void LEFORM16(int candidate, int examiner, int levels, const std::string& items, bool bestOnly,
              std::vector<formularios::ComentarioForm>& own,
              std::vector<formularios::ComentarioForm>& report);
void GERAFORM16(IMPRESSORAEMF& canvas, const std::vector<formularios::ComentarioForm>& own,
                const std::vector<formularios::ComentarioForm>& report, int examiner,
                bool& nothing);
// The page head: the line of the columns' first row.
double FORM16PAG(IMPRESSORAEMF& canvas, const std::string& item, int examiner);
// The item's end from the left column's line: the self-assessment list; the page is closed.
void FORM16FIMITEM(IMPRESSORAEMF& canvas, double line, const std::string& item, int examiner);
// A check box at the line and column.
void FORM16CAIXA(IMPRESSORAEMF& canvas, double line, double column);

} // namespace vorlap
