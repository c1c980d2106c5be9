/*
 * Builds and drives the option dialog of a table form, keeping one DialogoTabela per form code in
 * a static map so that lambdas can reach the state later by code or by address. lAbreDialogoTabela
 * checks the gates and calls AbreDialogoTabela, whose print button runs imprimeDoDialogo. That
 * function reads the four bound values into EscolhasTabela and calls the caller's print, which,
 * through lImprimeTabela, closes the dialog once the canvas exists. Closing, whether by
 * FechaDialogoTabela or by the dialog's own close callback, puts the state back to its defaults,
 * so a null dlg marks a closed dialog.
 */
#include "reports/dialogotabela.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "reports/comentariosform.h"
#include "reports/formularios.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/radio.h"

#include <map>

namespace vorlap {

using formularios::ComboExaminadoresForm;
using formularios::vinculoForm;

std::string cCaixaDetalhe() {
    return "Apresentar composição dos percentuais "_w + CTRADUZTOKEN("dos itens");
}

void AbreDialogoTabela(DialogoTabela& d, const OpcoesDialogoTabela& o,
                       std::function<void()> print) {
    const std::string nomeEx = OPARMSIS ? OPARMSIS->cNomeEX : std::string();
    const bool subPerc = OSISPON && OSISPON->lUsaSubPerc(1);
    d.vExam = std::make_shared<Value>(static_cast<double>(o.nExaminador));
    // The detail starts ticked exactly when its box is shown. With no box it stays false, so the
    // print never receives a detail the user could not choose.
    d.vDetalhe = std::make_shared<Value>(subPerc && !o.cDicaDetalhe.empty());
    d.vOrdem = std::make_shared<Value>(1.0);
    d.vVisualiza = std::make_shared<Value>(true);
    int state = 1;
    // The close callback holds the state's address. That address stays valid because std::map
    // elements never move while the map grows. Resetting the state clears dlg, so the next
    // lAbreDialogoTabela builds a fresh dialog.
    DialogoTabela* alvo = &d;
    d.dlg = SWDIALOGOFORM(
        "Formulario" + o.cCodigo, "Impressão do Formulário "_w + o.cCodigo,
        [alvo] {
            *alvo = DialogoTabela{};
            return true;
        },
        state);
    CAIXADIALOGOVORLANE* dlg = d.dlg;
    CONTROLE* acima = nullptr;
    // Stacks each control under the previous one with the given gap, or puts it at the dialog's
    // top left when it is the first. The lambda captures acima by reference, so the examiner block
    // below can seed it.
    auto abaixo = [&](CONTROLE* c, int gap) {
        if (acima)
            c->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, acima, gap);
        else
            c->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
        acima = c;
    };
    if (o.lExaminador) {
        ROTULO* rot = SWROTULO(nomeEx, POS_DIREITA, TAM_AUTO, TAM_AUTO, dlg);
        d.exam = ComboExaminadoresForm(dlg, d.vExam, "Selecione o "_w + nomeEx);
        // The field at the top and its label centred beside it: the field, taller than its
        // label, neither rises above the dialog nor reaches into the line below.
        d.exam->InfoPos(POS_DEPOIS, rot, 4, POS_TOPO, dlg, 0);
        rot->InfoPos(POS_ESQUERDA, dlg, 0, POS_CENTRO, d.exam, 0);
        acima = d.exam;
    }
    if (o.lOrdenacao) {
        CAIXAGRUPO* g = SWGRUPO("Ordenação"_w, true, dlg);
        abaixo(g, 8);
        // The values 1, 2 and 3 are what EscolhasTabela::nOrdem receives; vOrdem starts at 1, the
        // first choice.
        RADIOMENU* r =
            SWRADIO({"Ranking pela maior amplitude", "Ranking por perda de pontos",
                     CTRADUZTOKEN("Itens") + " de Avaliação"_w},
                    Array{Value(1.0), Value(2.0), Value(3.0)}, vinculoForm(d.vOrdem), {}, TAM_AUTO,
                    true, g, "Informe a ordenação desejada para o formulário"_w);
        r->InfoPos(POS_ESQUERDA, g, 0, POS_TOPO, g, 0);
    }
    if (subPerc && !o.cDicaDetalhe.empty()) {
        CHECKBOX* det =
            SWCHECKBOX(cCaixaDetalhe(), vinculoForm(d.vDetalhe), {}, TAM_AUTO, dlg, o.cDicaDetalhe);
        abaixo(det, 6);
    }
    CHECKBOX* vis = SWCHECKBOX("Visualizar formulário antes de imprimi-lo"_w,
                               vinculoForm(d.vVisualiza), {}, TAM_AUTO, dlg,
                               "Para consultar o formulário na tela e opcionalmente imprimi-lo"_w);
    abaixo(vis, 4);
    dlg->NovoGrupo();
    BOTAO* impressora = nullptr;
    BOTAO* fechar = nullptr;
    // The print button is kept in d.imprimir so imprimeDoDialogo can disable it while a print
    // runs.
    SWBOTIMPSAI(impressora, d.imprimir, fechar, dlg, std::move(print));
    dlg->Abre(false, state);
}

