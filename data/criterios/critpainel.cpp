// The criteria help panel of CRITDBF: "Ajuda - " + the criteria set's name, the criteria table
// listed, the text and explanation of one code, following the code of the active window.

#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
#include "data/navegador/swbrowser.h"
#include "platform/table/workarea.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <memory>

namespace vorlap {

namespace {

// The width that lBusca pads a code to before seeking it in the panel's area. It matches
// kLargCodigo, the code column's width.
constexpr int kLargCodigoPainel = 7;

// Saves the caller's selected area when constructed and selects it again when destroyed. Whatever
// opening the panel's area selects in Ativa is therefore undone on every return, including the
// early return when the area fails to open.
struct AreaChamadorPainel {
    int saved = table::selectedArea();
    AreaChamadorPainel() = default;
    ~AreaChamadorPainel() { table::selectArea(saved); }
    AreaChamadorPainel(const AreaChamadorPainel&) = delete;
    AreaChamadorPainel& operator=(const AreaChamadorPainel&) = delete;
};

// Codes and subjects come from fixed-width character columns padded with blanks. Trailing blanks
// are removed so comparisons with cContxtAnt and titles do not depend on the padding.
std::string semBrancosDireita(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

} // namespace

// True only while the panel itself is the active context window. Atualiza then stops following
// other windows, and Modo moves the focus only in this case.
bool CRITDBF::painelAtivo() const {
    return oDlg && oJanelaAtivaContexto() == oDlg.data();
}

// Desativa acts only while lAtivo is set. If the dialog's own may-close action has already run it,
// this call does nothing.
void CRITDBF::fechaPainel() {
    if (oDlg) oDlg->lFim();
    Desativa();
}

void CRITDBF::Ativa(const std::string& codeGiven) {
    if (lAtivo && oDlg) {
        if (!painelAtivo()) {
            oDlg->nEstado(1);
            oDlg->RecebeFoco();
            if (lTextoExibido) {
                if (oGet) oGet->RecebeFoco();
            } else if (oBrw) {
                oBrw->RecebeFoco();
            }
        }
        if (!codeGiven.empty()) Atualiza(codeGiven);
        return;
    }
    if (LATVOBSOLETA(1800)) return;
    AreaChamadorPainel caller;
    // A result of 0 means the area could not be opened: the error is shown and no window is built.
    nAreaHlp = nAbre(false, somenteLeitura_);
    if (nAreaHlp == 0) {
        ERRO("Não foi possível abrir "_w + cArqTabela() + ".");
        return;
    }
    // cContxtAnt is cleared so that the first timer tick treats any context code as a change.
    table::area(nAreaHlp)->goTop();
    cContxtAnt.clear();
    const std::string code = codeGiven.empty() ? cContexto() : codeGiven;

    // With one plan the list has six columns; PLANO is added only when the model has more than one
    // plan.
    std::vector<std::string> columns{cCampoCod};
    if (nPlanos() > 1) columns.push_back("PLANO");
    for (const char* c : {"NIVEL", "PONTOS", "NOME", "TEXTO", "EXPLIC"})
        columns.emplace_back(c);
    const std::string id = "Ajuda" + cCampoCod;
    int state = 1;
    // The may-close action is Desativa, which always returns true. Closing the window therefore
    // always releases the panel's area.
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        id, "Ajuda - " + cNomeConjCrit(), false, true, JANELAAPLICATIVO::principal(),
        [this] { return Desativa(); }, state);
    oDlg = dlg;
    oBrw = (new SWBROWSER)
               ->Cria(
                   id, this, nAreaHlp, anIndCampo(columns), 250, 120, std::nullopt, std::nullopt,
                   std::nullopt, BRW_ORDEMCABECALHO, {}, {}, 0, {}, std::nullopt, {}, {},
                   [this](const Value&) { Modo(true); }, {}, dlg, "Duplo clique para visualizar");
    // The memo starts empty. Modo sets its text from the current record.
    auto text = std::make_shared<Value>(std::string());
    oGet = SWMEMO(dados::vinculoDe(text), POS_ESQUERDA, 250, 120, true, dlg);
    // The buttons in a group of their own: the list and the text box (one shows at a time, in
    // the same place) stop a group gap above them.
    dlg->NovoGrupo();
    oBot = SWBOTAO(
        "Visualizar", [this] { Modo(!lTextoExibido); }, TAM_AUTO, dlg);
    BOTAO* fechar = SWBOTAO(
        "Fechar", [dlg] { dlg->lFim(); }, TAM_AUTO, dlg);
    // Every 1000 ms Atualiza runs without a code, so the panel follows the active window.
    oTmr = (new TEMPORIZADOR)->Cria(dlg, 1000, [this] { Atualiza(); });
    // The list and the memo get the same position and sizing, so they fill the same place; Modo
    // shows only one of them at a time.
    CONTROLE* lista = oBrw->oDlb;
    lista->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    lista->InfoTam(1, 1, 1, 1);
    oGet->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    oGet->InfoTam(1, 1, 1, 1);
    oBot->InfoPos(POS_ESQUERDA, dlg, 0, POS_BASE, dlg, 0);
    fechar->InfoPos(POS_DIREITA, dlg, 0, POS_BASE, dlg, 0);

