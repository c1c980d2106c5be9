// Printed texts never overlap: every form of the print menu, over an evaluation whose team has
// scored, commented and discussed every item, is printed with its preview, and the page files
// the canvas wrote are played into a context that keeps each text run and each rule. Two runs
// overlap when their ink boxes share more than one point each way; a rule crosses a run when it
// passes more than one point inside the run's ink box.
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comentario.h"
#include "data/comentarios/comradbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "data/visita/ponver.h"
#include "programa/tests/equipe.h"
#include "programa/tests/percurso.h"
#include "support/devicecontext.h"
#include "support/files.h"
#include "support/gdi.h"
#include "support/metafile.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "testsupport/canvas.h"
#include "testsupport/testsupport.h"
#include "toolkit/janela.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

namespace vorlap::percurso {
namespace {

namespace fs = std::filesystem;

// A text run of a page: its text (Windows-1252) and its ink box, in the page's points.
struct Corrida {
    std::string texto;
    QRectF tinta;
};

// A rule of a page: from (x1, y1) to (x2, y2), horizontal or vertical.
struct Regra {
    int x1, y1, x2, y2;
};

// Keeps every text run and every visible straight rule a page file draws.
class Leitor : public DeviceContext {
public:
    std::vector<Corrida> corridas;
    std::vector<Regra> regras;

