/*
 * Gives the free-text forms their title suffix, a candidate's item discussions read from the
 * scoring table, and one option dialog per form code. Each dialog's state sits in a static map
 * keyed by code. Opening, printing and closing look that state up by code each time. The dialog's
 * close callback resets the entry, so the next open builds the dialog afresh.
 */
#include "reports/textosform.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/tabelas/basevorlane.h"
#include "reports/canvas.h"
#include "reports/comentariosform.h"
#include "reports/formularios.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"

#include <map>

namespace vorlap::formularios {

std::string cSufixoExSr() {
    const std::string sr = OPARMSIS ? OPARMSIS->cNomeEXSR : std::string();
    const int n = OBASESIS && OBASESIS->oCtrl ? OBASESIS->oCtrl->nExSrAval() : 0;
    std::string num = std::to_string(n);
    // Left-pads to five digits, e.g. 42 becomes "00042"; a missing system or control object gives
    // "00000".
    if (num.size() < 5) num = std::string(5 - num.size(), '0') + num;
    return " (" + CMAIUSCULAS(sr) + " Nº"_w + num + ")";
}

void ContinuaDireita(IMPRESSORAEMF& c) {
    c.TextoAlin(80, 1, c.nCols, 1, "Continua...");
}

std::vector<DiscussaoItem> aDiscussoes(int candidate, int stage) {
    std::vector<DiscussaoItem> out;
    if (!OBASESIS || !OBASESIS->oPonItem) return out;
    PONITEMDBF& t = *OBASESIS->oPonItem;
    dados::AreaPropria a(t, 1);
    if (!a.ok()) return out;
    const std::string cand = dados::cStrN(candidate, 4);
    dados::lBusca(*a, cand, true);
    // The loop takes rows from the seek position while NUMCAND still equals the candidate and
    // stops at the first other one, so it depends on the area's order keeping a candidate's rows
    // together.
    for (; !a->eof(); a->skip()) {
        if (static_cast<int>(dados::nCampo(*a, "NUMCAND")) != candidate) break;
        // The whole row at once: another copy rewriting it later changes nothing printed here.
        DiscussaoItem d;
        d.cItem = dados::semBrancosDireita(dados::cCampo(*a, "CODCRIT"));
        d.cDiscu1 = dados::cCampoDecripto(*a, "DISCU1");
        d.cDiscu2 = dados::cCampoDecripto(*a, "DISCU2");
        d.cDet1 = dados::semBrancosDireita(dados::cCampo(*a, "DETPONC1"));
        d.cDet2 = dados::semBrancosDireita(dados::cCampo(*a, "DETPONC2"));
        d.cPerc1 = t.cTextoPerc(a.numero(), 1, true);
        d.cPerc2 = t.cTextoPerc(a.numero(), 2, true);
        // Only the chosen stage's discussion decides whether the row is kept; a row blank after
        // trimming line breaks and spaces is skipped.
        const std::string& texto = stage == 2 ? d.cDiscu2 : d.cDiscu1;
        if (dados::semBrancos(CTRIMCRLF(texto)).empty()) continue;
        out.push_back(std::move(d));
    }
    return out;
}

DialogoTexto& dialogoTexto(const std::string& code) {
    // std::map nodes never move and no entry is erased here, so a returned reference stays valid;
    // the first lookup of a code default-constructs a closed state.
    static std::map<std::string, DialogoTexto> dialogos;
    return dialogos[code];
}

namespace {

void imprimeDoDialogo(const std::string& code, const std::function<void(DialogoTexto&)>& print) {
    DialogoTexto& d = dialogoTexto(code);
    if (!d.dlg || d.imprimindo) return;
    // Held from "Imprimir" to the canvas's end, whatever happens to the dialog meanwhile.
    ImpressaoEmCurso emCurso;
    d.dlg->AtzVariavel();
    d.imprimindo = true;
    if (d.imprimir) d.imprimir->Desabilita();
    print(d);
    // Looked up again because print may close the dialog through FechaDialogoTexto, whose close
    // callback resets the entry; then dlg is null and the button is not enabled again.
    DialogoTexto& depois = dialogoTexto(code);
    depois.imprimindo = false;
    if (depois.dlg && depois.imprimir) depois.imprimir->Habilita();
}

} // namespace

void AbreDialogoTexto(const std::string& code, int activity,
                      const std::function<CONTROLE*(CAIXADIALOGOVORLANE*, DialogoTexto&)>& top,
                      std::function<void(DialogoTexto&)> print) {
    DialogoTexto& d = dialogoTexto(code);
    if (d.dlg) {
        d.dlg->Traz();
        return;
    }
    if (LATVOBSOLETA(activity) || LATVOBSOLETA(300)) return;
    d.vVisualiza = std::make_shared<Value>(true);
    int state = 1;
    d.dlg = SWDIALOGOFORM(
        "Formulario" + code, "Impressão do Formulário "_w + code,
        [code] {
            DialogoTexto& e = dialogoTexto(code);
            // Refuses to close while a print is running; otherwise wipes the entry so a later
            // AbreDialogoTexto builds the dialog again.
            if (e.imprimindo) return false;
            e = DialogoTexto{};
            return true;
        },
        state);
    CAIXADIALOGOVORLANE* dlg = d.dlg;
    CONTROLE* acima = top ? top(dlg, d) : nullptr;
    d.imprimir = RodapeDialogoForm(dlg, acima, 8, d.vVisualiza,
                                   [code, print] { imprimeDoDialogo(code, print); });
    dlg->Abre(false, state);
}

void FechaDialogoTexto(const std::string& code) {
    DialogoTexto& d = dialogoTexto(code);
    if (!d.dlg) return;
    // Cleared first so the close callback, which refuses while printing, lets the dialog close.
    d.imprimindo = false;
    d.dlg->lFim();
}

} // namespace vorlap::formularios
