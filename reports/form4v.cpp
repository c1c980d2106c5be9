/*
 * Prints Form 4V, the record of each item's consensus discussion with the consensus and visit
 * percentages beside it. GERAFORM4VT reads the stage 2 discussions when postVisit is set, else
 * stage 1, and wraps each text to 94 columns. When plan 1 uses sub-percentages, it lists each
 * factor's sub-score in small type under both percentages. Each item is kept to one page, and a
 * longer text is cut and ended with a notice. IMPFORM4V always prints the post-visit version.
 */
#include "reports/form4v.h"

#include "data/base/registros.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "reports/canvas.h"
#include "reports/comentariosform.h"
#include "reports/formularios.h"
#include "reports/textosform.h"
#include "support/text1252.h"

#include <algorithm>

namespace vorlap {

using namespace formularios;

std::string cMsgNadaForm4V() {
    return "Não existe nenhuma discussão de consenso para a impressão do Formulário 4V."_w;
}

std::string cTruncadoForm4V() {
    return "**** Texto excessivamente longo truncado pelo Vorlane ****";
}

void GERAFORM4VT(IMPRESSORAEMF& c, bool postVisit, int candidate, const std::string& suffix,
                 const std::function<void()>& closeDialog, bool& nothing) {
    const int etapa = postVisit ? 2 : 1;
    const std::vector<DiscussaoItem> itens = aDiscussoes(candidate, etapa);
    nothing = itens.empty();
    if (nothing) return;
    if (closeDialog) closeDialog();
    SISPON* sp = sisPonForm();
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    const bool sub = sp && sp->lUsaSubPerc(1);
    FontePtr pequena = sub ? c.CriaFonte({}, 1, 0.5) : nullptr;
    double line = 81;
    bool aberta = false, temItem = false;
    for (const DiscussaoItem& d : itens) {
        std::vector<std::string> linhas = c.acLinTexto(postVisit ? d.cDiscu2 : d.cDiscu1, 94.0);
        double nSub = 0;
        if (sub && crit) nSub = static_cast<double>(sp->acIdFator(crit->nTipoCrit(d.cItem)).size());
        // The lines an item needs are the larger of its text lines or, with sub-percentages, 1
        // plus half a line per factor. For example, 2 text lines and 6 factors need 4.
        const double precisa =
            std::max(static_cast<double>(linhas.size()), sub ? 1 + nSub / 2 : 1.0);
        // Starting at 81 forces the first page. An item that does not fit breaks the page only
        // when the open page already holds an item.
        if (line + precisa > 79 && (!aberta || temItem)) {
            if (aberta) {
                ContinuaDireita(c);
                c.FimPagina();
            }
            c.NovaPagina();
            aberta = true;
            temItem = false;
            CabecalhoForm(c, "4V",
                          (postVisit ? "RELATO DA DISCUSSÃO DE CONSENSO PÓS-VISITA"_w
                                     : "RELATO DA DISCUSSÃO DE CONSENSO"_w) +
                              suffix);
            c.TextoAlin(6, 1, 5, 2, CTRADUZTOKEN("Item").substr(0, 4));
            c.TextoAlin(6, 6.5, 10, 2, "Consenso");
            c.TextoAlin(6, 16.5, 10, 2, "Visita");
            for (double col : {6.5, 16.5, 26.5})
                c.Linha(6, col, 80, col);
            RodapeForm(c, 80, false);
            line = 8;
        }
        double usa = precisa;
        if (line + precisa > 79) {
            // Longer than a page: cut, unlike the other discussion forms, which go on.
            const double cabe = std::max(0.0, 80 - line - 2);
            linhas.resize(std::min(linhas.size(), static_cast<std::size_t>(cabe)));
            linhas.push_back(cTruncadoForm4V());
            usa = std::max(static_cast<double>(linhas.size()), sub ? 1 + nSub / 2 : 1.0);
        }
        c.TextoAlin(line, 1, 5, 2, d.cItem);
        c.TextoAlin(line, 6.5, 10, 2, d.cPerc1);
        c.TextoAlin(line, 16.5, 10, 2, d.cPerc2);
        if (sub) {
            const std::vector<std::string> s1 = sp->acTxtSubPerc(1, d.cItem, d.cDet1);
            const std::vector<std::string> s2 = sp->acTxtSubPerc(1, d.cItem, d.cDet2);
            // From a full line below the score, whose ink reaches past half a line below it.
            for (std::size_t i = 0; i < s1.size(); ++i)
                c.TextoAlin(line + 0.5 * static_cast<double>(i + 2), 6.5, 10, 2, s1[i], pequena);
            for (std::size_t i = 0; i < s2.size(); ++i)
                c.TextoAlin(line + 0.5 * static_cast<double>(i + 2), 16.5, 10, 2, s2[i], pequena);
        }
        for (std::size_t i = 0; i < linhas.size(); ++i)
            c.Texto(line + static_cast<double>(i), 27, linhas[i]);
        // Leaves one blank line between items.
        line += usa + 1;
        temItem = true;
    }
    if (aberta) c.FimPagina();
}

bool IMPFORM4V(bool preview) {
    RoteiroForm r;
    r.cCodigo = "4V";
    r.lVisualiza = preview;
    r.cNadaSelecionavel = cMsgNadaForm4V();
    r.bGerador = [](IMPRESSORAEMF& c, bool& nothing) {
        GERAFORM4VT(
            c, true, NCANDSIS, cSufixoExSr(), [] { FechaDialogoTexto("4V"); }, nothing);
    };
    return lRoteiroForm(r);
}

void FORM4V() {
    AbreDialogoTexto("4V", 2810, {}, [](DialogoTexto& d) { IMPFORM4V(d.vVisualiza->logical()); });
}

} // namespace vorlap
