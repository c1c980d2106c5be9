/*
 * Prints Form 7, the candidate's conclusion for each selected criterion, each conclusion starting
 * a new page. IMPFORM7 checks the criteria list and runs a print road. Its generator, GERAFORM7,
 * first reads the matching conclusions into memory from the conclusions table. It then wraps each
 * text and draws it, with FORM7PAG opening every page and returning the body's first line. FORM7
 * builds the dialog holding the list field and a disabled totals checkbox.
 */
#include "reports/form7.h"

#include "data/base/registros.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "data/textos/concritdbf.h"
#include "reports/canvas.h"
#include "reports/comentariosform.h"
#include "reports/consultasform.h"
#include "reports/form6.h"
#include "reports/formularios.h"
#include "reports/textosform.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"

namespace vorlap {

using namespace formularios;

double FORM7PAG(IMPRESSORAEMF& c, bool continuing, const std::string& criterion,
                const std::string& name) {
    // A continuation marks and closes the page in progress before the new one opens.
    if (continuing) {
        ContinuaDireita(c);
        c.FimPagina();
    }
    c.NovaPagina();
    CabecalhoForm(c, "7", "CONCLUSÕES POR "_w + CMAIUSCULAS(CTRADUZTOKEN("criterio")));
    c.TextoAlin(4, 1, c.nCols, 1, name);
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    // Without a criteria table the criterion prints with its code only.
    const std::string nome = crit ? dados::semBrancosDireita(cNomeCritForm(*crit, criterion)) : "";
    c.Texto(6, 1, CTRADUZTOKEN("Criterio") + " de Avaliação: "_w + criterion + " " + nome);
    RodapeForm(c, 80, false);
    return 8;
}

void GERAFORM7(IMPRESSORAEMF& c, int candidate, const std::string& criteria, bool /*pvTotals*/,
               const std::string& name) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    // Without the criteria or conclusions table no page is drawn.
    if (!crit || !OBASESIS->oConCrit) return;
    struct Conclusao {
        std::string codigo, texto;
    };
    std::vector<Conclusao> lista;
    {
        // The conclusions are copied out while the area is open. The area closes at the end of
        // this block, before any page is drawn.
        dados::AreaPropria a(*OBASESIS->oConCrit, 1);
        if (!a.ok()) return;
        // Soft seek on the candidate's number in four positions. The loop then stops at the first
        // record of another candidate.
        dados::lBusca(*a, dados::cStrN(candidate, 4), true);
        for (; !a->eof(); a->skip()) {
            if (static_cast<int>(dados::nCampo(*a, "NUMCAND")) != candidate) break;
            const std::string code = dados::semBrancosDireita(dados::cCampo(*a, "CODCRIT"));
            // Codes outside the selected criteria list are skipped.
            if (!crit->lCodCritSel(code, criteria)) continue;
            lista.push_back({code, dados::cCampoDecripto(*a, "TEXTO")});
        }
    }
    for (const Conclusao& k : lista) {
        // The page is headed by the code's level-1 parent, not by the code itself.
        const std::string criterio = crit->cSuperCodCrit(k.codigo, 1);
        double line = FORM7PAG(c, false, criterio, name);
        for (const std::string& l : c.acLinTexto(k.texto, 120.0)) {
            if (line > 78) line = FORM7PAG(c, true, criterio, name);
            c.Texto(line, 1, l);
            line += 1;
        }
        // Every conclusion ends its own page, so the next one starts fresh.
        c.FimPagina();
    }
}

bool IMPFORM7(const std::string& criteria, bool preview, CONTROLE* itemsField) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!crit) return false;
    // The list check gets the dialog's field; a list that fails the check prints nothing.
    if (!crit->lVrfLstCods(criteria, itemsField, 0, 1, false)) return false;
    const std::string lista = dados::semBrancos(criteria);
    const std::string nome = cNomeCandidatoForm();
    RoteiroForm r;
    r.cCodigo = "7";
    r.lVisualiza = preview;
    // Without conclusions no page is drawn and the preview says it found none.
    r.lPreviewSemPaginas = true;
    r.bGerador = [&](IMPRESSORAEMF& c, bool& nothing) {
        GERAFORM7(c, NCANDSIS, lista, false, nome);
        nothing = false;
    };
    return lRoteiroForm(r);
}

void FORM7(const std::optional<std::string>& items) {
    DialogoTexto& aberto = dialogoTexto("7");
    // A second call only raises the open dialog.
    if (aberto.dlg) {
        aberto.dlg->Traz();
        return;
    }
    if (!OBASESIS || !OBASESIS->oCrit) return;
    std::string lista = dados::semBrancos(items.value_or(""));
    if (lista.empty()) lista = "TODOS";
    AbreDialogoTexto(
        "7", 2910,
        [lista](CAIXADIALOGOVORLANE* dlg, DialogoTexto& d) -> CONTROLE* {
            CRITDBF& crit = *OBASESIS->oCrit;
            // The list is shown formatted to width 20.
            d.vItens = std::make_shared<Value>(CPICTLISTA(lista, 20));
            d.vExtra = std::make_shared<Value>(false);
            ROTULO* rot = SWROTULO(crit.cTxtSaySel(0, 1), POS_DIREITA, TAM_AUTO, TAM_AUTO, dlg);
            d.itens =
                SWTEXTO(vinculoForm(d.vItens), 1, -8, false, false, dlg, crit.cMsgGetSel(0, 1));
            // The field, taller than its label, at the top; the label centred on it.
            rot->InfoPos(POS_ESQUERDA, dlg, 0, POS_CENTRO, d.itens, 0);
            d.itens->InfoPos(POS_DEPOIS, rot, 4, POS_TOPO, dlg, 0);
            CHECKBOX* pvs =
                SWCHECKBOX("Apresentar totais de PVs por "_w + CTRADUZTOKEN("criterio"),
                           vinculoForm(d.vExtra), {}, TAM_AUTO, dlg,
                           "Assinale para incluir totais de Pontos de Verificação por "_w +
                               CTRADUZTOKEN("criterio") + " no formulário"_w);
            pvs->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, d.itens, 8);
            // The totals checkbox is shown disabled. It is returned as the control the dialog's
            // buttons are stacked under.
            pvs->Desabilita();
            d.extra = pvs;
            return pvs;
        },
        [](DialogoTexto& d) { IMPFORM7(d.vItens->text(), d.vVisualiza->logical(), d.itens); });
}

} // namespace vorlap