    bool extTextOut(int x, int y, unsigned, const QRect*, std::string_view text) override {
        if (text.find_first_not_of(' ') == std::string_view::npos) return true;
        const QFont& f = logicalFont();
        const QFontMetricsF m(f);
        // The ink of the run's glyphs, around its baseline: the font's ascent below the top.
        const QRectF r = m.tightBoundingRect(toQString(std::string(text)));
        corridas.push_back({std::string(text), r.translated(x, y + m.ascent())});
        return true;
    }
    bool moveTo(int x, int y) override {
        at_ = QPoint(x, y);
        return DeviceContext::moveTo(x, y);
    }
    bool lineTo(int x, int y) override {
        regra(at_, QPoint(x, y));
        at_ = QPoint(x, y);
        return DeviceContext::lineTo(x, y);
    }
    bool polyline(const std::vector<QPoint>& points) override {
        for (std::size_t i = 1; i < points.size(); ++i)
            regra(points[i - 1], points[i]);
        return DeviceContext::polyline(points);
    }
    bool rectangle(int left, int top, int right, int bottom) override {
        regra({left, top}, {right - 1, top});
        regra({left, bottom - 1}, {right - 1, bottom - 1});
        regra({left, top}, {left, bottom - 1});
        regra({right - 1, top}, {right - 1, bottom - 1});
        return DeviceContext::rectangle(left, top, right, bottom);
    }

private:
    void regra(QPoint a, QPoint b) {
        // The page's white outline shows nothing.
        if (pen().style == kPenNull || pen().colour == 0xFFFFFF) return;
        if (a.x() != b.x() && a.y() != b.y()) return;
        regras.push_back({std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                          std::max(a.y(), b.y())});
    }
    QPoint at_;
};

// How far two spans [a1, a2] and [b1, b2] share.
double comum(double a1, double a2, double b1, double b2) {
    return std::min(a2, b2) - std::max(a1, b1);
}

// What overlaps on a page file, one line each; empty when nothing does.
std::string sobreposicoes(const fs::path& page) {
    const std::string bytes = test::readFileBytes(page);
    int l = 0, t = 0, r = 0, b = 0, fl = 0, ft = 0, fr = 0, fb = 0;
    if (!LEHEMF(fromPath(page), l, t, r, b, fl, ft, fr, fb)) return "not a page file\n";
    Leitor leitor;
    // Played onto its own bounds, the page keeps its points.
    playEnhMetaFile(leitor, bytes, QRect(QPoint(l, t), QPoint(r, b)));
    // For a look at the pages: each as a picture into the folder named by the variable.
    if (const char* pasta = std::getenv("SOBREPOSICAO_PAGINAS")) {
        test::Canvas tela(r + 1, b + 1);
        playEnhMetaFile(*tela.dc, bytes, QRect(QPoint(l, t), QPoint(r, b)));
        if (const auto imagem = gdiBitmap(tela.bitmap))
            imagem->save(QString::fromStdString(
                (fs::path(pasta) / page.filename()).replace_extension(".png").string()));
    }
    std::ostringstream out;
    const auto nome = [](const Corrida& c) { return "\"" + toUtf8(c.texto) + "\""; };
    const auto caixa = [](const QRectF& q) {
        std::ostringstream s;
        s << "[" << q.left() << "," << q.top() << " - " << q.right() << "," << q.bottom() << "]";
        return s.str();
    };
    const std::vector<Corrida>& cs = leitor.corridas;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const QRectF& a = cs[i].tinta;
        for (std::size_t j = i + 1; j < cs.size(); ++j) {
            const QRectF& o = cs[j].tinta;
            if (comum(a.left(), a.right(), o.left(), o.right()) > 1 &&
                comum(a.top(), a.bottom(), o.top(), o.bottom()) > 1)
                out << nome(cs[i]) << " " << caixa(a) << " overlaps " << nome(cs[j]) << " "
                    << caixa(o) << "\n";
        }
        for (const Regra& g : leitor.regras) {
            const bool cruza = g.y1 == g.y2 ? g.y1 > a.top() + 1 && g.y1 < a.bottom() - 1 &&
                                                  comum(g.x1, g.x2, a.left(), a.right()) > 1
                                            : g.x1 > a.left() + 1 && g.x1 < a.right() - 1 &&
                                                  comum(g.y1, g.y2, a.top(), a.bottom()) > 1;
            if (cruza)
                out << "a rule (" << g.x1 << "," << g.y1 << " - " << g.x2 << "," << g.y2
                    << ") crosses " << nome(cs[i]) << " " << caixa(a) << "\n";
        }
    }
    return out.str();
}

// The page files standing in the program's temporary folders.
std::vector<fs::path> paginas(const Programa& p) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(toPath(p.pasta()), ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".emf") out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

// The team's report over the team's work: an opportunity for improvement on each of the first
// items, with the item's first scoring factor, and a verification point of the first, so that
// the team report's forms and the verification points' sheets have what to print.
void relatorioDaEquipe() {
    ASSERT_TRUE(OBASESIS && OBASESIS->oComRa);
    const std::vector<std::string> itens = OBASESIS->oCrit->acCodCrit(0, -1);
    const char* textos[] = {
        "Não há evidência de que os valores sejam revistos periodicamente.",
        ("A análise crítica do desempenho ocorre sem periodicidade definida e sem registro das "
         "decisões tomadas."),
        "As metas não são desdobradas para as áreas operacionais."};
    std::string primeiro;
    for (std::size_t i = 0; i < std::min<std::size_t>(itens.size(), 3); ++i) {
        const std::string topico = OBASESIS->oCrit->acSubCodCrit(itens[i], 0, -3).at(0);
        std::string grupo;
        const std::string codigo = comentarioRA(*OBASESIS->oComRa, fromUtf8(textos[i]), grupo,
                                                itens[i], topico, primeiroFator(itens[i] + topico));
        ASSERT_FALSE(codigo.empty()) << itens[i];
        if (primeiro.empty()) primeiro = codigo;
    }
    auto* pv = dynamic_cast<PONVERDBF*>(OBASESIS->oPonVer.get());
    ASSERT_NE(pv, nullptr);
    const int area = pv->nAbre();
    grupoPV(*pv, area, NEXSIS, primeiro);
    pv->lFecha(area);
}

// Every form of the print menu, printed with its preview over the filled evaluation: each prints
// at least one page, no text run of any page overlaps another, and no rule crosses one.
TEST(Impressao, NoPrintedTextOverlapsAnotherOrARule) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    // The senior examiner, whose print menu holds every form.
    ASSERT_TRUE(p.criaAvaliacao({.cargo = 2})) << resumo(p.vistos());
    preencheAvaliacao();
    relatorioDaEquipe();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The forms of the menu that print nothing over this evaluation, by the caption's first
    // words, each with the rule that makes it so. A form printing nothing that is not here fails
    // the test, and so does one here that prints.
    const std::map<std::string, std::string> semPagina = {};
    int impressos = 0;
    std::set<std::string> vazios;
    for (const auto& [caminho, habilitada] : p.entradasDoMenu()) {
        if (caminho.size() != 3 || caminho[1] != "Imprimir..." || !habilitada) continue;
        const std::string entrada = caminho[2];
        const std::string nome = entrada.substr(0, entrada.find('\t'));
        SCOPED_TRACE(toUtf8(entrada));
        const Passo aberto = p.menu(caminho);
        std::vector<Janela> dlgs = aberto.janelas;
        Passo s = aberto;
        if (dlgs.size() == 1) {
            const Janela dlg = dlgs[0];
            s = p.executa([&dlg] { dlg.pressiona("Imprimir"); });
        } else {
            ADD_FAILURE() << toUtf8(nome) << " opened " << dlgs.size()
                          << " windows instead of its dialog: " << aberto.resumo();
        }
        const std::vector<fs::path> arquivos = paginas(p);
        const auto regra = semPagina.find(nome);
        if (arquivos.empty()) {
            vazios.insert(nome);
            if (regra == semPagina.end())
                ADD_FAILURE() << toUtf8(nome) << " printed no page: " << s.resumo();
        } else if (regra != semPagina.end()) {
            ADD_FAILURE() << toUtf8(nome) << " printed, though listed as printing nothing ("
                          << toUtf8(regra->second) << ")";
        }
        for (const fs::path& f : arquivos) {
            ++impressos;
            const std::string achados = sobreposicoes(f);
            EXPECT_EQ(achados, "") << f.filename();
        }
        for (const Janela& j : p.janelasAbertas()) {
            j.fecha();
            aguarda(5);
            if (j.existe()) j.respondePadrao();
        }
        EXPECT_TRUE(espera([&p] { return paginas(p).empty(); })) << "page files left behind";
    }
    // Every form listed as printing nothing was in the menu.
    for (const auto& [nome, regra] : semPagina)
        EXPECT_EQ(vazios.count(nome), 1u) << toUtf8(nome) << " was not in the print menu";
    std::cerr << "pages read: " << impressos << "\n";
    EXPECT_GT(impressos, 20);
    EXPECT_TRUE(p.sai());
}

} // namespace
} // namespace vorlap::percurso
