// The developer table tool's dialog.

#include "shell/dbfutil.h"

#include "shell/janelaprincipal.h"
#include "shell/servicos.h"
#include "shell/tabelatexto.h"
#include "support/files.h"
#include "support/recortes.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/radio.h"

#include <QPointer>
#include <memory>

namespace vorlap {

namespace {

// The text without blanks at either end.
std::string padr(std::string text, std::size_t width) {
    // Fills the text out with blanks and cuts it to exactly `width` characters: "abc" at 5 gives
    // "abc  ", "abcdef" at 5 gives "abcde".
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text.substr(0, width);
}

} // namespace

void DBFRESP(CAIXAEDICAOMEMO* answer, const std::string& line) {
    if (!answer) return;
    // The whole box text is read and set again for each line, so the lines gather in call order.
    answer->cTexto(answer->cTexto() + line + "\r\n");
}

void DBFSUBMETE(CONTROLE* group, CAIXAEDICAOMEMO* answer, const std::string& scriptPath) {
    // The answer box is emptied before any check, so an old answer never stays next to a new
    // error.
    if (answer) answer->cTexto(std::string());
    const std::string path = semBrancos(scriptPath);
    if (path.empty()) {
        DBFRESP(answer, "Informe caminho e nome do arquivo texto");
        return;
    }
    if (!LEHARQ(path)) {
        DBFRESP(answer, "Arquivo " + path + " não encontrado"_w);
        return;
    }
    // The box can be destroyed while the script runs. Through this guard, lines are then dropped
    // instead of written to it, and the group is left as it is.
    QPointer<QObject> alive = answer;
    if (group) group->Desabilita();
    CRIADBF(
        [answer, alive](const std::string& line) {
            if (alive) DBFRESP(answer, line);
        },
        path);
    if (group && alive) group->Habilita();
}

// Each call makes a new `Estado` that only the button's action and this function share. The bound
// path value and the control pointers therefore live as long as that action does.
CAIXADIALOGOVORLANE* DBFUTIL() {
    struct Estado {
        Value path;
        CAIXAGRUPO* group = nullptr;
        CAIXAEDICAO* field = nullptr;
        CAIXAEDICAOMEMO* answer = nullptr;
    };
    auto s = std::make_shared<Estado>();
    // The field starts on the program folder, padded to 100 characters, which sets how much the
    // bound value holds.
    s->path = Value(padr(CDIREXE(), 100));

    int state = 1;
    CAIXADIALOGOVORLANE* dlg =
        SWDIALOGO("DBF util", "Geração de tabela DBF a partir de arquivo texto"_w, true, true,
                  OJANPRI, {}, state);
    nomeia(dlg, "DBFutil");
    s->group = SWGRUPO("", true, dlg);
    s->group->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    s->group->InfoTam(TAM_ATEBORDA, 0, 0, 0);
    nomeia(s->group, "grupo");
    ROTULO* label = SWROTULO("Arquivo texto", POS_DIREITA, TAM_AUTO, TAM_AUTO, s->group);
    label->InfoPos(POS_ESQUERDA, s->group, 0, POS_CENTRO, s->group, 0);
    s->field = SWTEXTO(vinculo(s->path), 1, -25, false, false, s->group);
    s->field->InfoPos(POS_DEPOIS, label, 4, POS_CENTRO, label, 0);
    s->field->InfoTam(1, 1, 0, 0);
    nomeia(s->field, "arquivo");
    QPointer<CAIXADIALOGOVORLANE> self = dlg;
    BOTAO* submit = SWBOTAO(
        "Submeter",
        [s, self] {
            if (!self || !s->field) return;
            // The typed text is copied into `path` before it is read. Without this step the script
            // would run on the path the field started with.
            s->field->AtzVariavel();
            DBFSUBMETE(s->group, s->answer, s->path.text());
        },
        TAM_AUTO, s->group);
    submit->InfoPos(POS_DEPOIS, s->field, 16, POS_CENTRO, s->field, 0);
    nomeia(submit, "submeter");

    ROTULO* answerLabel = SWROTULO("Resposta", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, dlg);
    answerLabel->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, s->group, 8);
    s->answer = SWMEMO({}, POS_ESQUERDA, -10, -5, true, dlg);
    s->answer->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, answerLabel, 4);
    s->answer->InfoTam(TAM_ATEBORDA, 0, TAM_ATEBORDA, 0);
    nomeia(s->answer, "resposta");
    // Opened without waiting (false), so this returns the dialog while it stays on screen.
    dlg->Abre(false, state);
    return dlg;
}

} // namespace vorlap
