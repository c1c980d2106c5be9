// The examiner-score dialog: the window side of the examiner scores.

#include "data/base/configdbf.h"
#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/examinadores/sispon.h"
#include "support/text1252.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

namespace vorlap {

using namespace dados;

bool PONEXDBF::lEdita(JANELA* parent, CONTROLE*, int area, bool revised) {
    table::WorkArea* a = table::area(area);
    if (!a || a->eof() || !oSisPon) return false;
    const long record = a->recNo();
    const std::string code = semBrancosDireita(cCampo(*a, "CODCRIT"));
    const int examiner = static_cast<int>(nCampo(*a, "NUMEX"));
    const int logged = oBase && oBase->oCtrl
                           ? static_cast<int>(oBase->oCtrl->uValor("NUMEX", 0).number())
                           : nUsuario;
    if (examiner != logged) {
        INFORMACAO("Não é permitido alterar a pontuação de outro "_w + dados::cNomeEx() + ".");
        return false;
    }
    if (lFocoEdicao(record, Value(revised))) return true;
    if (!lTrava(record)) {
        INFORMACAO("Não é possível alterar a pontuação para "_w + CTRADUZTOKEN("esse item") +
                   " agora.\rVerifique se ela está sendo alterada em outra janela."_w);
        return false;
    }
    a->goTo(record);
    // The pair the dialog writes, as read: the save compares it again.
    const std::vector<std::string> fields = revised ? std::vector<std::string>{"PERC2", "DETPON2"}
                                                    : std::vector<std::string>{"PERC1", "DETPON1"};
    const std::vector<Value> read = aValoresLidos(*a, record, fields);
    const double score = nCampo(*a, revised ? "PERC2" : "PERC1");
    const std::string detail = semBrancosDireita(cCampo(*a, revised ? "DETPON2" : "DETPON1"));
    const double original = nCampo(*a, "PERC1");
    const std::string originalDetail = semBrancosDireita(cCampo(*a, "DETPON1"));
    const int type = oBase && oBase->oCrit ? oBase->oCrit->nTipoCrit(code) : 0;
    const std::string id =
        "PonEx" + oSisPon->cIDgetPerc(1) + std::to_string(type) + "/" + std::to_string(examiner);
    const std::string initials = semBrancos(CINIEXPROTEGIDA(
        examiner, oBase && oBase->oExam ? oBase->oExam->cIniciais(examiner) : std::string()));
    const std::string title = std::string(revised ? "Pontuação revista do "_w : "Pontuação do "_w) +
                              dados::cNomeEx() + " " + CZEROSESQ(examiner, 5) + " - " + initials +
                              " para " + CTRADUZTOKEN("o item") + " " + code;
    auto confirmed = std::make_shared<bool>(false);
    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        id, title, true, true, parent,
        [this, record] {
            FimEdicao(record);
            nDestrava(record);
            return true;
        },
        state);
    ATZCONTEXTO(dlg, std::nullopt, "CODCRIT", Value(code));
    ROTULO* label = nullptr;
    if (revised) {
        label = SWROTULO("Percentual original: " +
                             oSisPon->cTxtPercDet(1, code, original, originalDetail),
                         POS_CENTRO, TAM_AUTO, TAM_AUTO, dlg);
        label->InfoPos(POS_CENTRO, dlg, 0, POS_TOPO, dlg, 0);
    }
    // The examiner makes the editor offer the automatic proposal: never for a revised score.
    EDITORPON* frame = oSisPon->oGetPon(1, dlg, code, score, detail, revised ? 0 : examiner, 0);
    if (frame && frame->oControle()) {
        CONTROLE* c = frame->oControle();
        if (label)
            c->InfoPos(POS_CENTRO, dlg, 0, POS_ABAIXO, label, 8);
        else
            c->InfoPos(POS_CENTRO, dlg, 0, POS_TOPO, dlg, 0);
        c->InfoTam(1, 1, 1, 1);
    }
    dlg->NovoGrupo();
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    SWBOTOKCAN(ok, cancel, dlg, [=, this] {
        // A scoring system that has no score editor yet says so rather than ignore the press.
        if (!frame) {
            funcaoIndisponivel(revised ? 2210 : 2200);
            return;
        }
        if (!lVrfEdita(examiner, code, revised, frame)) return;
        // A score written elsewhere after the dialog read it is replaced only when the user
        // says so; otherwise the dialog stays with the score typed.
        if (table::WorkArea* w = table::area(area);
            w && !lConfereLido(*w, record, fields, read, "pontuação"_w, true))
            return;
        // Written here, so that a failed write keeps the dialog open with the score.
        if (!lFimEdita(area, record, revised, frame, true)) return;
        *confirmed = true;
        dlg->lFim();
    });
    NovaEdicao(record, Value(revised), dlg);
    dlg->Abre(true, state);
    return *confirmed;
}

} // namespace vorlap
