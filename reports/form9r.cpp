#include "reports/form9r.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "reports/consultasform.h"
#include "reports/formularios.h"
#include "reports/tabelaform.h"
#include "support/text1252.h"
#include "support/textutil.h"

namespace vorlap {

using dados::semBrancos;
using dados::semBrancosDireita;

// Example: 13 PVs at 5 minutes is 65, so "1h 05min"; 12 at 5 gives "1h "; 1 at 5 gives "05min"; a
// count of zero gives an empty string.
std::string CFORM9RTEMPO(long count, int minutesPerPV) {
    const long minutos = count * minutesPerPV;
    const long horas = minutos / 60, resto = minutos % 60;
    std::string out;
    if (horas != 0) out += std::to_string(horas) + "h ";
    if (resto != 0) out += (resto < 10 ? "0" : "") + std::to_string(resto) + "min";
    return out;
}

namespace {

// Rows end no lower than this line; the page's closing rule sits at 76.
constexpr double kUltimaLinha9R = 74;
// Columns of the vertical separators between the criterion code, the ±± column, the subgroup and
// the PV text.
constexpr double kSeparadores9R[] = {10.5, 14.5, 17.5};

// Does nothing when no page is open, so a second call is harmless; clearing lTabelaAberta makes
// the next PV on the new page start a new table top.
void fechaPagina9R(EstadoForm9R& e) {
    IMPRESSORAEMF& c = *e.canvas;
    if (!e.lPaginaAberta) return;
    if (e.lTabelaAberta)
        for (double col : kSeparadores9R)
            c.Linha(e.nTopoTabela, col, 76, col, e.oCanetaPont);
    c.LinhaHor(76);
    c.FimPagina();
    e.lPaginaAberta = false;
    e.lTabelaAberta = false;
}

// `last` is the lowest line the coming output reaches.
void quebraSePassa(EstadoForm9R& e, double last) {
    if (last > kUltimaLinha9R) FORM9RPAG(e);
}

} // namespace

void FORM9RPAG(EstadoForm9R& e) {
    IMPRESSORAEMF& c = *e.canvas;
    fechaPagina9R(e);
    ++e.nPagina;
    c.NovaPagina();
    e.lPaginaAberta = true;
    c.Texto(2, 1, cNomeAvaliacaoForm());
    c.TextoAlin(2, 1, 132, 1, cNomeFormulario("9R"));
    c.LinhaHor(3.5);
    c.Texto(4, 1, "RESUMO DOS PONTOS DE VERIFICAÇÃO"_w);
    c.TextoAlin(4, 1, 132, 1,
                DTOC(DDHPARAD(CDHATUAL())) + " - " + "Pág. "_w + std::to_string(e.nPagina));
    std::size_t largura = 0;
    for (const auto& [rotulo, valor] : e.resumo)
        largura = std::max(largura, rotulo.size());
    // The values start four columns past the longest label: a 19-character label puts them at
    // column 24.
    const double col = static_cast<double>(largura + 4);
    double linha = 5;
    for (const auto& [rotulo, valor] : e.resumo) {
        c.TextoAlin(linha, 1, col, 1, rotulo + ": ");
        c.Texto(linha, 1 + col, valor);
        linha += 1;
    }
    linha += 1;
    // In totals-only mode no column heads are drawn and no rows follow.
    if (e.lSoTotais) {
        c.Texto(linha, 1, "Somente Totais");
        e.nLinha = linha + 1.5;
        return;
    }
    c.TextoAlin(linha, 1, 9, 2, e.cNivel.substr(0, 6));
    c.TextoAlin(linha, 11, 3, 2, "±±"_w);
    c.TextoAlin(linha, 15, 2, 2, "G");
    c.Texto(linha, 18, "Ponto de Verificação"_w);
    c.LinhaHor(linha - 0.25);
    c.LinhaHor(linha + 1.25);
    for (double s : kSeparadores9R)
        c.Linha(linha - 0.25, s, linha + 1.25, s);
    e.nLinha = linha + 1.5;
}

void FORM9RQUEBRA(EstadoForm9R& e, bool close, const std::string& key, int nextLines) {
    IMPRESSORAEMF& c = *e.canvas;
    if (close && e.lGrupoAberto) {
        quebraSePassa(e, e.nLinha + (e.lSoTotais ? 0 : 0.5));
        if (e.lTabelaAberta) {
            for (double col : kSeparadores9R)
                c.Linha(e.nTopoTabela, col, e.nLinha + 0.25, col, e.oCanetaPont);
            c.LinhaHor(e.nLinha + 0.25, std::nullopt, std::nullopt, e.oCanetaPont);
            e.lTabelaAberta = false;
        }
        if (!e.lSoTotais) e.nLinha += 0.5;
        c.Texto(e.nLinha, 1,
                "Subtotal de PVs: " + std::to_string(e.nGrupo) + " (" +
                    CFORM9RTEMPO(e.nGrupo, e.nMinutos) + ")");
        e.nLinha += 1;
        e.nTotal += e.nGrupo;
        e.nGrupo = 0;
        e.lGrupoAberto = false;
    }
    if (key.empty()) return;
    quebraSePassa(e, e.nLinha + 2 + 0.5 + nextLines - 1);
    e.nLinha += 1;
    c.Texto(e.nLinha, 1, ("Local/Cargo/Contato: " + key).substr(0, 132));
    e.nLinha += 1;
    e.cChave = key;
    e.lGrupoAberto = true;
}

// Modes 1 and 2 show the examiner's initials and the PV or comment code; any other mode shows the
// item, place, position and subgroup lists.
std::vector<std::pair<std::string, std::string>> aResumoForm9R(const SelecaoPV& s) {
    std::vector<std::pair<std::string, std::string>> r;
    const std::string ex = OPARMSIS ? OPARMSIS->cNomeEX : std::string();
    const std::string ra = OPARMSIS ? OPARMSIS->cIniRA : std::string();
    const std::string ini = semBrancos(formularios::cIniProtegidaForm(s.nExaminador));
    if (s.nModo == 1) {
        r.emplace_back("Iniciais do " + ex, ini);
        r.emplace_back("Número do PV"_w, semBrancos(s.cNumPV));
    } else if (s.nModo == 2) {
        r.emplace_back("Iniciais do " + ex, ini);
        r.emplace_back("Código do Comentário "_w + ra, semBrancos(s.cCodCom));
    } else {
        r.emplace_back(CTRADUZTOKEN("Topicos"), semBrancosDireita(s.cItens));
        r.emplace_back("Locais de visita", semBrancosDireita(s.cLocais));
        r.emplace_back("Cargos", semBrancosDireita(s.cCargos));
        r.emplace_back("Subgrupos de visita", semBrancosDireita(s.cGrupos));
        if (OPARMSIS && OPARMSIS->lUsaPVpadrao())
            r.emplace_back("Origens dos PVs", "PVs padrão e não-padrão"_w);
        CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
        if (crit && crit->nPlanos() > 1)
            r.emplace_back("Planos", s.nPlano == 0 ? "Excelência e Conformidade"_w
                                                   : "Somente " + CPLANOPARAC(s.nPlano));
    }
    return r;
}

void GeraForm9R(EstadoForm9R& e, const std::vector<FichaPV>& pvs) {
    formularios::ConsultasForm consultas;
    IMPRESSORAEMF& c = *e.canvas;
    FerramentasTabela f = CriaFerramentasTabela(c);
    e.oCanetaPont = f.oCanetaPont;
    FORM9RPAG(e);
    // A PV with empty text still takes one row.
    auto linhasDe = [&c](const FichaPV& pv) {
        return std::max<int>(1, static_cast<int>(c.acLinTexto(pv.cTexto, 115.0).size()));
    };
    for (const FichaPV& pv : pvs) {
        const std::string chave = pv.cLocal + " / " + pv.cCargo + " / " + pv.cContato;
        const std::vector<std::string> linhas = c.acLinTexto(pv.cTexto, 115.0);
        const int n = linhasDe(pv);
        // Groups are runs of consecutive PVs with the same key, so a key repeated apart from its
        // run prints as a second group.
        if (!e.lGrupoAberto || chave != e.cChave) FORM9RQUEBRA(e, true, chave, n);
        ++e.nGrupo;
        // The PV is counted even when its row is not drawn.
        if (e.lSoTotais) continue;
        quebraSePassa(e, e.nLinha + 0.5 + n - 1);
        e.nLinha += 0.5;
        if (!e.lTabelaAberta) {
            c.LinhaHor(e.nLinha, std::nullopt, std::nullopt, e.oCanetaPont);
            e.lTabelaAberta = true;
            e.nTopoTabela = e.nLinha;
        }
        c.TextoAlin(e.nLinha, 1, 9, 2, semBrancos(pv.cCodCrit));
        c.TextoAlin(e.nLinha, 11, 3, 2, CPFOMPARAC(pv.nPFOM));
        c.TextoAlin(e.nLinha, 15, 2, 2, pv.cGrupo);
        double l = e.nLinha;
        for (const std::string& t : linhas)
            c.Texto(l++, 18, t);
        e.nLinha += n;
    }
    // The empty key closes the last group, adding it to nTotal, without opening another.
    FORM9RQUEBRA(e, true, {}, 0);
    quebraSePassa(e, e.nLinha + 1);
    e.nLinha += 1;
    c.Texto(e.nLinha, 1,
            "TOTAL de PVs: " + std::to_string(e.nTotal) + " (" +
                CFORM9RTEMPO(e.nTotal, e.nMinutos) + ")");
    fechaPagina9R(e);
    LiberaFerramentasTabela(f);
    // The pen came from the released tools, so the state drops it.
    e.oCanetaPont.reset();
}

void IMPFORM9R(IMPRESSORAEMF& c, int pvArea, const SelecaoPV& s, int minutes, bool totalsOnly) {
    EstadoForm9R e;
    e.canvas = &c;
    e.resumo = aResumoForm9R(s);
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    // The level name heads the first column, cut to six characters.
    e.cNivel = crit ? crit->cNomeNivel(s.nPlano, crit->nNivel(-3)) : std::string();
    e.nMinutos = minutes;
    e.lSoTotais = totalsOnly;
    // The list prints no comment text, so no comment area is passed.
    GeraForm9R(e, LeFichasPV(pvArea, 0));
}

} // namespace vorlap
