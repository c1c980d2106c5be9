// The consensus dialog: the window side of the item scores.

#include "data/base/parmsistema.h"
#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/examinadores/sispon.h"
#include "support/text1252.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

namespace vorlap {

using namespace dados;

// Opens the consensus dialog for the area's current row and returns true only when Ok wrote the
// stage; a stage other than 2 or 3 is treated as 1. When lFocoEdicao reports this record and stage
// as already being edited it returns true without another dialog, and a failed lTrava returns
// false before anything is shown.
bool PONITEMDBF::lEdita(JANELA* parent, CONTROLE*, int area, int stage, int proposer) {
    table::WorkArea* a = table::area(area);
    if (!a || a->eof() || !oSisPon) return false;
    if (stage != 2 && stage != 3) stage = 1;
    const long record = a->recNo();
    const std::string code = semBrancosDireita(cCampo(*a, "CODCRIT"));
    if (lFocoEdicao(record, Value(stage))) return true;
    if (!lTrava(record)) return false;
    // The reads below, including those kept for the conflict check at Ok, come from the record
    // just locked.
    a->goTo(record);
    // The stage's score, detail and discussion, as read: the save compares them again.
    const std::string k = std::to_string(stage);
    const std::vector<std::string> fields = {"PERCC" + k, "DETPONC" + k, "DISCU" + k};
    const std::vector<Value> read = aValoresLidos(*a, record, fields);
    const int candidate = static_cast<int>(nCampo(*a, "NUMCAND"));
    const double range = nCampo(*a, "VAR");
    const double stage1 = nCampo(*a, "PERCC1");
    const double score = nCampo(*a, "PERCC" + k);
    const std::string detail = semBrancosDireita(cCampo(*a, "DETPONC" + k));
    auto discussion = std::make_shared<Value>(cCampoDecripto(*a, "DISCU" + k));

    // Each figure is formatted five wide with one decimal and its blanks trimmed, so 12.5 in MED
    // shows as "Média: 12.5%".
    auto pct = [&](const char* f) { return semBrancos(CSTRPERC(nCampo(*a, f), 5, 1)); };
    std::string info = "Média: "_w + pct("MED") + "%    Mediana: " + pct("MDNA") +
                       "%    Amplitude: " + pct("VAR") + "%";
    std::string second;
    // Stages 2 and 3 add a second line with the earlier consensus: stage 1 only with the
    // pre-consensus setting, and stage 3 also stage 2. When that line trims to empty, it and its
    // "\r" are left out.
    if (stage >= 2 && OPARMSIS && OPARMSIS->lPreCons)
        second = "Consenso: " + cTextoPerc(area, 1, true);
    if (stage == 3) second += "   Consenso Pós-Visita: "_w + cTextoPerc(area, 2, true);
    second = semBrancos(second);
    if (!second.empty()) info += "\r" + second;

    // Indexed by stage - 1, the stage being already held to 1, 2 or 3.
    static const char* const names[] = {"Percentual de Consenso",
                                        "Percentual de Consenso Pós-Visita",
                                        "Percentual Revisto pelo Comitê Técnico"};
    const int type = oBase && oBase->oCrit ? oBase->oCrit->nTipoCrit(code) : 0;
    const std::string id = "PonItem" + oSisPon->cIDgetPerc(1) + std::to_string(type);
    const std::string title =
        fromUtf8(names[stage - 1]) + " - " + CTRADUZTOKEN("item") + " " + code;
    // Shared with the Ok handler, which gets copies of its captures, so the flag that handler sets
    // is the one returned after Abre.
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
    ROTULO* infoLabel = SWROTULO(info, POS_CENTRO, TAM_AUTO, TAM_AUTO, dlg);
    infoLabel->InfoPos(POS_CENTRO, dlg, 0, POS_TOPO, dlg, 2);
    // With no score editor the discussion label stays anchored under the info label, and Ok only
    // reports the function as unavailable.
    EDITORPON* frame = oSisPon->oGetPon(1, dlg, code, score, detail, 0, -1);
    CONTROLE* above = infoLabel;
    if (frame && frame->oControle()) {
        CONTROLE* c = frame->oControle();
        c->InfoPos(POS_CENTRO, dlg, 0, POS_ABAIXO, infoLabel, 4);
        c->InfoTam(1, 1, 2, 1);
        above = c;
    }
    ROTULO* label = SWROTULO("Discussão de Consenso"_w, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, dlg);
    label->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, above, 8);
    CAIXAEDICAOMEMO* box = SWMEMO(vinculoDe(discussion), POS_ESQUERDA, -25, -4, false, dlg, {},
                                  "Relato da Discussão de Consenso"_w);
    box->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, label, 4);
    box->InfoTam(1, 1, 2, 2);
    dlg->NovoGrupo();
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    // Ok validates, checks for a conflicting write, then writes. Each early return leaves the
    // dialog open with what was typed, and only a successful write sets the flag and closes it.
    SWBOTOKCAN(ok, cancel, dlg, [=, this] {
        // A scoring system that has no score editor yet says so rather than ignore the press.
        if (!frame) {
            funcaoIndisponivel(stage == 2 ? 2250 : 2230);
            return;
        }
        // Copies the box's text into the shared discussion value before it is read.
        box->AtzVariavel();
        const std::string text = discussion->text();
        if (!lVrfEdita(candidate, stage, proposer, frame, box, text, code, range, stage1)) return;
        // A score written elsewhere after the dialog read it is replaced only when the user
        // says so; otherwise the dialog stays with what was typed.
        if (table::WorkArea* w = table::area(area);
            w && !lConfereLido(*w, record, fields, read, "pontuação"_w, true))
            return;
        // Written here, so that a failed write keeps the dialog open with what was typed.
        if (!lFimEdita(area, record, stage, proposer, frame, text, true)) return;
        *confirmed = true;
        dlg->lFim();
    });
    // Registers the dialog as the edit of this record and stage, which lFocoEdicao finds on a
    // repeated call until the close handler's FimEdicao.
    NovaEdicao(record, Value(stage), dlg);
    dlg->Abre(true, state);
    return *confirmed;
}

} // namespace vorlap
