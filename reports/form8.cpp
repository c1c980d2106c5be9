/*
 * Prints Form 8, the candidate's general conclusion. The deciphered text is read from the
 * general-conclusions table, wrapped at 120, and laid out over as many pages as needed. The
 * heading, name and foot are repeated on each page, and "Continua..." closes every page but the
 * last.
 */
#include "reports/form8.h"

#include "data/base/registros.h"
#include "data/tabelas/basevorlane.h"
#include "data/textos/congerdbf.h"
#include "reports/canvas.h"
#include "reports/form6.h"
#include "reports/formularios.h"
#include "reports/textosform.h"
#include "support/text1252.h"

namespace vorlap {

using namespace formularios;

void GERAFORM8(IMPRESSORAEMF& c, int candidate, const std::string& name) {
    std::string texto;
    if (OBASESIS && OBASESIS->oConGer) {
        dados::AreaPropria a(*OBASESIS->oConGer, 1);
        // Exact seek on the candidate's number in four positions. A missing record leaves the text
        // empty.
        if (a.ok() && dados::lBusca(*a, dados::cStrN(candidate, 4)))
            texto = dados::cCampoDecripto(*a, "TEXTO");
    }
    std::vector<std::string> linhas = c.acLinTexto(texto, 120.0);
    if (linhas.empty()) linhas.emplace_back(); // an empty conclusion still gets its page
    bool aberta = false;
    // Starting past 78 makes the first line open the first page.
    double line = 81;
    for (const std::string& l : linhas) {
        if (line > 78) {
            if (aberta) {
                ContinuaDireita(c);
                c.FimPagina();
            }
            c.NovaPagina();
            aberta = true;
            CabecalhoForm(c, "8", "CONCLUSÃO GERAL"_w);
            c.TextoAlin(4, 1, c.nCols, 1, name);
            RodapeForm(c, 80, false);
            line = 6;
        }
        if (!l.empty()) c.Texto(line, 1, l);
        line += 1;
    }
    // Only closes a page that was opened; the empty-line guard means one always is.
    if (aberta) c.FimPagina();
}

bool IMPFORM8(bool preview) {
    const std::string nome = cNomeCandidatoForm();
    RoteiroForm r;
    r.cCodigo = "8";
    r.lVisualiza = preview;
    r.bGerador = [&nome](IMPRESSORAEMF& c, bool& nothing) {
        // The dialog closes once the canvas is had; the print goes on under the count of
        // prints in progress.
        FechaDialogoTexto("8");
        GERAFORM8(c, NCANDSIS, nome);
        nothing = false;
    };
    return lRoteiroForm(r);
}

void DIALOGOFORM8() {
    AbreDialogoTexto("8", 2920, {}, [](DialogoTexto& d) { IMPFORM8(d.vVisualiza->logical()); });
}

} // namespace vorlap
