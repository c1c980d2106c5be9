// The filter bars of the comment lists on real browsers over the three comment tables of a
// CRITTST evaluation: the starting state, previous and next with the item being left, the item
// asked for after a save, the specific-filter dialogs with their checks, and the situations of
// depurated comments with the hide and show-all buttons.

#include "data/base/termos.h"
#include "data/comentarios/filtrocom.h"
#include "data/navegador/swbrowser.h"
#include "testsupport/data/comentarios_fixture.h"
#include "testsupport/toolkit/dialogofix.h"
#include "testsupport/toolkit/fakes.h"
#include "toolkit/bitmap.h"
#include "toolkit/combo.h"
#include "toolkit/controles.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/recursos.h"

#include <QApplication>
#include <QTimer>

namespace vorlap::test {
namespace {

using namespace dados;

// Fixture that builds one dialog holding a browser over a comment table. It records in saidos_
// each item the REX bar reports as left, and keeps in mostra_ the show-item callback the bar fills
// in, so tests can ask for an item as a save would.
class FiltroComTest : public ComentariosTest {
protected:
    void SetUp() override {
        // The application's end hook is cleared and fixed services and the command bitmap sheet
        // are installed before any bar is built.
        ComentariosTest::SetUp();
        JANELAAPLICATIVO::aoFimPrincipal() = nullptr;
        services_ = std::make_unique<FixedServices>();
        auto sheet = BITMAP::Cria(pastaRecursosDaCompilacao() + "/Comandos.bmp", false, true);
        sheet->Mapeia(16, 16);
        installCommandSheet(sheet);
        // Improvement and strength comments on two items.
        for (const auto& [item, topic] :
             {std::pair{"1.1", "-1"}, std::pair{"1.1", "-2"}, std::pair{"1.2", "-1"}})
            ASSERT_GT(novoRex(com(item, topic, 3, "Comentário de teste."_w)), 0);
        // After the import the depurated table holds rows for these comments; the last test counts
        // three of them in situations 0 and 1.
        dep().ImportaREX();
    }
    void TearDown() override {
        // QPointer turns null when Qt has already deleted the widget, so only dialogs still alive
        // are deleted here.
        for (auto& f : forms_)
            delete f.data();
        // Events are processed so deferred deletions run before the services and the command sheet
        // they use are removed.
        QApplication::processEvents();
        services_.reset();
        installCommandSheet(nullptr);
        // OPARMSIS is reset because some tests replace the system parameters.
        OPARMSIS.reset();
        ComentariosTest::TearDown();
    }
    // A browser over a new area of the table with the table's bar.
    SWBROWSER* browser(SHAREDDBF& t, std::optional<CONFIGBRW> saved = {}) {
        // Each call opens a fresh area, and area_ keeps only the last one.
        area_ = t.nAbre();
        dlg_ = (new CAIXADIALOGO)
                   ->Cria("Teste", POS_CENTRO, POS_CENTRO, TAM_MINIMIZA, TAM_AUTO, 0, 0, 1, 2, 2, 8,
                          8, nullptr, {}, {});
        // The dialog's widget is registered so TearDown deletes it.
        forms_.emplace_back(dlg_->oC3.data());
        // The bar block picks the table's own filter-control factory by comparing addresses. Only
        // the REX bar gets the callback that records each item left. mostra_ stays empty until a
        // bar sets it, which is why the tests assert it before calling it.
        BlocoCtrlFiltro bar = [this, &t](SWBROWSER* b, JANELA* d, MOLDURA* m, int a) -> CONTROLE* {
            if (&t == &rex())
                return rex().oCtrlFiltro(b, d, m, a, mostra_, [this](const std::string& item) {
                    saidos_.push_back(item);
                });
            if (&t == &ra()) return ra().oCtrlFiltro(b, d, m, a, mostra_);
            // Any table other than rex() and ra() is treated as the depurated table.
            return dep().oCtrlFiltro(b, d, m, a, mostra_);
        };
        // The browser gets BRW_FILTRO, the stored configuration when one is given, and the bar
        // block; a stored uParmFiltro replaces the bar's starting state.
        auto* b = (new SWBROWSER)
                      ->Cria("", &t, area_, {1, 2, 3, 4}, -30, -8, {}, {}, {}, BRW_FILTRO, {}, {},
                             0, {}, saved, {}, {}, {}, {}, dlg_, {}, {}, {}, bar);
        b->oDlb->PosTam(0, 0, 500, 300);
        return b;
    }
    static std::vector<BOTAOBITMAP*> botoes(SWBROWSER* b) {
        return todos<BOTAOBITMAP>(static_cast<CONTINENTE*>(b->oCtrlFiltro));
    }
    static BOTAOCOMBO* itens(SWBROWSER* b) {
        // at(0) throws when the bar has no combo, so a missing item list fails loudly.
        return todos<BOTAOCOMBO>(static_cast<CONTINENTE*>(b->oCtrlFiltro)).at(0);
    }
    static BOTAOBITMAP* celula(SWBROWSER* b, int cell) {
        // Buttons are found by cell index rather than by position, so lookups still work when the
        // depurated bar adds its two situation buttons; a missing cell gives nullptr.
        for (BOTAOBITMAP* bt : botoes(b))
            if (bt->nIndCel == cell) return bt;
        return nullptr;
    }
    // Wraps the values into the array form uParmEditFiltro returns, for example item, specific
    // flag and item list.
    static Value estado(std::initializer_list<Value> values) { return Value(Array(values)); }

