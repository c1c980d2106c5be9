// The depuration windows as the examiner uses them, every window real: the situation pictures
// of the comment rows are drawn on every page the window shows and in every depuration window
// opened after another has closed.
#include "data/base/parmsistema.h"
#include "data/comentarios/comentario.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "editors/comdep.h"
#include "editors/regcomdep.h"
#include "programa/tests/percurso.h"
#include "support/archive/recursos.h"
#include "support/gdi.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "toolkit/janela.h"
#include "toolkit/recursos.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformcampo.h"

#include <QImage>
#include <gtest/gtest.h>
#include <set>

namespace vorlap::percurso {
namespace {

// The comment rows of the open depuration window that are in view, and how many of them do not
// show their situation picture: the row's sheet has lost its picture, or its box, grabbed from
// the page as it is painted, does not hold the picture's cell pixel for pixel (a sheet without
// its picture draws a cross instead).
struct Figuras {
    int linhas = 0;
    int erradas = 0;
};

Figuras figuras() {
    Figuras out;
    JANELAEDICAOCOMDEP* w = janelaEdicaoComDep();
    if (!w || !w->oTabForm || !w->oTabForm->widget()) return out;
    static const std::shared_ptr<BITMAP> modelo = [] {
        auto sheet = BITMAP::Cria(CRECURSO("Depuracao.bmp"), false);
        sheet->Mapeia(17, 17);
        return sheet;
    }();
    const std::shared_ptr<QImage> cells = gdiBitmap(modelo->hHandle());
    if (!cells) return out;
    TABFORM* page = w->oTabForm;
    const QImage shot = page->widget()->grab().toImage();
    for (TABFORMREGISTRO* reg : page->aoReg) {
        auto* r = dynamic_cast<TABFORMREGCOMDEP*>(reg);
        if (!r || !r->oImgSitDep) continue;
        const TABFORMIMAGEMBITMAP* f = r->oImgSitDep;
        const QRect inside(f->nX - page->nXscroll + 2, f->nY - page->nYscroll + 2, modelo->nLargCel,
                           modelo->nAltCel);
        if (!shot.rect().contains(inside)) continue;
        ++out.linhas;
        if (!f->oBmp || f->oBmp->hHandle() == 0) {
            ++out.erradas;
            continue;
        }
        // The page's client area begins inside its frame: the cell is sought a pixel or two
        // around the field's place.
        const QRect cell = modelo->cellRect(f->nIndCel);
        const auto igualEm = [&](int dx, int dy) {
            if (cell.isEmpty() || !shot.rect().contains(inside.translated(dx, dy))) return false;
            for (int y = 0; y < cell.height(); ++y)
                for (int x = 0; x < cell.width(); ++x)
                    if ((shot.pixel(inside.x() + dx + x, inside.y() + dy + y) & 0xFFFFFF) !=
                        (cells->pixel(cell.x() + x, cell.y() + y) & 0xFFFFFF))
                        return false;
            return true;
        };
        bool igual = false;
        for (int dy = -2; dy <= 2 && !igual; ++dy)
            for (int dx = -2; dx <= 2 && !igual; ++dx)
                igual = igualEm(dx, dy);
        if (!igual) ++out.erradas;
    }
    return out;
}

// The toolbar button whose tool tip begins so.
std::string botaoQueComeca(const Programa& p, const std::string& start) {
    for (const std::string& tip : p.botoesDaBarra())
        if (tip.rfind(start, 0) == 0) return tip;
    return {};
}

TEST(Depuracao, SituationPicturesShowOnEveryPageAndInEveryDepurationWindowOpenedLater) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    ASSERT_TRUE(OPARMSIS && OPARMSIS->lDepuraREX);
    const std::vector<std::string> itens = OBASESIS->oCrit->acCodCrit(0, -1);
    ASSERT_GE(itens.size(), 2u);
    // Comments on the first two items, so that the window's first page and the next item's
    // both have rows.
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_TRUE(comentaIndividual(itens[0], "Prática do primeiro item, número "_w + n));
        ASSERT_TRUE(comentaIndividual(itens[1], "Prática do segundo item, número "_w + n));
    }

    Passo s = p.barra("Depuração de comentários individuais"_w);
    ASSERT_TRUE(s.pressionado) << s.resumo();
    JANELAEDICAOCOMDEP* w = janelaEdicaoComDep();
    ASSERT_NE(w, nullptr) << s.resumo();
    Janela janela(w->dialogo()->oC3.data());
    ASSERT_TRUE(espera([] { return figuras().linhas > 0; })) << s.resumo();
    Figuras f = figuras();
    EXPECT_EQ(f.erradas, 0) << "primeira página, " << f.linhas << " linhas";

    // The next item: the first page's rows go, the new ones draw from the same sheet.
    ASSERT_TRUE(janela.clica(CTRADUZTOKEN("Item") + " seguinte"));
    ASSERT_TRUE(espera([w, &itens] { return w->cItem == itens[1] && figuras().linhas > 0; }));
    f = figuras();
    EXPECT_EQ(f.erradas, 0) << "item seguinte, " << f.linhas << " linhas";
    // And back.
    ASSERT_TRUE(janela.clica(CTRADUZTOKEN("Item") + " anterior"));
    ASSERT_TRUE(espera([w, &itens] { return w->cItem == itens[0] && figuras().linhas > 0; }));
    f = figuras();
    EXPECT_EQ(f.erradas, 0) << "de volta ao primeiro item, " << f.linhas << " linhas";

    ASSERT_TRUE(janela.pressiona("Fechar"));
    ASSERT_TRUE(espera([&janela] { return !janela.existe(); })) << resumo(p.vistos());

    // The other depuration windows, opened after the first has gone.
    const std::string analise = botaoQueComeca(p, "Análise e escolha de comentários "_w);
    ASSERT_FALSE(analise.empty());
    for (const std::string& tip : {analise, "Depuração de comentários individuais"_w}) {
        SCOPED_TRACE(toUtf8(tip));
        s = p.barra(tip);
        ASSERT_TRUE(s.pressionado) << s.resumo();
        w = janelaEdicaoComDep();
        ASSERT_NE(w, nullptr) << s.resumo();
        ASSERT_TRUE(espera([] { return figuras().linhas > 0; })) << s.resumo();
        f = figuras();
        EXPECT_EQ(f.erradas, 0) << f.linhas << " linhas";
        Janela outra(w->dialogo()->oC3.data());
        ASSERT_TRUE(outra.pressiona("Fechar"));
        ASSERT_TRUE(espera([&outra] { return !outra.existe(); })) << resumo(p.vistos());
    }

    EXPECT_TRUE(p.fechaAvaliacao()) << resumo(p.vistos());
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

} // namespace
} // namespace vorlap::percurso