    // lAtivo is set first because Atualiza returns at once while lAtivo is false. Otherwise the
    // first code would not be shown.
    lAtivo = true;
    Modo(false);
    if (!code.empty()) Atualiza(code);
    oTmr->Ativa(true);
    dlg->Abre(false, state);
}

// The timer is stopped before the area is closed, so that no tick seeks in an area that no longer
// exists.
bool CRITDBF::Desativa() {
    if (lAtivo) {
        if (oTmr) oTmr->Ativa(false);
        if (oBrw) oBrw->Suspende();
        lFecha(nAreaHlp);
        nAreaHlp = 0;
        lAtivo = false;
        lTextoExibido = false;
    }
    return true;
}

// With a code, the panel seeks it even when it equals cContxtAnt, and it shows the text when found
// or the list when not. Without a code, it acts only when the context changed. Example: a context
// of "1.1" on two ticks in a row seeks once. A failed seek keeps the current mode.
void CRITDBF::Atualiza(const std::optional<std::string>& code) {
    if (!lAtivo) return;
    if (code) {
        cContxtAnt = *code;
        Modo(lBusca(*code));
        return;
    }
    if (painelAtivo()) return;
    const std::string c = cContexto();
    if (c != cContxtAnt) {
        cContxtAnt = c;
        if (lBusca(c)) Modo(true);
    }
}

// The window's context is asked for a value under the code column's name, and a given value wins.
// Otherwise the code comes from the current record of the window's area. The panel's own area is
// skipped so that the panel never follows itself. A missing column (fieldPos 0) or a non-text
// value gives "".
std::string CRITDBF::cContexto() const {
    JANELA* w = nullptr;
    std::string id;
    int areaNumber = 0;
    Value v;
    CONTEXTO(w, id, areaNumber, cCampoCod, v);
    if (!w) return {};
    if (!v.isNil()) return semBrancosDireita(v.text());
    if (areaNumber > 0 && areaNumber != nAreaHlp) {
        table::WorkArea* a = table::area(areaNumber);
        if (a) {
            const int pos = a->fieldPos(cCampoCod);
            if (pos > 0) {
                const Value code = a->fieldGet(pos);
                if (code.isText()) return semBrancosDireita(code.text());
            }
        }
    }
    return {};
}

// An empty code returns false without moving the area. Order 1 is searched.
bool CRITDBF::lBusca(const std::string& code) {
    if (code.empty()) return false;
    table::WorkArea* a = table::area(nAreaHlp);
    if (!a) return false;
    const bool found = dados::lBuscaNaOrdem(*a, 1, code, kLargCodigoPainel);
    // The list learns where the area now stands.
    if (found && oBrw) oBrw->Situa();
    return found;
}

// The text is TEXTO, then, when EXPLIC is not empty, a blank line, the heading "Explicação:",
// another blank line and EXPLIC. The title becomes base + " - " + the level name of the record's
// PLANO and NIVEL + " " + the code. When show is true but the area is missing, the list branch
// runs.
void CRITDBF::Modo(bool show) {
    if (!oDlg) return;
    table::WorkArea* a = table::area(nAreaHlp);
    const bool active = painelAtivo();
    const std::string base = "Ajuda - " + cNomeConjCrit();
    if (show && a) {
        lTextoExibido = true;
        std::string text = a->fieldGet("TEXTO").text();
        const std::string explic = CTRIMCRLF(a->fieldGet("EXPLIC").text());
        if (!explic.empty()) {
            if (!text.empty()) text += "\r\n\r\n";
            text += "Explicação:"_w + "\r\n\r\n" + explic;
        }
        oGet->cTexto(text);
        if (oBrw->oDlb) oBrw->oDlb->Exibe(false);
        oGet->Exibe(true);
        if (active) oGet->RecebeFoco();
        oBot->cTexto("Índice"_w);
        const int plan = static_cast<int>(a->fieldGet("PLANO").number());
        const int level = static_cast<int>(a->fieldGet("NIVEL").number());
        oDlg->cTexto(base + " - " + cNomeNivel(plan, level) + " " +
                     semBrancosDireita(a->fieldGet(cCampoCod).text()));
    } else {
        lTextoExibido = false;
        oGet->Exibe(false);
        if (oBrw->oDlb) oBrw->oDlb->Exibe(true);
        oBrw->Refresca();
        if (active) oBrw->RecebeFoco();
        oBot->cTexto("Visualizar");
        oDlg->cTexto(base);
    }
}

} // namespace vorlap
