/*
 * Builds the shared pieces of a table form on the canvas: the small font and dotted pen with their
 * use counts raised, the walk that groups items by criterion code, and the head and foot of each
 * table page. CabecalhoTabela opens a page with NovaPagina and RodapeTabela ends it with
 * FimPagina, so each page's body sits between the two calls. Tools from CriaFerramentasTabela go
 * back through LiberaFerramentasTabela, which lowers the counts raised here.
 */
#include "reports/tabelaform.h"

#include "data/criterios/critdbf.h"
#include "reports/formularios.h"
#include "support/gdi.h"
#include "toolkit/recursos.h"

namespace vorlap {

FerramentasTabela CriaFerramentasTabela(const IMPRESSORAEMF& canvas) {
    FerramentasTabela f;
    f.oFontePeq = canvas.CriaFonte({}, 1, 0.5);
    f.oCanetaPont = CANETAWIN32::Cria(kPenDot, 0, 0, true);
    // A count is raised only for an object that was made, so a failed creation leaves a null
    // pointer that later code must test.
    if (f.oFontePeq) f.oFontePeq->NovoUso();
    if (f.oCanetaPont) f.oCanetaPont->NovoUso();
    return f;
}

void LiberaFerramentasTabela(FerramentasTabela& f) {
    // The pointers are reset after the counts are lowered, so a second call finds them null and
    // does nothing.
    if (f.oFontePeq) f.oFontePeq->FimUso();
    if (f.oCanetaPont) f.oCanetaPont->FimUso();
    f.oFontePeq.reset();
    f.oCanetaPont.reset();
}

bool lItensSobCriterios(const CRITDBF& criteria) {
    return criteria.nNivel(-1) != criteria.nNivel(1);
}

std::string cCriterioDoItem(const CRITDBF& criteria, const std::string& item) {
    // The empty criterion of an empty code is the sentinel the walk uses to close its last group.
    if (item.empty()) return {};
    return criteria.cSuperCodCrit(item, 1);
}

void PercorreCriterios(const CRITDBF& criteria, const std::vector<std::string>& items,
                       const PasseioCriterios& walk) {
    std::string anterior;
    bool houve = false;
    int indice = 0;
    // The loop runs one step past the last item so that the empty code at i == items.size() closes
    // the last criterion.
    for (std::size_t i = 0; i <= items.size(); ++i) {
        const std::string codigo = i < items.size() ? items[i] : std::string();
        const std::string crit = cCriterioDoItem(criteria, codigo);
        // Example: items A1, A2, B1 with criteria A, A, B: step 0 opens A, step 2 closes A and
        // opens B, step 3 closes B and stops; `item` gets indices 0, 1, 0. An empty code inside
        // the list ends the walk there.
        if (!houve || crit != anterior || codigo.empty()) {
            if (houve && walk.fecha) walk.fecha(anterior);
            if (codigo.empty()) break;
            if (walk.abre) {
                std::vector<std::string> doCriterio;
                // Only the run of adjacent items with the same criterion is collected, so a
                // criterion that comes back after another one opens a second group.
                for (std::size_t k = i; k < items.size(); ++k) {
                    if (cCriterioDoItem(criteria, items[k]) != crit) break;
                    doCriterio.push_back(items[k]);
                }
                walk.abre(crit, doCriterio);
            }
            anterior = crit;
            houve = true;
            indice = 0;
        }
        if (walk.item) walk.item(codigo, indice);
        ++indice;
    }
}

void CabecalhoTabela(IMPRESSORAEMF& c, const std::string& formName, const std::string& title,
                     double columns) {
    c.NovaPagina();
    c.Texto(2, 1, cNomeAvaliacaoForm());
    c.TextoAlin(2, 1, columns, 1, formName);
    c.LinhaHor(3.25);
    c.LinsTxtAlin(3.5, 1, 2, columns, 0, title);
}

void RodapeTabela(IMPRESSORAEMF& c, double lastLine, double columns, const std::string& footnote,
                  const FontePtr& smallFont) {
    c.LinhaHor(lastLine - 0.25);
    if (!footnote.empty()) {
        double largura = columns;
        // acLinTexto writes the widest line back into its width argument, so it gets a copy and
        // `columns` stays as given.
        const std::vector<std::string> linhas = c.acLinTexto(footnote, largura);
        // Lines past the second are dropped.
        if (linhas.size() == 1) {
            c.Texto(lastLine, 1, linhas[0]);
        } else if (linhas.size() >= 2) {
            c.Texto(lastLine, 1, linhas[0], smallFont);
            c.Texto(lastLine + 0.5, 1, linhas[1], smallFont);
        }
    }
    c.FimPagina();
}

void ContinuaTabela(IMPRESSORAEMF& c, double line, double columns) {
    c.TextoAlin(line, 1, columns, 1, "Continua...");
}

bool lTiraMarca(std::string& text) {
    // Only spaces are trimmed; text made only of spaces becomes empty.
    auto direita = [&text] {
        const std::size_t fim = text.find_last_not_of(' ');
        text.erase(fim == std::string::npos ? 0 : fim + 1);
    };
    direita();
    if (text.empty() || text.back() != '*') return false;
    text.pop_back();
    // Blanks before the mark go too: "ab *  " becomes "ab" and answers true.
    direita();
    return true;
}

std::string cRodapeComNota(const std::string& base, const std::string& note) {
    if (note.empty()) return base;
    return base.empty() ? note : base + "\r\n" + note;
}

} // namespace vorlap
