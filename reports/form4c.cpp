/*
 * Prints Form 4C. GERAFORM4C reads the candidate's decrypted introduction and the stage 1
 * discussions. When either exists, it closes the dialog and writes the introduction, then each
 * item's discussion beside its item code. Pages open through FORM4CPAG, which shares the `aberta`
 * flag so that every page after the first closes the previous one with a continuation mark.
 * IMPFORM4C reports nothing to print only when both are missing.
 */
#include "reports/form4c.h"

#include "data/base/registros.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "data/textos/introsdbf.h"
#include "reports/canvas.h"
#include "reports/formularios.h"
#include "reports/textosform.h"
#include "support/text1252.h"
#include "support/textutil.h"

namespace vorlap {

using namespace formularios;

std::string cMsgNadaForm4C() {
    return "Não existe Introdução Geral nem registro de discussões de consenso para a impressão do Formulário 4C."_w;
}

// Ends an open page with its continuation mark before starting the next one. Returns 6, the first
// line under the head.
double FORM4CPAG(IMPRESSORAEMF& c, bool& aberta, const std::string& suffix) {
    if (aberta) {
        ContinuaDireita(c);
        c.FimPagina();
    }
    c.NovaPagina();
    aberta = true;
    CabecalhoForm(c, "4C", "RELATO DA DISCUSSÃO DE CONSENSO"_w + suffix);
    RodapeForm(c, 80, false);
    return 6;
}

// Draws the first four characters of the translated "Item" and a vertical rule at column 6.5 from
// the line down to 80.
double FORM4CDIV(IMPRESSORAEMF& c, double line) {
    c.TextoAlin(line, 1, 5, 2, CTRADUZTOKEN("Item").substr(0, 4));
    c.Linha(line, 6.5, 80, 6.5);
    return line + 2;
}

void GERAFORM4C(IMPRESSORAEMF& c, int candidate, const std::string& suffix,
                const std::function<void()>& closeDialog, bool& noIntro, bool& noDisc) {
    std::string intro;
    noIntro = true;
    if (OBASESIS && OBASESIS->oIntros) {
        dados::AreaPropria a(*OBASESIS->oIntros, 1);
        if (a.ok() && dados::lBusca(*a, dados::cStrN(candidate, 4))) {
            noIntro = false;
            intro = dados::cCampoDecripto(*a, "TEXTO1");
        }
    }
    const std::vector<DiscussaoItem> itens = aDiscussoes(candidate, 1);
    noDisc = itens.empty();
    if (noIntro && noDisc) return;
    if (closeDialog) closeDialog();
    double line = 81;
    bool aberta = false, temTexto = false, novaPagina = false;
    auto pagina = [&] {
        line = FORM4CPAG(c, aberta, suffix);
        temTexto = false;
    };
    if (!noIntro) {
        pagina();
        c.TextoAlin(line, 1, c.nCols, 2, "INTRODUÇÃO GERAL"_w);
        line += 2;
        for (const std::string& l : c.acLinTexto(intro, 120.0)) {
            if (line + 1 > 79) pagina();
            c.Texto(line, 1, l);
            line += 1;
            temTexto = true;
        }
        if (line < 65) {
            line += 1;
            c.LinhaHor(line);
            line = FORM4CDIV(c, line);
        } else {
            novaPagina = true;
        }
    }
    for (const DiscussaoItem& d : itens) {
        const std::vector<std::string> linhas = c.acLinTexto(d.cDiscu1, 114.0);
        const bool naoCabe = line + static_cast<double>(linhas.size()) > 79;
        if (novaPagina || (naoCabe && (!aberta || temTexto))) {
            pagina();
            line = FORM4CDIV(c, line);
            novaPagina = false;
        }
        c.TextoAlin(line, 1, 5, 2, d.cItem);
        for (const std::string& l : linhas) {
            if (line > 78) {
                pagina();
                line = FORM4CDIV(c, line);
            }
            c.Texto(line, 7, l);
            line += 1;
            temTexto = true;
        }
        line += 1;
    }
    if (aberta) c.FimPagina();
}

bool IMPFORM4C(bool preview) {
    RoteiroForm r;
    r.cCodigo = "4C";
    r.lVisualiza = preview;
    r.cNadaSelecionavel = cMsgNadaForm4C();
    r.bGerador = [](IMPRESSORAEMF& c, bool& nothing) {
        bool semIntro = true, semDisc = true;
        GERAFORM4C(
            c, NCANDSIS, cSufixoExSr(), [] { FechaDialogoTexto("4C"); }, semIntro, semDisc);
        nothing = semIntro && semDisc;
    };
    return lRoteiroForm(r);
}

void FORM4C() {
    AbreDialogoTexto("4C", 2800, {}, [](DialogoTexto& d) { IMPFORM4C(d.vVisualiza->logical()); });
}

} // namespace vorlap
