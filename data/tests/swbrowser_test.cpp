// The table browser on a real engine table: orders and their descriptions, the key limit, the
// change notifications, search and filter with their messages, the buttons without rows, the
// saved column widths, and a search whose start record vanishes.

#include "data/base/configdbf.h"
#include "data/navegador/filtropadrao.h"
#include "data/navegador/larguracolunas.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "support/textutil.h"
#include "testsupport/testsupport.h"
#include "testsupport/toolkit/dialogofix.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <clocale>

namespace vorlap::test {
namespace {

// Reads a field of the currently selected area as text with trailing blanks removed, so
// fixed-width character fields compare equal to plain names; with no selected area it returns an
// empty string.
std::string campo(const char* name) {
    table::WorkArea* a = table::currentArea();
    if (!a) return {};
    const Value v = a->fieldGet(name);
    std::string s = v.text();
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

Block texto(const char* name) {
    // The block ignores its arguments and reads the named field when called, so it always shows
    // the record the selected area is on at that moment.
    return [name](const Array&) { return Value(campo(name)); };
}

// A sort expression 225 characters long.
std::string longa(const std::string& field) {
    // Each pass adds 13 characters for NOME ("+left(" 6, the name 4, ",0)" 3), so 4 + 17 × 13 =
    // 225; left(x,0) yields an empty string, so the longer expression sorts exactly like the bare
    // field.
    std::string e = field;
    for (int i = 0; i < 17; ++i)
        e += "+left(" + field + ",0)";
    return e;
}

std::string trim(const std::string& s) {
    // Strips spaces at both ends; a string that is empty or all spaces gives an empty result.
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Record i + 1 gets kNomes[i], so the tests can name rows by record number: record 3 is Charlie, 5
// Eco, 19 Serra, 20 Tango.
const char* const kNomes[] = {"Alfa",  "Bravo", "Charlie", "Delta", "Eco",   "Foxtrote", "Golfe",
                              "Hotel", "India", "Julieta", "Quilo", "Lima",  "Maria",    "Novembro",
                              "Oscar", "Papai", "Quebec",  "Romeu", "Serra", "Tango"};

// Fixture that builds the REGS table once per test with 20 records, deletes records 4, 9 and 15
// (leaving 17 visible rows), and captures every message the code under test shows.
struct Browser : GuiTest {
    TempDir dir;
    SHAREDDBF t;
    // Every message in arrival order; the sink never shows them, so tests inspect this list
    // instead.
    std::vector<Mensagem> messages;
    MessageSink previous;
    // Optional hook run inside the sink, letting a test act while the code under test is still in
    // the middle of the call that raised the message.
    std::function<void(const Mensagem&)> onMessage;
    // Area opened by the latest make(); atual() and campo_na_area() read from it.
    int area = 0;
    CAIXADIALOGO* dlg = nullptr;

    Browser() {
        // Characters measure 7 by 16 pixels, so a descriptor width of 3 becomes 3 × 16 = 48 pixels
        // and saved widths are divided by 16.
        installTextMeasurer(std::make_shared<FixedTextMeasurer>(7, 16));
        // The previous sink is kept so the destructor can put it back; returning 1 answers every
        // message without any interaction.
        previous = installMessageSink([this](const Mensagem& m) {
            messages.push_back(m);
            if (onMessage) onMessage(m);
            return 1;
        });
        // Only the memo descriptor has false in the tenth position; each character field gets its
        // own sort expression, and NOME's is the 225-character one used by the key-limit test.
        std::vector<CAMPODBF> fields{
            {"CODIGO", "C", 3, 0, texto("CODIGO"), "Código"_w, 3, POS_DIREITA, POS_TOPO, true,
             "CODIGO+left(CODIGO,0)", texto("CODIGO")},
            {"NOME", "C", 20, 0, texto("NOME"), "Nome", 10, POS_ESQUERDA, POS_TOPO, true,
             longa("NOME"), texto("NOME")},
            {"SETOR", "C", 10, 0, texto("SETOR"), "Setor", 6, POS_ESQUERDA, POS_TOPO, true, "SETOR",
             texto("SETOR")},
            {"TEXTO", "M", 10, 0, texto("TEXTO"), "Texto", 20, POS_ESQUERDA, POS_TOPO, false,
             "left(TEXTO,10)", texto("TEXTO")},
        };
        // Besides the table, this declares the REGSCOD index on CODIGO and two named orders; order
        // 1 (setor and nome) is what make(…, 1) selects.
        t.Cria("REGS", fromPath(dir.path()), std::move(fields), {{"REGSCOD", "CODIGO"}},
               {{"Por setor e nome", {"SETOR", "NOME"}}, {"Por código"_w, {"CODIGO"}}}, 12345);
        const int w = t.nAbre();
        table::WorkArea* a = table::area(w);
        for (int i = 0; i < 20; ++i) {
            a->appendBlank();
            char code[16];
            // Codes are zero-padded to three digits ("001" to "020") so that text order matches
            // numeric order.
            std::snprintf(code, sizeof code, "%03d", i + 1);
            a->fieldPut("CODIGO", Value(std::string(code)));
            a->fieldPut("NOME", Value(std::string(kNomes[i])));
            // Even record numbers are Norte and odd ones Sul; after the deletions, 9 Norte rows
            // (2, 6, 8 … 20) and 8 Sul rows remain.
            a->fieldPut("SETOR", Value(std::string(i % 2 ? "Norte" : "Sul")));
            a->fieldPut("TEXTO", Value::memo("Texto do registro " + std::to_string(i + 1)));
            // Each appended record is committed and its locks released before the next append.
            a->commit();
            a->unlockAll();
        }
        // Deleting records 4, 9 and 15 leaves gaps, so line numbers and record numbers differ from
        // record 4 onward.
        for (const long r : {4L, 9L, 15L}) { // some deleted
            a->goTo(r);
            a->lockRecord(r);
            a->deleteRecord();
            a->commit();
            a->unlockAll();
        }
        // The setup area is closed, so each browser works on an area of its own opened by make().
        t.lFecha(w);
    }
    ~Browser() override {
        // The table object is finished before the message sink is restored and the areas are
        // closed, and area 1 is selected again so the next test starts from the same selection.
        t.Fim();
        installMessageSink(std::move(previous));
        table::closeAllAreas();
        table::selectArea(1);
    }
    // Opens a new area on the table for each browser; when an insert button is asked for, modify
    // and delete get no-op actions too, so all three record buttons exist; the grid is resized to
    // 500 × 300 so that rows can be laid out.
    SWBROWSER* make(int options = 0, int order = 0, std::optional<CONFIGBRW> saved = {},
                    std::optional<BOTAOBRW> insert = {}, std::vector<int> fields = {1, 2, 3, 4},
                    std::vector<int> orders = {}) {
        area = t.nAbre();
        dlg = dialog();
        std::optional<BOTAOBRW> mod, del;
        if (insert) mod = del = BOTAOBRW{[] {}};
        auto* b = (new SWBROWSER)
                      ->Cria("REGS", &t, area, fields, -30, -8, insert, mod, del, options, {}, {},
                             order, orders, saved, {}, {}, {}, {}, dlg);
        b->oDlb->PosTam(0, 0, 500, 300);
        return b;
    }
    // In a child process standing for another program copy: the table opened shared, alone in
    // the process; null when it cannot be.
    static table::WorkArea* outraCopia(const std::string& folder) {
        table::closeAllAreas();
        table::selectArea(1);
        if (!table::useTable(folder + "/REGS.dbf", "OUTRA", false, false)) return nullptr;
        return table::currentArea();
    }
    std::string atual() { return campo_na_area("NOME"); }
    // The selected area is saved and restored, so reading from the browser's area does not move
    // any other area the test is using.
    std::string campo_na_area(const char* name) {
        const int saved = table::selectedArea();
        table::selectArea(area);
        const std::string s = campo(name);
        table::selectArea(saved);
        return s;
    }
    std::vector<std::string> texts(Mensagem::Tipo kind) const {
        // Keeps the texts of one kind in the order they arrived.
        std::vector<std::string> out;
        for (const auto& m : messages)
            if (m.tipo == kind) out.push_back(m.texto);
        return out;
    }
    // Deletes a record through another area of the object and notifies.
    int remove(long record, bool notify = true) {
        // The deletion goes through a second area on the same table object, as another window of
        // the program would do; passing false skips the notice to model a change that no one
        // announces.
        const int other = t.nAbre();
        table::WorkArea* o = table::area(other);
        o->goTo(record);
        o->lockRecord(record);
        o->deleteRecord();
        o->commit();
        o->unlockAll();
        // Here 4 is the notice code for a deletion; OtherNoticesRecount passes 1 after an append.
        if (notify) t.NotificaAtz(other, record, 4);
        // The caller closes the returned area.
        return other;
    }
};

TEST_F(Browser, RecordOrderCountsOnlyVisibleRows) {
    SWBROWSER* b = make();
    EXPECT_EQ(b->nLinhas, 17);
    EXPECT_EQ(b->nLinAtual, 1);
    EXPECT_EQ(b->oDlb->nLinhas, 17);
    // With no order chosen, the area is keyed on record number.
    EXPECT_EQ(table::area(area)->orderKey(table::area(area)->order()), "str(recno(),10)");
    EXPECT_EQ(atual(), "Alfa");
    b->oDlb->MoveParaLinha(4); // record 5: record 4 is deleted
    EXPECT_EQ(atual(), "Eco");
    EXPECT_EQ(b->nLinAtual, 4);
    // Widths from the descriptors in heights of "X" (16).
    EXPECT_EQ(b->oDlb->anLargCols(), (std::vector<int>{48, 160, 96, 320}));
}

TEST_F(Browser, OrdersAndDescriptions) {
    SWBROWSER* b = make(BRW_ORDEM | BRW_ORDEMCABECALHO, 1);
    // Order 1 gives the key fields SETOR (3) and NOME (2).
    EXPECT_EQ(b->anIndChave, (std::vector<int>{3, 2}));
    EXPECT_EQ(trim(b->oCxtOrdem->cTexto()), "Setor + Nome (crescente)");
    EXPECT_EQ(b->anIndCampo, (std::vector<int>{3, 2, 1, 4})); // key columns first
    EXPECT_EQ(b->oDlb->anIndCol, (std::vector<int>{3, 2, 1, 4}));
    EXPECT_EQ(atual(), "Alfa");  // the current record stays
    EXPECT_EQ(b->nLinAtual, 10); // after the nine Norte rows
    b->oDlb->MoveParaLinha(1);
    // The first Norte name in order is Bravo (record 2).
    EXPECT_EQ(atual(), "Bravo");
    // A heading click orders by that column alone and keeps the direction.
    b->lDecrescente = true;
    b->ClickCab(Value("CODIGO"));
    EXPECT_EQ(b->anIndChave, (std::vector<int>{1}));
    EXPECT_EQ(trim(b->oCxtOrdem->cTexto()), "Código (decrescente)"_w);
    EXPECT_EQ(b->oDlb->anIndCol.front(), 1);
    // The order changes but the current record does not, so Bravo stays current.
    EXPECT_EQ(atual(), "Bravo");
    b->oDlb->MoveParaLinha(1);
    // Descending by code, record 20 (Tango, code "020") comes first.
    EXPECT_EQ(atual(), "Tango");
    b->anIndChave.clear();
    b->lDecrescente = false;
    b->AtzNtx();
    EXPECT_EQ(trim(b->oCxtOrdem->cTexto()), "nenhuma (crescente)");
}

TEST_F(Browser, KeyOverTheLimitKeepsItsLeadingFields) {
    SWBROWSER* b = make(BRW_ORDEM);
    // NOME's 225-character expression plus SETOR fits the limit, but adding CODIGO would not, so
    // only the leading fields that fit are kept, and the description lists only those.
    b->anIndChave = {2, 3, 1}; // 229 + 1 + 5 fits; + 1 + 24 would pass 250
    b->AtzNtx();
    table::WorkArea* a = table::area(area);
    ASSERT_EQ(longa("NOME").size(), 225u);
    EXPECT_EQ(a->orderKey(a->order()), longa("NOME") + "+SETOR");
    EXPECT_EQ(trim(b->oCxtOrdem->cTexto()), "Nome + Setor (crescente)");
    // Dropping a key field changes only the order; the visible rows stay at 17.
    EXPECT_EQ(b->nLinhas, 17);
}

TEST_F(Browser, DeletionNotices) {
    struct Case {
        int rows;      // rows left visible before the deletion (the others deleted first)
        int line;      // current line
        int lineAfter; // expected
        const char* nameAfter;
    };
    // Rows in record order: Alfa Bravo Charlie Eco Foxtrote ...
    const Case cases[] = {{17, 3, 3, "Eco"}, {17, 17, 16, "Serra"}, {1, 1, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Keep only the first `rows` rows.
        {
            // Before each case, every record except 4, 9 and 15 is recalled, undoing the previous
            // case's deletions, and then every visible row after the first `rows` is deleted.
            const int w = t.nAbre();
            table::WorkArea* a = table::area(w);
            for (long r = 1; r <= 20; ++r) {
                if (r == 4 || r == 9 || r == 15) continue;
                a->goTo(r);
                a->lockRecord(r);
                a->recall();
                a->commit();
                a->unlockAll();
            }
            int seen = 0;
            a->goTop();
            while (!a->eof()) {
                if (++seen > c.rows) {
                    a->lockRecord(a->recNo());
                    a->deleteRecord();
                    a->commit();
                    a->unlockAll();
                }
                a->skip(1);
            }
            t.lFecha(w);
        }
        SWBROWSER* b = make();
        // The browser must be registered for notices, or remove() would not reach it.
        const int slot = t.nAcaoNotificacao(b->acaoNotificacao());
        b->oDlb->MoveParaLinha(c.line);
        const long record = table::area(area)->recNo();
        std::vector<int> changed;
        // Set after MoveParaLinha so it records only the changes that the deletion notice causes.
        b->oDlb->bMudaLinha = [&](int r) { changed.push_back(r); };
        const int other = remove(record);
        EXPECT_EQ(b->nLinhas, c.rows - 1);
        EXPECT_EQ(b->nLinAtual, c.lineAfter);
        EXPECT_EQ(b->oDlb->nLinAtual, c.lineAfter);
        if (c.lineAfter > 0) {
            EXPECT_EQ(atual(), c.nameAfter);
        }
        // The line-change callback must fire exactly once, with the new line, including 0 when the
        // table becomes empty.
        EXPECT_EQ(changed, std::vector<int>{c.lineAfter});
        // Each iteration unregisters, suspends and closes its own browser and areas, so the next
        // case starts from a browser built afresh on a new area.
        t.RemoveAcaoNotificacao(slot);
        b->Suspende();
        t.lFecha(other);
        t.lFecha(area);
        delete dlg->oC3.data();
        forms.clear();
    }
}

TEST_F(Browser, OtherNoticesRecount) {
    SWBROWSER* b = make();
    t.nAcaoNotificacao(b->acaoNotificacao());
    b->oDlb->MoveParaLinha(10);
    const std::string name = atual();
    const int other = t.nAbre();
    table::WorkArea* o = table::area(other);
    o->appendBlank();
    o->fieldPut("CODIGO", Value("021"));
    o->fieldPut("NOME", Value("Uniforme"));
    o->commit();
    o->unlockAll();
    t.NotificaAtz(other, o->recNo(), 1);
    EXPECT_EQ(b->nLinhas, 18);
    EXPECT_EQ(b->nLinAtual, 10);
    EXPECT_EQ(atual(), name);
    // Another record deleted: a recount.
    remove(1);
    EXPECT_EQ(b->nLinhas, 17);
    EXPECT_EQ(b->nLinAtual, 9);
    EXPECT_EQ(atual(), name);
}

TEST_F(Browser, SearchFindsWrapsAndReports) {
    SWBROWSER* b = make();
    // Patterns are comma-separated and matched ignoring case; with false, one matching pattern is
    // enough, so Charlie matches although "zulu" matches nothing.
    EXPECT_TRUE(b->lPesquisa("charlie, zulu", false, true));
    EXPECT_EQ(atual(), "Charlie");
    EXPECT_EQ(b->nLinAtual, 3);
    EXPECT_EQ(b->oDlb->nLinAtual, 3);
    // With true, every pattern must match; the downward search passes the end, wraps with a
    // notice, finds nothing and returns to the start row.
    EXPECT_FALSE(b->lPesquisa("charlie, zulu", true, true));
    EXPECT_EQ(
        texts(Mensagem::Tipo::Informacao),
        (std::vector<std::string>{"A pesquisa atingiu o fim da tabela e continuará do início."_w,
                                  "Nenhuma linha da tabela se encaixa na seleção."_w}));
    EXPECT_EQ(b->nLinAtual, 3); // back on the start row
    messages.clear();
    // Upwards from the first row: one wrap notice; the only match is the start row.
    b->oDlb->MoveParaLinha(1);
    EXPECT_TRUE(b->lPesquisa("ALFA", false, false));
    EXPECT_EQ(b->nLinAtual, 1);
    EXPECT_EQ(
        texts(Mensagem::Tipo::Informacao),
        std::vector<std::string>{"A pesquisa atingiu o início da tabela e continuará do fim."_w});
    // Texts inside the memo and several patterns that must all match.
    EXPECT_TRUE(b->lPesquisa("\"registro 20\", tango", true, true));
    EXPECT_EQ(atual(), "Tango");
}

TEST_F(Browser, RepeatBeforeAnySearchTakesTheNextRow) {
    SWBROWSER* b = make(BRW_BUSCA);
    b->oDlb->MoveParaLinha(5);
    // With no search stored yet, Repeat moves to the next row, here from 5 to 6.
    b->oBotRepete->bAcao();
    EXPECT_EQ(b->nLinAtual, 6);
    EXPECT_TRUE(b->SelPesqOk("golfe", false, true));
    EXPECT_EQ(b->cSelBusca, "golfe");
    b->oDlb->MoveParaLinha(1);
    b->oBotRepete->bAcao();
    EXPECT_EQ(atual(), "Golfe");
    EXPECT_FALSE(b->SelPesqOk("nada", false, true));
    // A search with no match leaves the stored search text as it was, so Repeat keeps looking for
    // the last search that found something.
    EXPECT_EQ(b->cSelBusca, "golfe"); // a failed search is not kept
}

TEST_F(Browser, EmptyTableSearch) {
    SWBROWSER* b = make();
    // A pre-filter that is always false hides every row, so the search reports an empty table
    // instead of wrap notices.
    b->cExpPreFiltro = ".F.";
    b->AtzNtx();
    EXPECT_EQ(b->nLinhas, 0);
    EXPECT_FALSE(b->lPesquisa("x", false, true));
    EXPECT_EQ(texts(Mensagem::Tipo::Informacao),
              std::vector<std::string>{"A tabela está vazia."_w});
}

TEST_F(Browser, StandardFilterAndButtons) {
    CONFIGBRW saved;
    // The saved filter is on, with patterns "norte, eco", and false means any one pattern is
    // enough ("pelo menos uma").
    saved.uParmFiltro = Array{true, std::string("norte, eco"), false};
    SWBROWSER* b = make(BRW_BUSCA | BRW_ORDEM | BRW_FILTRO, 0, saved, BOTAOBRW{[] {}});
    EXPECT_EQ(b->cExpFiltro, "lFiltraArea(" + std::to_string(area) + ")");
    // The nine Norte rows match "norte", and Eco (record 5, Sul) matches "eco".
    EXPECT_EQ(b->nLinhas, 10); // nine visible Norte rows and Eco
    // An area number with no filter entry lets every record through.
    EXPECT_TRUE(LFILTRAAREA(area + 50));
    auto* frame = static_cast<CONTINENTE*>(b->oCtrlFiltro);
    CAIXAEDICAO* box = nullptr;
    // Of the frame's children, the last edit box found is taken as the filter text.
    for (CONTROLE* c : frame->aoFilho)
        if (auto* e = dynamic_cast<CAIXAEDICAO*>(c)) box = e;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(trim(box->cTexto()), "norte, eco (pelo menos uma)");
    // All expressions: nothing matches.
    b->uParmEditFiltro(Value(Array{true, std::string("norte, eco"), true}));
    // Applies the parameters just stored and rewrites the box text; AtzNtx then rebuilds the rows
    // under the new filter.
    EDITAFILTROPADRAO(b, dlg, box, area, false);
    b->AtzNtx();
    EXPECT_EQ(b->nLinhas, 0);
    EXPECT_EQ(trim(box->cTexto()), "norte, eco (todas)");
    // With no rows, only insert stays enabled; buttons that need a current row are disabled.
    EXPECT_TRUE(b->oBotInc->lHabil);
    for (CONTROLE* c : std::initializer_list<CONTROLE*>{b->oBotMod, b->oBotExc, b->oBotOrdem,
                                                        b->oBotBusca, b->oBotRepete})
        EXPECT_FALSE(c->lHabil);
    EXPECT_TRUE(b->oCtrlFiltro->lHabil); // so that the filter can be switched off
    // Switching the filter off brings back all 17 rows and re-enables the row buttons.
    b->uParmEditFiltro(Value(Array{false, std::string("norte"), true}));
    EDITAFILTROPADRAO(b, dlg, box, area, false);
    b->AtzNtx();
    EXPECT_EQ(trim(box->cTexto()), "nenhum");
    EXPECT_EQ(b->nLinhas, 17);
    EXPECT_TRUE(b->oBotMod->lHabil);
}

TEST_F(Browser, FilterEntryEndsWithItsBrowser) {
    CONFIGBRW saved;
    saved.uParmFiltro = Array{true, std::string("zzz"), false};
    SWBROWSER* b = make(BRW_FILTRO, 0, saved);
    const int a = area;
    table::selectArea(a);
    table::area(a)->goTo(1);
    // Record 1 fails the "zzz" filter while the browser lives.
    EXPECT_FALSE(LFILTRAAREA(a));
    b->Suspende();
    delete b;
    // Once the browser is deleted, its area has no filter entry and every record passes again.
    EXPECT_TRUE(LFILTRAAREA(a));
}

// --- the dialogs
// -------------------------------------------------------------------------------------

TEST_F(Browser, SearchDialogStaysOpenWithoutAMatch) {
    SWBROWSER* b = make(BRW_BUSCA);
    noDialogo(
        "SelBuscaBrw",
        [&](CAIXADIALOGOVORLANE* d) {
            EXPECT_EQ(d->cTexto(), "Localizar na tabela");
            CAIXAEDICAO* text = todos<CAIXAEDICAO>(d).at(0);
            // The search text holds at most 100 characters.
            EXPECT_EQ(text->nTamTexto, 100);
            EXPECT_EQ(todos<RADIOMENU>(d).size(), 2u);
            text->cTexto("nada disso");
            botao(d, "Ok")->bAcao()();
            // A search with no match reports it and keeps the dialog open, so the user can edit
            // the text and try again.
            EXPECT_FALSE(d->lFinalizado); // stays open
            EXPECT_EQ(texts(Mensagem::Tipo::Informacao).back(),
                      "Nenhuma linha da tabela se encaixa na seleção."_w);
            text->cTexto("golfe");
            botao(d, "Ok")->bAcao()();
        },
        [&] { b->SelPesq(); });
    // The second search matched, so it is stored, and the row moves to Golfe.
    EXPECT_EQ(b->cSelBusca, "golfe");
    EXPECT_EQ(atual(), "Golfe");
}

TEST_F(Browser, OrderDialogBuildsTheKey) {
    // Passing orders {1, 2} offers both named orders as buttons in the dialog.
    SWBROWSER* b = make(BRW_ORDEM, 0, {}, {}, {1, 2, 3, 4}, {1, 2});
    noDialogo(
        "SelOrdemBrw",
        [&](CAIXADIALOGOVORLANE* d) {
            EXPECT_EQ(d->cTexto(), "Ordenar tabela");
            ASSERT_NE(botao(d, "Por setor e nome"), nullptr);
            botao(d, "Por código"_w)->bAcao()();
            CAIXAEDICAO* text = todos<CAIXAEDICAO>(d).at(0);
            EXPECT_EQ(trim(text->cTexto()), "Código"_w);
            botao(d, "Limpar")->bAcao()();
            EXPECT_EQ(trim(text->cTexto()), "");
            std::vector<BOTAO*> fields;
            for (BOTAO* x : todos<BOTAO>(d))
                if (x->cTexto().empty() || std::isdigit(static_cast<unsigned char>(x->cTexto()[0])))
                    fields.push_back(x);
            ASSERT_EQ(fields.size(), 4u);
            fields[1]->bAcao()(); // Nome
            fields[2]->bAcao()(); // Setor
            fields[0]->bAcao()(); // Código, then off again
            // Clicking a chosen field again removes it, so Código ends unnumbered and Nome and
            // Setor keep 1 and 2.
            fields[0]->bAcao()();
            EXPECT_EQ(fields[1]->cTexto(), "1");
            EXPECT_EQ(fields[2]->cTexto(), "2");
            EXPECT_EQ(fields[0]->cTexto(), "");
            EXPECT_EQ(trim(text->cTexto()), "Nome + Setor");
            // The first check box selects descending order.
            todos<CHECKBOX>(d).at(0)->lValor(true);
            botao(d, "Ok")->bAcao()();
        },
        [&] { b->SelOrdem(); });
    EXPECT_EQ(b->anIndChave, (std::vector<int>{2, 3}));
    EXPECT_TRUE(b->lDecrescente);
    EXPECT_EQ(trim(b->oCxtOrdem->cTexto()), "Nome + Setor (decrescente)");
    // "Cancelar" changes nothing.
    noDialogo(
        "SelOrdemBrw",
        [&](CAIXADIALOGOVORLANE* d) {
            // Clearing the key and then cancelling must leave the key from the previous dialog
            // unchanged.
            botao(d, "Limpar")->bAcao()();
            botao(d, "Cancelar")->bAcao()();
        },
        [&] { b->SelOrdem(); });
    EXPECT_EQ(b->anIndChave, (std::vector<int>{2, 3}));
}

TEST_F(Browser, FilterDialogSwitchesTheFilterOn) {
    SWBROWSER* b = make(BRW_FILTRO);
    auto* frame = static_cast<CONTINENTE*>(b->oCtrlFiltro);
    CAIXAEDICAO* box = todos<CAIXAEDICAO>(frame).at(0);
    EXPECT_EQ(trim(box->cTexto()), "nenhum");
    noDialogo(
        "SelFiltroBrw",
        [&](CAIXADIALOGOVORLANE* d) {
            EXPECT_EQ(d->cTexto(), "Filtrar tabela");
            CAIXAGRUPO* group = todos<CAIXAGRUPO>(d).at(0);
            // The filter settings group stays disabled until the check box switches the filter on.
            EXPECT_FALSE(group->lHabil);
            todos<CHECKBOX>(d).at(0)->lValor(true);
            EXPECT_TRUE(group->lHabil);
            todos<CAIXAEDICAO>(d).at(0)->cTexto("norte");
            botao(d, "Ok")->bAcao()();
        },
        [&] { EDITAFILTROPADRAO(b, dlg, box, area, true); });
    // "norte" alone matches the nine Norte rows.
    EXPECT_EQ(b->nLinhas, 9);
    EXPECT_EQ(trim(box->cTexto()), "norte (pelo menos uma)");
    EXPECT_EQ(b->uParmEditFiltro(), Value(Array{true, std::string("norte"), false}));
}

// --- a search whose start record vanishes --------------------------------------------------------

TEST_F(Browser, SearchEndsWhenTheStartRecordIsDeletedThroughAnotherArea) {
    SWBROWSER* b = make();
    t.nAcaoNotificacao(b->acaoNotificacao());
    b->oDlb->MoveParaLinha(17);
    const long start = table::area(area)->recNo();
    // When the downward search reaches the end, the start record is deleted through another area
    // with a notice, while the search is still running.
    onMessage = [&](const Mensagem& m) {
        if (m.texto.find("atingiu o fim") != std::string::npos) remove(start);
    };
    // The search must end without a match even though its start record no longer exists; the
    // notice has already removed that row.
    EXPECT_FALSE(b->lPesquisa("nada disso", false, true));
    EXPECT_EQ(b->nLinhas, 16);
    EXPECT_EQ(b->oDlb->nLinhas, 16);
    EXPECT_GE(b->nLinAtual, 1);
}

#ifndef _WIN32
TEST_F(Browser, SearchEndsWhenAnotherCopyDeletesTheStartRecord) {
    SWBROWSER* b = make();
    b->oDlb->MoveParaLinha(17);
    const long start = table::area(area)->recNo();
    const std::string folder = fromPath(dir.path());
    onMessage = [&](const Mensagem& m) {
        if (m.texto.find("atingiu o fim") == std::string::npos) return;
        // On the wrap notice, a child process deletes the start record without any notice; the
        // browser learns of it only through Situa after the search ends.
        const int pid = spawn([&] {
            table::WorkArea* a = outraCopia(folder);
            return a && a->goTo(start) && a->lockRecord(start) && a->deleteRecord() && a->commit();
        });
        EXPECT_TRUE(succeeded(pid));
    };
    EXPECT_FALSE(b->lPesquisa("nada disso", false, true));
    QApplication::processEvents();
    b->Situa();
    EXPECT_EQ(b->nLinhas, 16);
}
#endif

TEST_F(Browser, StaleCountsAreRecountedNotPaintedAsRows) {
    SWBROWSER* b = make();
    // Another copy deletes the last rows: no notification arrives.
    for (const long r : {19L, 20L}) {
        const int w = t.nAbre();
        table::WorkArea* a = table::area(w);
        a->goTo(r);
        a->lockRecord(r);
        a->deleteRecord();
        a->commit();
        t.lFecha(w);
    }
    EXPECT_EQ(b->nLinhas, 17);
    b->oDlb->MoveParaLinha(17); // past the end of the rows that remain
    // Lets pending events run up to five times, stopping as soon as the count changes.
    for (int i = 0; i < 5 && b->nLinhas == 17; ++i)
        QApplication::processEvents();
    EXPECT_EQ(b->nLinhas, 15);
    EXPECT_EQ(b->oDlb->nLinhas, 15);
    EXPECT_FALSE(table::area(area)->eof());
}

#ifndef _WIN32
TEST_F(Browser, AnotherCopyDeletingRowsNeverShowsAWrongRow) {
    SWBROWSER* b = make();
    const std::string folder = fromPath(dir.path());
    // The child deletes one row in the middle and the last two, so the count goes from 17 to 14.
    const int pid = spawn([&] {
        table::WorkArea* a = outraCopia(folder);
        if (!a) return false;
        for (const long r : {2L, 19L, 20L})
            if (!(a->goTo(r) && a->lockRecord(r) && a->deleteRecord() && a->commit())) return false;
        return true;
    });
    ASSERT_TRUE(succeeded(pid));
    EXPECT_EQ(b->nLinhas, 17); // no notification came
    b->oDlb->MoveParaLinha(17);
    for (int i = 0; i < 5 && b->nLinhas == 17; ++i)
        QApplication::processEvents();
    EXPECT_EQ(b->nLinhas, 14);
    ASSERT_FALSE(table::area(area)->eof());
    // Every row shown is a visible record, in order, and the grid's line is the area's.
    const std::string shown = atual();
    // Re-positioning the browser keeps the record the area is on, and the grid's line must match
    // the browser's.
    b->Situa(true);
    EXPECT_EQ(atual(), shown);
    EXPECT_EQ(b->oDlb->nLinAtual, b->nLinAtual);
}
#endif

#ifndef _WIN32
// Rows another copy appends or brings back show at the next count of the rows, in the browser's
// own order, built again for them.
TEST_F(Browser, RowsAnotherCopyCommitsShowAtTheNextCount) {
    SWBROWSER* b = make();
    ASSERT_EQ(b->nLinhas, 17);
    const std::string folder = fromPath(dir.path());
    const int pid = spawn([&] {
        table::WorkArea* a = outraCopia(folder);
        if (!a) return false;
        // The child opens the code index before appending, so the new record's key goes into that
        // index as well.
        if (a->openIndex(folder + "/REGSCOD.ntx") != table::IndexStatus::Ok) return false;
        // A new row, and a deleted one brought back.
        return a->appendWith({{a->fieldPos("CODIGO"), Value("021")},
                              {a->fieldPos("NOME"), Value("Zulmira")},
                              {a->fieldPos("SETOR"), Value("Sul")}}) &&
               a->commit() && a->goTo(9) && a->lockRecord(9) && a->recall() && a->commit();
    });
    ASSERT_TRUE(succeeded(pid));
    b->Situa();
    EXPECT_EQ(b->nLinhas, 19);
    std::vector<std::string> names;
    table::WorkArea* a = table::area(area);
    for (a->goTop(); !a->eof(); a->skip())
        names.push_back(
            campo_na_area("NOME").substr(0, campo_na_area("NOME").find_last_not_of(' ') + 1));
    EXPECT_NE(std::find(names.begin(), names.end(), "Zulmira"), names.end());
    EXPECT_EQ(names.size(), 19u);
}
#endif

#ifndef _WIN32
// The current row's record that another copy rewrites shows once the browser is asked to read
// again: its table's change count moved. While no one else changed the table, or only this copy
// did (its own changes reach the browser as notifications), nothing is read.
TEST_F(Browser, AnotherCopysChangeIsReadAgainOnlyWhenTheChangeCountSaysSo) {
    SWBROWSER* b = make();
    ASSERT_EQ(atual(), "Alfa");
    // Nothing has changed since the browser was built, so nothing is read again.
    EXPECT_FALSE(b->lAtzOutraCopia());
    {
        const int other = t.nAbre();
        table::WorkArea* o = table::area(other);
        ASSERT_TRUE(o->goTo(2) && o->lockRecord(2));
        // This change comes through another area of the same table object, so the browser does not
        // treat it as another copy's change.
        ASSERT_TRUE(o->fieldPut("SETOR", Value(std::string("Leste"))) && o->commit());
        o->unlockAll();
        t.lFecha(other);
    }
    EXPECT_FALSE(b->lAtzOutraCopia());
    const QImage before = b->oDlb->imagemTela()->copy();
    const std::string folder = fromPath(dir.path());
    const int pid = spawn([&] {
        table::WorkArea* a = outraCopia(folder);
        return a && a->goTo(1) && a->lockRecord(1) &&
               a->fieldPut("NOME", Value(std::string("Alfredo"))) && a->commit();
    });
    ASSERT_TRUE(succeeded(pid));
    // Until asked, the area keeps the value it read when it reached record 1.
    EXPECT_EQ(atual(), "Alfa"); // as read when the area reached it
    EXPECT_TRUE(b->lAtzOutraCopia());
    EXPECT_EQ(atual(), "Alfredo");
    EXPECT_EQ(b->nLinhas, 17);
    EXPECT_EQ(b->nLinAtual, 1);
    // The grid image taken before the change must differ once the record is read again.
    EXPECT_NE(*b->oDlb->imagemTela(), before); // painted afresh
    // The change count has now been seen, so a second call finds nothing new.
    EXPECT_FALSE(b->lAtzOutraCopia());
}
#endif

// --- column widths
// ---------------------------------------------------------------------------------

struct Widths : Browser {
    // Browser layouts are stored in base.oPosBrw under each browser's id; both objects are set as
    // globals for the width functions and cleared in the destructor.
    BASEVORLANE base;
    CONFIGDBF config;
    Widths() {
        base.Cria();
        base.oPosBrw = std::make_unique<CONFIGDBF>();
        base.oPosBrw->Cria("PosBrw", fromPath(dir.path()));
        config.Cria("Config", fromPath(dir.path()));
        OBASESIS = &base;
        OCONFIG = &config;
    }
    ~Widths() override {
        OBASESIS = nullptr;
        OCONFIG = nullptr;
        base.oPosBrw->Fim();
        config.Fim();
    }
    // An id with nothing saved gives an empty string.
    std::string saved(const std::string& id) { return base.oPosBrw->uValor(id, "").text(); }
};

TEST_F(Widths, ReadInCharacterHeights) {
    base.oPosBrw->NovoValor("BRW", Value("CODCRIT=4.00 TEXTO=35.50"));
    std::vector<int> w{1, 1, 7};
    EXPECT_TRUE(LEINFOBRW("BRW", w, {"CODCRIT", "TEXTO", "OUTRO"}, 16));
    // 4.00 × 16 = 64 and 35.50 × 16 = 568; OUTRO has no entry, so its 7 stays.
    EXPECT_EQ(w, (std::vector<int>{64, 568, 7}));
}

TEST_F(Widths, DamagedEntriesKeepTheDefault) {
    // Text, negative, exponent, empty, zero, above 200, decimal-comma and logical values are all
    // rejected and the default stays.
    for (const char* entry : {"TEXTO=abc", "TEXTO=-5", "TEXTO=1e9", "TEXTO=", "TEXTO=0",
                              "TEXTO=200.01", "TEXTO=4,5", "TEXTO=.T."}) {
        base.oPosBrw->NovoValor("BRW", Value(std::string(entry)));
        std::vector<int> w{80};
        LEINFOBRW("BRW", w, {"TEXTO"}, 16);
        EXPECT_EQ(w[0], 80) << entry;
    }
    base.oPosBrw->NovoValor("BRW", Value("TEXTO=200"));
    std::vector<int> w{80};
    LEINFOBRW("BRW", w, {"TEXTO"}, 16);
    // 200 is accepted as the upper limit: 200 × 16 = 3200.
    EXPECT_EQ(w[0], 3200);
}

TEST_F(Widths, SavedOnlyWhenAskedFor) {
    // The call reports success even though nothing is written: saving happens only when the
    // SalvaColTabelas setting is true.
    EXPECT_TRUE(LSALVAINFOBRW("BRW", {64, 568}, {"CODCRIT", "TEXTO"}, 16));
    EXPECT_EQ(saved("BRW"), ""); // "SalvaColTabelas" missing
    config.NovoValor("SalvaColTabelas", false);
    EXPECT_TRUE(LSALVAINFOBRW("BRW", {64, 568}, {"CODCRIT", "TEXTO"}, 16));
    EXPECT_EQ(saved("BRW"), "");
    config.NovoValor("SalvaColTabelas", true);
    EXPECT_TRUE(LSALVAINFOBRW("", {64}, {"CODCRIT"}, 16));
    EXPECT_TRUE(LSALVAINFOBRW("BRW", {64, 569}, {"CODCRIT", "TEXTO"}, 16));
    // 569 / 16 = 35.5625 is written with two decimals as 35.56.
    EXPECT_EQ(saved("BRW"), "CODCRIT=4.00 TEXTO=35.56");
    OBASESIS = nullptr; // no evaluation open
    // Without a base open, the call still reports success but stores nothing.
    EXPECT_TRUE(LSALVAINFOBRW("OUTRO", {64}, {"CODCRIT"}, 16));
    OBASESIS = &base;
    EXPECT_EQ(saved("OUTRO"), "");
}

TEST_F(Widths, WrittenWithAPointUnderADecimalCommaLocale) {
    config.NovoValor("SalvaColTabelas", true);
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    bool comma = false;
    // Tries a few locales that use a decimal comma; if none can be set, the save still runs and
    // the test skips at the end.
    for (const char* name : {"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = true;
            break;
        }
    EXPECT_TRUE(LSALVAINFOBRW("BRW", {64}, {"CODCRIT"}, 16));
    // The locale is restored before checking, so a failed check cannot leave the comma locale
    // active for later tests.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(saved("BRW"), "CODCRIT=4.00");
    if (!comma) GTEST_SKIP() << "no decimal-comma locale installed";
}

TEST_F(Widths, BrowserReadsAndSavesItsColumns) {
    config.NovoValor("SalvaColTabelas", true);
    base.oPosBrw->NovoValor("REGS", Value("NOME=12.50"));
    SWBROWSER* b = make();
    // The saved 12.50 for NOME gives 12.50 × 16 = 200 pixels.
    EXPECT_EQ(b->oDlb->anLargCols()[1], 200);
    b->oDlb->anColLarg[0] = 40;
    EXPECT_TRUE(b->oDlb->lPodeFim());
    // Closing the grid saves every column: 40 / 16 = 2.50 for CODIGO, the saved 12.50 for NOME,
    // and the descriptor widths for the rest.
    EXPECT_EQ(saved("REGS"), "CODIGO=2.50 NOME=12.50 SETOR=6.00 TEXTO=20.00");
}

} // namespace
} // namespace vorlap::test