DialogoTabela& estadoDialogoTabela(const std::string& code) {
    static std::map<std::string, DialogoTabela> d;
    // operator[] inserts a default state for a code not seen before, so every lookup succeeds and
    // a new state has a null dlg.
    return d[code];
}

CAIXADIALOGOVORLANE* dialogoTabela(const std::string& code) {
    return estadoDialogoTabela(code).dlg;
}

namespace {

void imprimeDoDialogo(
    const std::string& code,
    const std::function<void(const EscolhasTabela&, CAIXADIALOGOVORLANE*)>& print) {
    DialogoTabela& d = estadoDialogoTabela(code);
    // A second click while a print from this state is still running does nothing.
    if (!d.dlg || d.imprimindo) return;
    d.dlg->AtzVariavel();
    EscolhasTabela e;
    e.nExaminador = static_cast<int>(d.vExam->number());
    e.lDetalhe = d.vDetalhe->logical();
    e.nOrdem = static_cast<int>(d.vOrdem->number());
    e.lVisualiza = d.vVisualiza->logical();
    CAIXADIALOGOVORLANE* dlg = d.dlg;
    d.imprimindo = true;
    if (d.imprimir) d.imprimir->Desabilita();
    print(e, dlg);
    // The state is read again after print. If print closed the dialog, the reset state has no dlg
    // and no button and is left alone; otherwise the flag is cleared and the button is enabled
    // again.
    DialogoTabela& depois = estadoDialogoTabela(code);
    if (depois.dlg) {
        depois.imprimindo = false;
        if (depois.imprimir) depois.imprimir->Habilita();
    }
}

} // namespace

bool lAbreDialogoTabela(const OpcoesDialogoTabela& o,
                        std::function<void(const EscolhasTabela&, CAIXADIALOGOVORLANE*)> print) {
    DialogoTabela& d = estadoDialogoTabela(o.cCodigo);
    if (d.dlg) {
        // An open dialog is only brought forward and reported as not opened.
        d.dlg->Traz();
        return false;
    }
    const Formulario* f = formulario(o.cCodigo);
    if (!f || LATVOBSOLETA(f->nAtividade) || LATVOBSOLETA(300)) return false;
    if (!OBASESIS || !OBASESIS->oCrit) return false;
    // The code is copied because the options are a reference, while the print lambda lives as long
    // as the dialog.
    const std::string code = o.cCodigo;
    AbreDialogoTabela(d, o, [code, print] { imprimeDoDialogo(code, print); });
    return true;
}

bool lImprimeTabela(const std::string& code, bool preview, int columns, int lines,
                    CAIXADIALOGOVORLANE* dialog, std::function<void(IMPRESSORAEMF&)> draw) {
    RoteiroForm r;
    r.cCodigo = code;
    r.lVisualiza = preview;
    r.nColunas = columns;
    r.nLinhas = lines;
    // Only the dialog that was given is closed. If the form's state now holds another dialog, or
    // no dialog was given, nothing closes.
    r.bAposCanvas = [code, dialog] {
        DialogoTabela& d = estadoDialogoTabela(code);
        if (dialog && d.dlg == dialog) FechaDialogoTabela(d);
    };
    r.bGerador = [draw](IMPRESSORAEMF& c, bool& nothing) {
        nothing = false;
        draw(c);
    };
    return lRoteiroForm(r);
}

void FechaDialogoTabela(DialogoTabela& d) {
    if (!d.dlg) return;
    CAIXADIALOGOVORLANE* dlg = d.dlg;
    // dlg is cleared before lFim, so any call that reaches this state during lFim already finds it
    // closed.
    d.dlg = nullptr;
    dlg->lFim();
    d = DialogoTabela{};
}

std::string cSufixoExaminador(const std::string& noun, int examiner) {
    // Examiner 42 gives the digits 00042.
    return " (" + CMAIUSCULAS(noun) + " Nº"_w + CZEROSESQ(examiner, 5) + ")";
}

int nExaminadorAval() {
    if (!OBASESIS || !OBASESIS->oCtrl) return 0;
    // Gives the control's NUMEX value (default 0) truncated toward zero, or 0 when there is no
    // base or control table.
    return static_cast<int>(OBASESIS->oCtrl->uValor("NUMEX", Value(0.0)).number());
}

int nExSrAval() {
    if (!OBASESIS || !OBASESIS->oCtrl) return 0;
    return OBASESIS->oCtrl->nExSrAval();
}

std::string cSemExaminadoresPont(const std::string& second) {
    const std::string ex = OPARMSIS ? OPARMSIS->cNomeEX : std::string();
    return "Nenhum " + ex + " da equipe tem a opção 'Considerar a pontuação individual deste "_w +
           ex + "' assinalada.\r"_w + second;
}

} // namespace vorlap