    std::unique_ptr<FixedServices> services_;
    std::vector<QPointer<QWidget>> forms_;
    CAIXADIALOGO* dlg_ = nullptr;
    int area_ = 0;
    BlocoMostraItem mostra_;
    std::vector<std::string> saidos_;
};

TEST_F(FiltroComTest, IndividualBarStartsOnTheFirstItemAndWalksTheItems) {
    SWBROWSER* b = browser(rex());
    EXPECT_EQ(b->uParmEditFiltro(), estado({std::string("1.1"), false, std::string("TODOS")}));
    EXPECT_EQ(b->cExpFiltro, "at('1.1', CODCRIT) == 1");
    EXPECT_EQ(b->nFilOrdem, 3);
    EXPECT_EQ(b->cFilChave, "1.1");
    EXPECT_EQ(b->cFilWhile, "at('1.1', CODCRIT) == 1");
    // Two rows: the two 1.1 comments written in SetUp.
    EXPECT_EQ(b->nLinhas, 2);
    // Previous, list, next and the specific-filter button, in that order.
    const std::vector<BOTAOBITMAP*> bts = botoes(b);
    ASSERT_EQ(bts.size(), 3u);
    EXPECT_EQ(bts[0]->nIndCel, 13);
    EXPECT_EQ(bts[1]->nIndCel, 14);
    EXPECT_EQ(bts[2]->nIndCel, 10);
    EXPECT_EQ(bts[2]->cToolTip(), "Clique para configurar um filtro específico para a tabela"_w);
    EXPECT_EQ(bts[2]->cMensagem(), "Filtro específico"_w);
    EXPECT_EQ(itens(b)->uValor(), Value(std::string("1.1")));
    // 8.1 is offered though no comment has it; stepping to it below shows 0 rows.
    EXPECT_EQ(itens(b)->acOpcoes, (std::vector<std::string>{"1.1", "1.2", "8.1"}));

    // Next leaves 1.1, so the callback records 1.1 before the filter moves to 1.2.
    celula(b, 14)->bAcao();
    EXPECT_EQ(saidos_, std::vector<std::string>{"1.1"});
    EXPECT_EQ(b->cExpFiltro, "at('1.2', CODCRIT) == 1");
    EXPECT_EQ(b->nLinhas, 1);
    EXPECT_EQ(itens(b)->uValor(), Value(std::string("1.2")));
    // Previous wraps from the first item to the last.
    celula(b, 13)->bAcao();
    // From 1.2 the first press goes back to 1.1 and the second wraps to 8.1; each press records
    // the item left, giving 1.1, 1.2, 1.1.
    celula(b, 13)->bAcao();
    EXPECT_EQ(b->cFilChave, "8.1");
    EXPECT_EQ(b->nLinhas, 0);
    EXPECT_EQ(saidos_, (std::vector<std::string>{"1.1", "1.2", "1.1"}));
    // The item chosen in the list.
    itens(b)->uValor(Value(std::string("1.1")));
    // Choosing 1.1 in the combo reports 8.1, the item shown before, as left.
    EXPECT_EQ(b->cFilChave, "1.1");
    EXPECT_EQ(saidos_.back(), "8.1");
    // The item asked for after a save: a visible code changes nothing, another item shows.
    ASSERT_TRUE(mostra_);
    // 1.1-2 is a comment of the item already shown, so the filter stays where it is.
    mostra_("1.1-2");
    EXPECT_EQ(b->cFilChave, "1.1");
    // 1.2 is another item, so the bar switches to it without calling the leave callback.
    mostra_("1.2");
    EXPECT_EQ(b->cFilChave, "1.2");
    EXPECT_EQ(b->nLinhas, 1);
    EXPECT_EQ(saidos_.size(), 4u); // no item is left by a request
}

TEST_F(FiltroComTest, TheStoredStateIsAppliedAsItIs) {
    CONFIGBRW saved;
    saved.uParmFiltro = estado({std::string("1.2"), true, std::string("1.1 8.1")});
    SWBROWSER* b = browser(rex(), saved);
    // With the specific filter on, the expression tests membership in the list and the order and
    // while clause are dropped. 1.1 has two comments and 8.1 none, hence two rows.
    EXPECT_EQ(b->cExpFiltro, "lCodCritSelecionado(CODCRIT,'1.1 8.1')");
    EXPECT_EQ(b->nFilOrdem, 0);
    EXPECT_EQ(b->cFilWhile, "");
    EXPECT_EQ(b->nLinhas, 2);
    // A list of several items hides the item controls; the specific button stays.
    for (CONTROLE* c : std::initializer_list<CONTROLE*>{celula(b, 13), itens(b), celula(b, 14)}) {
        EXPECT_FALSE(c->lExib);
        EXPECT_FALSE(c->lHabil);
    }
    // Only the specific-filter button stays shown while the list holds several items.
    EXPECT_TRUE(celula(b, 10)->lExib);
}

TEST_F(FiltroComTest, SpecificFilterDialogChecksTheListFirst) {
    auto parms = std::make_unique<PARMSISTEMA>();
    // cIniREX supplies the last word of the dialog title checked below.
    parms->cIniREX = "REX";
    OPARMSIS = std::move(parms);
    SWBROWSER* b = browser(rex());
    noDialogo(
        "FiltroComRex",
        [&](CAIXADIALOGOVORLANE* d) {
            EXPECT_EQ(d->cTexto(), "Filtrar tabela de comentários REX"_w);
            CHECKBOX* check = todos<CHECKBOX>(d).at(0);
            CAIXAEDICAO* text = todos<CAIXAEDICAO>(d).at(0);
            EXPECT_EQ(check->cTexto(), "Utilizar filtro específico"_w);
            // The text box stays disabled until the check is ticked and Mudou runs its change
            // handler.
            EXPECT_FALSE(text->lHabil);
            check->lValor(true);
            check->Mudou();
            EXPECT_TRUE(text->lHabil);
            // A quote never reaches the filter: the criteria tree refuses the list.
            text->cTexto("1.1'");
            botao(d, "Ok")->bAcao()();
            // A refused list keeps the dialog open and shows an alert or an information message.
            EXPECT_FALSE(d->lFinalizado);
            EXPECT_FALSE(shown(Mensagem::Tipo::Alerta).empty() &&
                         shown(Mensagem::Tipo::Informacao).empty());
            text->cTexto("1.2");
            botao(d, "Ok")->bAcao()();
        },
        [&] { celula(b, 10)->bAcao(); });
    // Ok with 1.2 stores the list and switches the specific filter on; the current item becomes
    // 1.2 as well.
    EXPECT_EQ(b->uParmEditFiltro(), estado({std::string("1.2"), true, std::string("1.2")}));
    EXPECT_EQ(b->cExpFiltro, "lCodCritSelecionado(CODCRIT,'1.2')");
    // One row: the single 1.2 comment.
    EXPECT_EQ(b->nLinhas, 1);
    // One item in the list: shown, not enabled.
    EXPECT_TRUE(itens(b)->lExib);
    EXPECT_FALSE(itens(b)->lHabil);
    EXPECT_EQ(itens(b)->uValor(), Value(std::string("1.2")));
    // A request for an item the list holds changes nothing; another one ends the filter.
    mostra_("1.2-1");
    EXPECT_EQ(b->cExpFiltro, "lCodCritSelecionado(CODCRIT,'1.2')");
    // 1.1 is outside the list, so the specific filter ends and the bar goes back to item 1.1 with
    // its combo enabled again.
    mostra_("1.1");
    EXPECT_EQ(b->cExpFiltro, "at('1.1', CODCRIT) == 1");
    EXPECT_TRUE(itens(b)->lHabil);
    // "Cancelar" changes nothing.
    const Value before = b->uParmEditFiltro();
    noDialogo(
        "FiltroComRex",
        [&](CAIXADIALOGOVORLANE* d) {
            CHECKBOX* check = todos<CHECKBOX>(d).at(0);
            check->lValor(true);
            // The check is ticked but Cancelar discards it, so the stored state must equal before.
            botao(d, "Cancelar")->bAcao()();
        },
        [&] { celula(b, 10)->bAcao(); });
    EXPECT_EQ(b->uParmEditFiltro(), before);
}

TEST_F(FiltroComTest, TeamReportBarUsesOrderSix) {
    // A separate area writes one team comment on item 1.2 and is closed before the browser opens
    // its own.
    const int a = ra().nAbre();
    std::string code, group;
    long rec = 0;
    int field = 0;
    bool written = false;
    ASSERT_TRUE(ra().lValidaGrava(code, group, "", "", com("1.2", "-1", 1, "Comentário do time."_w),
                                  false, a, rec, field, true, true, false, written));
    ra().lFecha(a);
    SWBROWSER* b = browser(ra());
    // The RA bar seeks with order 6. No RA comment is on 1.1, so the starting item shows 0 rows.
    EXPECT_EQ(b->nFilOrdem, 6);
    EXPECT_EQ(b->nLinhas, 0);
    // Next reaches 1.2, where the team comment is.
    celula(b, 14)->bAcao();
    EXPECT_EQ(b->cFilChave, "1.2");
    EXPECT_EQ(b->nLinhas, 1);
    noDialogo(
        "FiltroComRa",
        [&](CAIXADIALOGOVORLANE* d) {
            EXPECT_EQ(d->cTexto(), "Filtrar tabela de comentários RA"_w);
            // The RA dialog has only the specific-filter check.
            EXPECT_TRUE(todos<CHECKBOX>(d).size() == 1u);
            botao(d, "Cancelar")->bAcao()();
        },
        [&] { celula(b, 10)->bAcao(); });
}

TEST_F(FiltroComTest, DepuratedBarHidesAndShowsTheSituations) {
    auto parms = std::make_unique<PARMSISTEMA>();
    // With lDepuraREX set, the depurated bar adds two situation buttons and its state gains a flag
    // and a list of visible situations.
    parms->lDepuraREX = true;
    OPARMSIS = std::move(parms);
    // One depurated comment of item 1.1 ignored.
    {
        const int da = dep().nAbre();
        int field = 0;
        bool written = false;
        // The new comment's situation lies outside the starting list {0, 1}. Item 1.1 then has two
        // depurated rows, and only one is visible at first.
        ASSERT_TRUE(dep().lValidaGrava(com("1.1", "-1", 3, "Comentário de teste."_w), 2, false, da,
                                       1, field, true, true, written));
        dep().lFecha(da);
    }
    SWBROWSER* b = browser(dep());
    // The depurated state has five values: item, two flags, item list, and the visible situations
    // 0 and 1.
    EXPECT_EQ(b->uParmEditFiltro(),
              estado({std::string("1.1"), true, false, std::string("TODOS"), Array{0, 1}}));
    // The situation test is joined to the item expression but left out of the while clause, so the
    // seek on order 2 covers the item and the situation only filters rows.
    EXPECT_EQ(b->cExpFiltro, "at('1.1', CODCRIT) == 1 .and. lSitDepVisivel(SITDEP)");
    EXPECT_EQ(b->nFilOrdem, 2);
    EXPECT_EQ(b->cFilWhile, "at('1.1', CODCRIT) == 1");
    EXPECT_EQ(b->nLinhas, 1);
    const std::vector<BOTAOBITMAP*> bts = botoes(b);
    // Two more buttons than the REX bar: cells 15 and 16 come before the specific-filter button.
    ASSERT_EQ(bts.size(), 5u);
    EXPECT_EQ(bts[2]->nIndCel, 15);
    EXPECT_EQ(bts[3]->nIndCel, 16);
    EXPECT_EQ(bts[4]->nIndCel, 10);
    EXPECT_EQ(bts[3]->cMensagem(), "Exibir todos os comentários "_w);
    // Hide is disabled while situations are already hidden; show-all is enabled.
    EXPECT_FALSE(celula(b, 15)->lHabil);
    EXPECT_TRUE(celula(b, 16)->lHabil);
    // Show-all drops the situation test, so both 1.1 comments show and the two buttons swap their
    // enabled states.
    celula(b, 16)->bAcao();
    EXPECT_EQ(b->cExpFiltro, "at('1.1', CODCRIT) == 1");
    EXPECT_EQ(b->nLinhas, 2);
    EXPECT_TRUE(celula(b, 15)->lHabil);
    EXPECT_FALSE(celula(b, 16)->lHabil);
    noDialogo(
        "FiltroComDep",
        [&](CAIXADIALOGOVORLANE* d) {
            EXPECT_EQ(d->cTexto(), "Filtrar tabela de comentários depurados"_w);
            const std::vector<CHECKBOX*> boxes = todos<CHECKBOX>(d);
            // Four boxes: the specific-filter check, then one for each situation from 0 to 2,
            // labelled by CDEPPARAC.
            ASSERT_EQ(boxes.size(), 4u);
            EXPECT_EQ(boxes[1]->cTexto(), CDEPPARAC(0));
            EXPECT_EQ(boxes[3]->cTexto(), CDEPPARAC(2));
            EXPECT_FALSE(boxes[1]->lHabil);
            boxes[0]->lValor(true);
            boxes[0]->Mudou();
            EXPECT_TRUE(boxes[1]->lHabil);
            // With situations 0 and 1 unticked and 2 never ticked, no situation is left, and Ok
            // refuses with this message.
            boxes[1]->lValor(false);
            boxes[2]->lValor(false);
            botao(d, "Ok")->bAcao()();
            EXPECT_FALSE(d->lFinalizado);
            EXPECT_EQ(shown(Mensagem::Tipo::Informacao).back(),
                      "Assinale pelo menos uma situação de depuração."_w);
            boxes[3]->lValor(true);
            botao(d, "Ok")->bAcao()();
        },
        [&] { celula(b, 10)->bAcao(); });
    EXPECT_EQ(b->cExpFiltro, "lCodCritSelecionado(CODCRIT,'TODOS') .and. ascan({2},SITDEP) > 0");
    EXPECT_EQ(b->nLinhas, 1);
    // While the specific filter is on, both situation buttons are disabled and the item combo is
    // hidden.
    EXPECT_FALSE(celula(b, 15)->lHabil);
    EXPECT_FALSE(celula(b, 16)->lHabil);
    EXPECT_FALSE(itens(b)->lExib);
}

TEST_F(FiltroComTest, DepuratedBarWithoutDepurationKeepsTheStoredSituations) {
    SWBROWSER* b = browser(dep());
    // Without lDepuraREX set, the depurated bar has only the REX bar's three buttons, and its
    // dialog has only the specific-filter check.
    EXPECT_EQ(botoes(b).size(), 3u);
    noDialogo(
        "FiltroComDep",
        [&](CAIXADIALOGOVORLANE* d) {
            EXPECT_EQ(d->cTexto(), "Filtrar tabela de comentários"_w);
            const std::vector<CHECKBOX*> boxes = todos<CHECKBOX>(d);
            ASSERT_EQ(boxes.size(), 1u);
            boxes[0]->lValor(true);
            botao(d, "Ok")->bAcao()();
        },
        [&] { celula(b, 10)->bAcao(); });
    // The stored situations {0, 1} stay in the expression though the dialog offered no boxes for
    // them; all three imported comments fall within them.
    EXPECT_EQ(b->cExpFiltro, "lCodCritSelecionado(CODCRIT,'TODOS') .and. ascan({0,1},SITDEP) > 0");
    EXPECT_EQ(b->nLinhas, 3);
}

} // namespace
} // namespace vorlap::test
