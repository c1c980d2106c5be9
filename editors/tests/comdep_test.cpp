// The depuration editor, the copy into the team's report and the team-report editor, driven
// offscreen over real comment tables of two examiners: the openers, the buttons per type, the
// situation buttons, the batch and single copy (counts, messages, codes kept, voided mark
// lost, held targets, skipped comments), the copy read back from disk, two program copies
// copying at once, and a copy killed halfway.

#include "data/base/termos.h"
#include "data/comentarios/comdepdbf.h"
#include "data/comentarios/comradbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/examinadores/sispon.h"
#include "data/textos/concritdbf.h"
#include "editors/comdep.h"
#include "editors/comdepcopia.h"
#include "editors/comra.h"
#include "editors/conclusoes.h"
#include "editors/regcomdep.h"
#include "editors/regcomra.h"
#include "editors/regcrit.h"
#include "linhas_fixture.h"
#include "platform/table/durable.h"
#include "scoring/entradasform.h"
#include "scoring/percentuais.h"
#include "testsupport/data/xbasefixture.h"
#include "testsupport/faults.h"
#include "testsupport/testsupport.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"

#include <QApplication>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace vorlap;
using namespace vorlap::test;

namespace {

// Drives the depuration editor, the copy of picked depurated comments into the team's report and
// the team-report editor offscreen, over comment tables written for two examiners, `kEx` and
// `kOutro`, the second examiner. The `Depuracao` fixture fixes the system parameters, lets a test
// choose the released activities through `liberadas`, and records the forms asked for and the
// beeps of a single copy. Its helpers write each examiner's comments (`novo`, `enche`), pick them
// (`marca`) and read the team report back by copy reference (`copias`). Tests that need a second
// program copy run it in a child process and pace it with marker files.
constexpr int kOutro = 7;

class Depuracao : public LinhasTest {
protected:
    // Each test starts from these parameters; a test that calls `OPARMSIS->Cria` later replaces
    // them.
    void SetUp() override {
        LinhasTest::SetUp();
        OPARMSIS->cNomeEX = "Examinador";
        OPARMSIS->cIniREX = "REX";
        OPARMSIS->cIniRA = "RA";
        OPARMSIS->lDepuraREX = true;
        OPARMSIS->lTopCoringa = true;
        // Activities taken as released, read by `f.liberada`. Per the tests below, 2540 shows
        // "Intro. Geral" in the depuration editor and 2250 makes the team editor's score button
        // run activity 2250.
        liberadas = {2540, 2250, 2500, 2520, 2510, 2530};
        EntradasFormularios f;
        f.indisponivel = [] { funcaoIndisponivel(0); };
        f.liberada = [this](int a) { return liberadas.count(a) > 0; };
        // FORM6 and FORM9 are not opened; each call is recorded as one string in `forms`, with "-"
        // for an absent argument, so a Form 9 asked for on item 1.1 with no examiner reads "FORM9
        // 1.1 -".
        f.outros["FORM6"] = [this](const std::optional<std::string>& items, std::optional<int> ex) {
            forms.push_back("FORM6 " + items.value_or("-") + " " +
                            (ex ? std::to_string(*ex) : "-"));
        };
        f.outros["FORM9"] = [this](const std::optional<std::string>& items, std::optional<int> ex) {
            forms.push_back("FORM9 " + items.value_or("-") + " " +
                            (ex ? std::to_string(*ex) : "-"));
        };
        installFormEntries(std::move(f));
        // Beep codes of a single copy land in `bips`; the single-copy test expects exactly one
        // code, 64.
        instalaBipCopiaRA([this](int k) { bips.push_back(k); });
    }
    // Windows are closed first, while the hooks they may call are still installed; each hook is
    // then reset to an empty function and pending Qt events are processed before the base fixture
    // tears down.
    void TearDown() override {
        fecha();
        instalaBipCopiaRA({});
        instalaPassoCopiaRA({});
        installFormEntries({});
        QApplication::processEvents();
        LinhasTest::TearDown();
    }
    // Ends the depuration editor, the team-report editor and the conclusions window, whichever are
    // open. Every comment row is first marked as not modifiable, then the window is asked to end;
    // pending events are processed at the end so the window getters see the close.
    void fecha() {
        if (JANELAEDICAOCOMDEP* w = janelaEdicaoComDep()) {
            for (TABFORMREGISTRO* r : w->oTabForm->aoReg)
                if (auto* c = dynamic_cast<TABFORMREGCOMENTARIO*>(r)) c->lPodeModif = false;
            w->dialogo()->lFim();
        }
        if (JANELAEDICAOCOMRA* w = janelaEdicaoComRa()) {
            for (TABFORMREGISTRO* r : w->oTabForm->aoReg)
                if (auto* c = dynamic_cast<TABFORMREGCOMENTARIO*>(r)) c->lPodeModif = false;
            w->dialogo()->lFim();
        }
        if (JANELA* j = janelaConCrit()) j->lFim();
        QApplication::processEvents();
    }
    // One program copy copying the picked comments of the folder into the team's report, once
    // the file `go` exists (none given: at once); `passo`, when given, sees each comment copied.
    bool copiaNaPasta(const std::string& pasta, const std::filesystem::path& go,
                      const std::function<void(int)>& passo = {}) {
        // The copy gets its own base on the folder, installed as `OBASESIS` only for this run and
        // put back afterwards.
        Copia c(pasta, kEx);
        BASEVORLANE* antes = OBASESIS;
        OBASESIS = &c.base;
        // Answers 2 to the confirmation that offers to initialise ("inicializar") the team's
        // results situation, and 1 to every other message, so the batch runs without that offer
        // being taken.
        installMessageSink([](const Mensagem& m) {
            return m.tipo == Mensagem::Tipo::Confirmacao &&
                           m.texto.find("inicializar"_w) != std::string::npos
                       ? 2
                       : 1;
        });
        instalaPassoCopiaRA(passo);
        // Waiting for the `go` file lets two child copies start the copy together rather than one
        // after the other.
        if (!go.empty()) waitForFile(go);
        const bool ok = LCOMDEPCOPIA();
        fecha();
        instalaPassoCopiaRA({});
        OBASESIS = antes;
        return ok;
    }
    // An individual comment of the examiner (another examiner's through his own tables).
    long novo(const std::string& topic, int sign, const std::string& text, int ex = kEx) {
        // Every comment is written on item 1.1.
        COMENTARIO c = com("1.1", topic, sign, text);
        if (ex == kEx) return novoRex(c);
        // Another examiner's comment goes through a second base on the same folder, with `NEXSIS`
        // set to that examiner only around the write and put back to `kEx` after it; the record
        // number is returned, and stays 0 when nothing fills it.
        Copia other(folder(), ex);
        const int a = other.base.oComRex->nAbre();
        std::string code;
        long rec = 0;
        int field = -1;
        bool written = false;
        NEXSIS = ex;
        other.base.oComRex->lValidaGrava(code, c, a, rec, field, true, true, written);
        NEXSIS = kEx;
        other.base.oComRex->lFecha(a);
        return rec;
    }
    // Writes a depurated record's fields as stored.
    void grava(long record, const std::function<void(table::WorkArea&)>& f,
               SHAREDDBF* t = nullptr) {
        // With no table given, the depurated table is written. Order 1 is used; if the move, lock
        // or commit fails the ASSERT ends this helper and the test fails.
        SHAREDDBF& tab = t ? *t : static_cast<SHAREDDBF&>(dep());
        dados::AreaPropria a(tab, 1);
        ASSERT_TRUE(a.ok());
        ASSERT_TRUE(a->goTo(record));
        ASSERT_TRUE(a->lockRecord(record));
        f(*a);
        ASSERT_TRUE(a->commit());
        a->unlockRecord(record);
    }
    // Sets or clears SELRA, the "Sel. RA" pick that the batch copies by.
    void marca(long record, bool on = true) {
        grava(record, [on](table::WorkArea& a) { a.fieldPut("SELRA", Value(on)); });
    }
    // Counts the records not marked deleted, walking the table in natural order (order 0).
    long conta(SHAREDDBF& t) {
        dados::AreaPropria a(t, 0);
        long n = 0;
        for (a->goTop(); !a->eof(); a->skip())
            if (!a->deleted()) ++n;
        return n;
    }
    // The team-report records: copy reference -> {code, group, text, voided}.
    struct Copiado {
        // `sinal` is read from PFOM, `nulo` from IGNRA; the group is trimmed and the text
        // deciphered before being stored here.
        std::string codra, grupo, texto;
        bool nulo;
        int sinal;
    };
    // Keyed by NUMCODREX, the 8-character copy reference (5-digit examiner number plus the
    // 3-character CODREX). Two records with one reference collapse into one entry, so
    // `copias().size()` below `conta(ra())` would reveal a duplicate.
    std::map<std::string, Copiado> copias() {
        std::map<std::string, Copiado> out;
        dados::AreaPropria a(ra(), 0);
        for (a->goTop(); !a->eof(); a->skip()) {
            if (a->deleted()) continue;
            out[dados::cCampo(*a, "NUMCODREX")] = {
                dados::cCampo(*a, "CODRA"), dados::semBrancos(dados::cCampo(*a, "CODGRUPORA")),
                dados::cCampoDecripto(*a, "TEXTO"), a->fieldGet("IGNRA").logical(),
                static_cast<int>(dados::nCampo(*a, "PFOM"))};
        }
        return out;
    }
    // Three comments of examiner 12 and one of examiner 7, imported and all picked.
    void preparaQuatro() {
        // Two comments on topic -1 and one on topic -2; only the fourth is written for `kOutro`.
        novo("-1", 2, "Valores definidos e divulgados.");
        novo("-1", 3, "Riscos não são avaliados."_w);
        novo("-2", 3, "Metas sem acompanhamento.");
        novo("-1", 3, "Outro examinador comenta aqui.", kOutro);
        // The import brings the four comments into the depurated table; the loop assumes they land
        // as records 1 to 4.
        dep().ImportaREX();
        for (long r = 1; r <= 4; ++r)
            marca(r);
        // Clears what the writes said, so each test checks only its own messages.
        messages_.clear();
    }
    // The copy reference of the other examiner's comment.
    std::string refOutro() {
        // Builds the reference the same way the copy's NUMCODREX is built: `kOutro` as 5 digits
        // followed by that record's CODREX. Empty when no comment of `kOutro` is in the table.
        dados::AreaPropria a(dep(), 0);
        for (a->goTop(); !a->eof(); a->skip())
            if (dados::nCampo(*a, "NUMEX") == kOutro)
                return dados::cStrN(kOutro, 5) + dados::cCampo(*a, "CODREX");
        return {};
    }
    // n picked depurated comments of the examiner, written straight into the table.
    void enche(int n) {
        // Writes past `ImportaREX`, one new record per comment, each picked, with sign 3 and an
        // enciphered text.
        const int area = dep().nAbre();
        table::WorkArea* a = table::area(area);
        ASSERT_NE(a, nullptr);
        for (int i = 0; i < n; ++i) {
            const long r = dep().nNovoRegistro(area);
            ASSERT_GT(r, 0);
            a->fieldPut("NUMCAND", Value(NCANDSIS));
            a->fieldPut("NUMEX", Value(kEx));
            // CODREX runs 001, 002, … from i + 1, so every reference in the team report is
            // distinct.
            a->fieldPut("CODREX", Value(dados::cStrN(i + 1, 3)));
            // The criterion alternates: i = 0 gets "1.1-2", i = 1 gets "1.1-1", and so on.
            a->fieldPut("CODCRIT", Value(std::string(i % 2 ? "1.1-1" : "1.1-2")));
            a->fieldPut("PFOM", Value(3));
            a->fieldPut("INDREQ", Value(1));
            a->fieldPut("SELRA", Value(true));
            dados::GravaCripto(*a, "TEXTO", "Comentário de número "_w + std::to_string(i) + ".");
            a->commit();
            // Each record is released in the work area and in the table's own lock list before the
            // next one is created.
            a->unlockRecord(r);
            dep().nDestrava(r);
        }
        dep().lFecha(area);
    }
    // Only comment rows are returned; header rows (`TABFORMREGCRIT`) are skipped. Empty when the
    // editor is closed.
    std::vector<TABFORMREGCOMDEP*> linhasDep() {
        std::vector<TABFORMREGCOMDEP*> out;
        if (JANELAEDICAOCOMDEP* w = janelaEdicaoComDep())
            for (TABFORMREGISTRO* r : w->oTabForm->aoReg)
                if (auto* c = dynamic_cast<TABFORMREGCOMDEP*>(r)) out.push_back(c);
        return out;
    }
    // As `linhasDep`, for the team-report editor's comment rows.
    std::vector<TABFORMREGCOMRA*> linhasRa() {
        std::vector<TABFORMREGCOMRA*> out;
        if (JANELAEDICAOCOMRA* w = janelaEdicaoComRa())
            for (TABFORMREGISTRO* r : w->oTabForm->aoReg)
                if (auto* c = dynamic_cast<TABFORMREGCOMRA*>(r)) out.push_back(c);
        return out;
    }
    // The captions of the buttons, in the window's order, to compare with a case's expected list.
    std::vector<std::string> legendas(const std::vector<BOTAO*>& bs) {
        std::vector<std::string> out;
        for (BOTAO* b : bs)
            out.push_back(b->cTexto());
        return out;
    }

    // Makes the row current with a click on it.
    void clica(TABFORM* p, TABFORMREGISTRO* row) {
        // Clicks 10 pixels (plus 1) into the row and at half its height (plus 1), in viewport
        // coordinates; a row at nX 0, nY 40, height 20, unscrolled, is clicked at (11, 51).
        QWidget* pw = p->oC3.data();
        const QPoint at(row->nX + 10 - p->nXscroll + 1, row->nY + row->nAlt / 2 - p->nYscroll + 1);
        QTest::mouseClick(pw, Qt::LeftButton, Qt::NoModifier, at);
    }

    // Activities `f.liberada` reports as released; a test may change it before opening a window.
    std::set<int> liberadas;
    // Form requests recorded by the FORM6 and FORM9 entries, in call order.
    std::vector<std::string> forms;
    // Beep codes recorded by the copy's beep hook.
    std::vector<int> bips;
};

TEST_F(Depuracao, OpenersRefuseUnknownActivities) {
    // 1999 is not a depuration activity and 2130 not a team-report one: neither window opens, and
    // each opener leaves exactly one message, in call order.
    EDICAOCOMDEP(1999);
    EDICAOCOMRA(2130);
    EXPECT_EQ(janelaEdicaoComDep(), nullptr);
    EXPECT_EQ(janelaEdicaoComRa(), nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Atividade inválida para EdicaoComDep()"_w,
                                                 "Atividade inválida para EdicaoComRa()"_w}));
}

TEST_F(Depuracao, TheDepurationEditorByTypeWithItsButtons) {
    preparaQuatro();
    struct Caso {
        int activity, type;
        std::string id, title;
        std::vector<std::string> bottom;
        int situationButtons;
    };
    // Activity 2000 opens type 1 (edit), 2020 type 2 (view), 2010 type 3 (analysis and copy); only
    // the view type has no situation buttons.
    const std::vector<Caso> casos = {
        {2000,
         1,
         "ComDepEdita",
         "Depuração de comentários REX"_w,
         {"Intro. Geral", "Form. 1B", "Fechar"},
         3},
        {2020,
         2,
         "ComDepVisualiza",
         "Visualização de comentários REX depurados"_w,
         {"Intro. Geral", "Form. 1B", "Form. 3R", "Fechar"},
         0},
        {2010,
         3,
         "ComDepCopia",
         "Análise e escolha de comentários REX depurados para RA"_w,
         {"Copiar ESTE", "Copiar TODOS", "Fechar"},
         3},
    };
    for (const Caso& c : casos) {
        // Opening another activity over an open editor switches the same window to the new type,
        // as `TheSameTypeOnlyComesForwardAnotherImportsAgain` shows.
        EDICAOCOMDEP(c.activity);
        JANELAEDICAOCOMDEP* w = janelaEdicaoComDep();
        ASSERT_NE(w, nullptr) << c.activity;
        EXPECT_EQ(w->nTipo, c.type);
        EXPECT_EQ(w->dialogo()->cIdent, c.id);
        EXPECT_EQ(fromQString(w->dialogo()->oC3->windowTitle()), c.title);
        EXPECT_EQ(legendas(w->aoBotPadrao), c.bottom) << c.activity;
        EXPECT_EQ(static_cast<int>(w->aoBotDep.size()), c.situationButtons);
        // Every examiner's comments of the item, under the topics, each in its colour.
        const auto rows = linhasDep();
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0]->cTitulo(),
                  "Comentário REX 001 de "_w + dados::semBrancos(CINIEXPROTEGIDA(kEx)));
        for (TABFORMREGCOMDEP* r : rows) {
            // Rows are editable except in the view type, and only the copy type has a "Sel. RA"
            // button on each row.
            EXPECT_EQ(r->lPodeModif, c.type != 2);
            EXPECT_EQ(r->oBotSelRA != nullptr, c.type == 3);
            EXPECT_EQ(r->nCorFundo(), base().oExam->nCorEx(r->nEx));
        }
        if (c.type == 3) {
            // Before any copy the copy-situation cell reads 9; after the batch in
            // `NothingClosesOrCopiesAgainUnderARunningCopy` it reads 10.
            EXPECT_EQ(rows[0]->nCelSitRA(), 9);
        }
    }
    // "Intro. Geral" needs 2540 or 2560 released.
    fecha();
    // With nothing released, "Intro. Geral" is left out of the bottom row.
    liberadas = {};
    EDICAOCOMDEP(2000);
    ASSERT_NE(janelaEdicaoComDep(), nullptr);
    EXPECT_EQ(legendas(janelaEdicaoComDep()->aoBotPadrao),
              (std::vector<std::string>{"Form. 1B", "Fechar"}));
}

TEST_F(Depuracao, TheSameTypeOnlyComesForwardAnotherImportsAgain) {
    novo("-1", 2, "Valores definidos e divulgados.");
    // The first opening imports the one comment written so far.
    EDICAOCOMDEP(2000);
    JANELAEDICAOCOMDEP* w = janelaEdicaoComDep();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(conta(dep()), 1);
    novo("-1", 3, "Riscos não são avaliados."_w);
    // The same activity again only brings the open window forward: the second comment is not
    // imported, so the count stays 1.
    EDICAOCOMDEP(2000);
    EXPECT_EQ(janelaEdicaoComDep(), w);
    EXPECT_EQ(conta(dep()), 1);
    // A different type imports again, which brings in the second comment.
    EDICAOCOMDEP(2010);
    ASSERT_NE(janelaEdicaoComDep(), nullptr);
    EXPECT_EQ(janelaEdicaoComDep()->nTipo, 3);
    EXPECT_EQ(conta(dep()), 2);
}

TEST_F(Depuracao, ARefusedCloseKeepsTheOpenTypeAndOpensNothing) {
    novo("-1", 2, "Valores definidos e divulgados.");
    EDICAOCOMDEP(2000);
    JANELAEDICAOCOMDEP* w = janelaEdicaoComDep();
    ASSERT_NE(w, nullptr);
    TABFORMREGCOMDEP* r = linhasDep().at(0);
    // A text the table refuses (too short): the row cannot be saved, so the close is refused.
    ASSERT_TRUE(w->oTabForm->lPassaFocoCampo(r->oGetTexto));
    // "curto" is kept only in the field; the table's validation refuses a text this short.
    r->oGetTexto->cTexto("curto");
    // The switch to type 2 must save the open row first; the refusal leaves the window, its type
    // and the unsaved text as they were.
    EDICAOCOMDEP(2020);
    EXPECT_EQ(janelaEdicaoComDep(), w);
    EXPECT_EQ(w->nTipo, 1);
    EXPECT_EQ(r->oGetTexto->cTxt, "curto");
    // A valid text is put back, so the row can be saved.
    r->oGetTexto->cTexto("Valores definidos e divulgados.");
}

TEST_F(Depuracao, SituationButtonsSaveAtOnceAndIgnoredLeavesAtRefresh) {
    preparaQuatro();
    EDICAOCOMDEP(2000);
    JANELAEDICAOCOMDEP* w = janelaEdicaoComDep();
    ASSERT_NE(w, nullptr);
    // On a header row the buttons are off.
    ASSERT_TRUE(dynamic_cast<TABFORMREGCRIT*>(w->oTabForm->aoReg.front()));
    clica(w->oTabForm, w->oTabForm->aoReg.front());
    // After the click the buttons are recomputed, and on a header they are all disabled.
    w->AtualizaBotoes();
    for (BOTAOBITMAP* b : w->aoBotDep)
        EXPECT_FALSE(b->lHabilitado());
    TABFORMREGCOMDEP* r = linhasDep().at(1);
    // Moving the focus into a comment row's text enables the situation buttons without another
    // `AtualizaBotoes`.
    ASSERT_TRUE(w->oTabForm->lPassaFocoCampo(r->oGetTexto));
    for (BOTAOBITMAP* b : w->aoBotDep)
        EXPECT_TRUE(b->lHabilitado());
    const long rec = r->nReg;
    // The situation is written to disk at once, as the read through a separate area shows.
    w->AtribuiSitDep(2);
    {
        dados::AreaPropria a(dep(), 0);
        ASSERT_TRUE(a->goTo(rec));
        EXPECT_EQ(dados::nCampo(*a, "SITDEP"), 2);
    }
    // The row stays on screen until the records are loaded again; the reload leaves it out, and
    // showing all brings it back.
    EXPECT_EQ(linhasDep().size(), 4u);
    w->CarregaRegistros();
    EXPECT_EQ(linhasDep().size(), 3u);
    w->AlternaExibTodos(true);
    EXPECT_EQ(linhasDep().size(), 4u);
}

TEST_F(Depuracao, BatchCopyCountsMessagesAndReCopy) {
    preparaQuatro();
    // The second comment is unpicked, the third picked but voided later in the report.
    marca(2, false);
    answers = {1}; // yes to the copy
    EXPECT_TRUE(LCOMDEPCOPIA());
    const auto& r1 = ultimaCopiaRA();
    EXPECT_EQ(r1.nNovos, 3);
    EXPECT_EQ(r1.nAtualizados, 0);
    EXPECT_TRUE(r1.lNotificou);
    // Only item 1.1 had picked comments, so it is the one item listed.
    EXPECT_EQ(r1.acItens, std::vector<std::string>{"1.1"});
    const auto t = texts();
    // The team's results scoring has no rows to initialise here: no question about it.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].rfind("ATENÇÃO!\r\rTodos os comentários REX depurados para "_w, 0), 0u);
    EXPECT_NE(t[0].find(" de avaliação assinalados com \"Sel. RA\" serão copiados para o RA. "_w),
              std::string::npos);
    EXPECT_EQ(t.back(), "Cópia de comentários REX depurados para RA concluída.\r\r"_w
                        "3 comentário(s) novo(s) adicionado(s) ao RA\r"_w
                        "0 comentário(s) já existente(s) atualizado(s)\r\r"_w
                        "0 pontuação(ões) de consenso proposta(s) a partir dos comentários\r"_w
                        "0 pontuação(ões) de consenso já gravada(s) mantida(s) sem alteração\r\r"_w
                        "A janela de comentários RA será exibida após o Ok."_w);
    // The team-report editor opened with 2100.
    ASSERT_NE(janelaEdicaoComRa(), nullptr);
    EXPECT_EQ(janelaEdicaoComRa()->nTipo, 1);
    auto c1 = copias();
    ASSERT_EQ(c1.size(), 3u);
    // Reference of the first comment: `kEx` as 5 digits plus "001", 8 characters in all.
    const std::string ref = dados::cStrN(kEx, 5) + "001";
    ASSERT_EQ(c1.count(ref), 1u);
    EXPECT_EQ(ref.size(), 8u);
    EXPECT_EQ(c1[ref].texto, "Valores definidos e divulgados.");
    EXPECT_EQ(c1.count(refOutro()), 1u);

    // Void the copy and change the depurated text; unpick another one: the re-copy updates,
    // keeps the codes, loses "Nulo"; the unpicked copy stays.
    fecha();
    long rr = 0;
    {
        // Order 2 of the team table is searched by copy reference.
        dados::AreaPropria a(ra(), 2);
        ASSERT_TRUE(dados::lBusca(*a, ref));
        rr = a->recNo();
    }
    // The copy is voided in the team report, while the depurated source of record 1 gets a new
    // text.
    grava(
        rr, [](table::WorkArea& w) { w.fieldPut("IGNRA", Value(true)); }, &ra());
    grava(1, [](table::WorkArea& w) {
        dados::GravaCripto(w, "TEXTO", "Valores definidos e revistos.");
    });
    // Unpicking record 3 leaves its earlier copy in the report; the re-copy neither updates nor
    // removes it.
    marca(3, false);
    messages_.clear();
    answers = {1};
    EXPECT_TRUE(LCOMDEPCOPIA());
    // Records 1 and 4 are still picked and already copied, so both are updates and nothing is new;
    // the total stays 3.
    EXPECT_EQ(ultimaCopiaRA().nNovos, 0);
    EXPECT_EQ(ultimaCopiaRA().nAtualizados, 2);
    auto c2 = copias();
    ASSERT_EQ(c2.size(), 3u);
    // The update keeps the team code and group given on the first copy, takes the new text and
    // clears the void mark.
    EXPECT_EQ(c2[ref].codra, c1[ref].codra);
    EXPECT_EQ(c2[ref].grupo, c1[ref].grupo);
    EXPECT_EQ(c2[ref].texto, "Valores definidos e revistos.");
    EXPECT_FALSE(c2[ref].nulo);
}

// While the team's results situation of every results item is still empty, the batch first
// offers to fill it from the examiner's own revised scores; once filled, it asks no more.
TEST_F(Depuracao, AnEmptyResultsSituationIsOfferedOnceBeforeTheBatch) {
    preparaQuatro();
    ScoringServices servicos;
    servicos.lehDetPonEstatRo = [](const Value& v) { return lDetalheEstatistico(v); };
    installScoringServices(std::move(servicos));
    // Uninstalls the scoring services when the test leaves, even through a failed ASSERT.
    struct Desinstala {
        ~Desinstala() { installScoringServices({}); }
    } desinstala;
    PONITEMDBF& pon = *base().oPonItem;
    PONEXDBF& ponEx = *base().oPonEx;
    ASSERT_TRUE(pon.lChkRegs(NCANDSIS));
    ASSERT_TRUE(ponEx.lChkRegsEx(NCANDSIS, kEx));
    // The stored value that marks an empty statistical detail.
    const std::string vazio = CDETESTATVAZIO();
    // Key of the results item 8.1 for the candidate: 4-digit candidate number plus "8.1" padded to
    // 7.
    const std::string chaveItem = dados::cStrN(NCANDSIS, 4) + dados::cPad("8.1", 7);
    // Record number of the first record matching `key` in `order`, or 0 when the table does not
    // open or the key is missing.
    auto registro = [](SHAREDDBF& t, int order, const std::string& key) {
        dados::AreaPropria a(t, order);
        return a.ok() && dados::lBusca(*a, key) ? a->recNo() : 0L;
    };
    const long recItem = registro(pon, 1, chaveItem);
    ASSERT_GT(recItem, 0);
    // Empties the team's situation of item 8.1: its detail set to the empty value and its three
    // DHATZ fields blanked.
    grava(
        recItem,
        [&](table::WorkArea& w) {
            w.fieldPut("DETPONC1", Value(vazio));
            for (const char* h : {"DHATZ1", "DHATZ2", "DHATZ3"})
                w.fieldPut(h, Value(std::string()));
        },
        &pon);
    const long recEx = registro(
        ponEx, 2, dados::cStrN(NCANDSIS, 4) + dados::cStrN(kEx, 5) + dados::cPad("8.1", 7));
    ASSERT_GT(recEx, 0);
    // The examiner's own revised score of item 8.1: percentage 50 on the second field, with an
    // empty detail.
    grava(
        recEx,
        [&](table::WorkArea& w) {
            w.fieldPut("PERC2", Value(50.0));
            w.fieldPut("DETPON2", Value(vazio));
        },
        &ponEx);
    // These writes are what make the initialisation offer come up.
    ASSERT_TRUE(pon.lPodeInicEstatRO(NCANDSIS));

    // Three answers: yes to initialising, the acknowledgement, and yes to the copy.
    answers = {1, 1, 1}; // fill the situation, acknowledge, copy
    EXPECT_TRUE(LCOMDEPCOPIA());
    const auto t = texts();
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[0], "A avaliação de situação dos Resultados Organizacionais no RA ainda está "
                    "vazia.\r\rDeseja inicializar a avaliação de situação dos Resultados "
                    "Organizacionais no RA com seus dados do REX?"_w);
    EXPECT_EQ(t[1], "Inicialização da avaliação de situação dos Resultados Organizacionais "
                    "concluída.\rA cópia de comentários REX para o RA será tratada a seguir."_w);
    EXPECT_EQ(t[2].rfind("ATENÇÃO!"_w, 0), 0u);
    {
        dados::AreaPropria a(pon, 1);
        ASSERT_TRUE(dados::lBusca(*a, chaveItem));
        // All three team percentages of item 8.1 are expected at 50, and each detail at the empty
        // value.
        for (const char* f : {"PERCC1", "PERCC2", "PERCC3"})
            EXPECT_EQ(dados::nCampo(*a, f), 50) << f;
        for (const char* f : {"DETPONC1", "DETPONC2", "DETPONC3"})
            EXPECT_EQ(dados::semBrancosDireita(dados::cCampo(*a, f)), vazio) << f;
        // DHATZ1 is expected to hold a 14-character value once filled.
        EXPECT_EQ(dados::semBrancos(dados::cCampo(*a, "DHATZ1")).size(), 14u);
    }
    // Once filled, the situation no longer qualifies, so the next batch starts with its own
    // "ATENÇÃO!" question.
    EXPECT_FALSE(pon.lPodeInicEstatRO(NCANDSIS));

    // Filled: the next batch goes straight to its own question.
    fecha();
    messages_.clear();
    answers = {1};
    EXPECT_TRUE(LCOMDEPCOPIA());
    ASSERT_FALSE(texts().empty());
    EXPECT_EQ(texts()[0].rfind("ATENÇÃO!"_w, 0), 0u);
}

// The batch's question and report under the parameters of each kind of evaluation: the
// excellence model depurates the individual comments, the public-management one does not.
TEST_F(Depuracao, TheBatchSpeaksOfDepuratedCommentsOnlyWhereTheyAreDepurated) {
    struct Caso {
        int tipo;
        const char* pergunta;
        const char* fim;
    } casos[] = {
        {4001, "Todos os comentários RAI depurados para todos os itens de avaliação",
         "Cópia de comentários RAI depurados para RA concluída."},
        {4003, "Todos os comentários RAI para todos os itens de avaliação",
         "Cópia de comentários RAI para RA concluída."},
    };
    preparaQuatro();
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.tipo);
        // `Cria` replaces the parameters set in `SetUp`, so the messages name RAI rather than REX;
        // each case closes the team editor the previous batch opened before running again.
        OPARMSIS->Cria(k.tipo);
        fecha();
        messages_.clear();
        answers = {1};
        EXPECT_TRUE(LCOMDEPCOPIA());
        const auto t = texts();
        ASSERT_GE(t.size(), 2u);
        // Kind 4001 speaks of depurated comments in both the question and the report, kind 4003 in
        // neither.
        EXPECT_NE(t.front().find(fromUtf8(k.pergunta)), std::string::npos) << t.front();
        EXPECT_EQ(t.back().rfind(fromUtf8(k.fim), 0), 0u) << t.back();
    }
}

TEST_F(Depuracao, NothingPickedReportsZeroNotifiesNothingAndOpensTheReport) {
    novo("-1", 2, "Valores definidos e divulgados.");
    // Imported but not picked: the import does not set SELRA.
    dep().ImportaREX();
    int notes = 0;
    // Counts every notification the team table sends during the batch; the slot is removed right
    // after it.
    const int slot = ra().nAcaoNotificacao([&](int, long, int) { ++notes; });
    answers = {1};
    EXPECT_TRUE(LCOMDEPCOPIA());
    ra().RemoveAcaoNotificacao(slot);
    EXPECT_EQ(ultimaCopiaRA().nNovos, 0);
    EXPECT_EQ(ultimaCopiaRA().nAtualizados, 0);
    EXPECT_EQ(notes, 0);
    EXPECT_NE(texts().back().find("0 comentário(s) novo(s) adicionado(s) ao RA\r"
                                  "0 comentário(s) já existente(s) atualizado(s)"_w),
              std::string::npos);
    // Even with nothing copied, the report tells the zero counts and the team editor opens.
    EXPECT_NE(janelaEdicaoComRa(), nullptr);
}

TEST_F(Depuracao, DecliningTheBatchCopiesNothing) {
    preparaQuatro();
    // 2 declines the question: the batch returns false, writes nothing and opens no editor.
    answers = {2};
    EXPECT_FALSE(LCOMDEPCOPIA());
    EXPECT_EQ(conta(ra()), 0);
    EXPECT_EQ(janelaEdicaoComRa(), nullptr);
}

TEST_F(Depuracao, APickedCommentTheTableRefusesIsCountedAsNotCopied) {
    preparaQuatro();
    // Without a sign the team report refuses it; nothing stored changes.
    grava(2, [](table::WorkArea& a) { a.fieldPut("PFOM", Value(0)); });
    answers = {1};
    EXPECT_TRUE(LCOMDEPCOPIA());
    EXPECT_EQ(ultimaCopiaRA().nNovos, 3);
    EXPECT_EQ(ultimaCopiaRA().nNaoCopiados, 1);
    EXPECT_NE(texts().back().find("\r1 comentário(s) assinalado(s) não copiado(s).\r\r"_w),
              std::string::npos);
    EXPECT_EQ(conta(ra()), 3);
}

// The copy reaches the disk once, at its end: when that flush fails, the copy is reported as
// failed, batch or single, never as done.
TEST_F(Depuracao, ACopyWhoseFlushFailsIsReportedAsFailure) {
    preparaQuatro();
    // Run once as the batch and once as the single copy, `LCOMDEPCOPIA(2)`.
    for (const bool lote : {true, false}) {
        SCOPED_TRACE(lote ? "batch" : "single");
        messages_.clear();
        bips.clear();
        answers = {1};
        {
            // The flush of the files the copy wrote, at its end, fails.
            int refused = 0;
            // Fails with EIO only the sync calls made while the durable flush is under way; every
            // other file operation goes ahead. The previous hook is put back after the copy.
            auto previous = table::setFileFaultHook([&](table::FileOp op, std::string_view) {
                if (op != table::FileOp::Sync || !table::DurableAction::flushingNoted()) return 0;
                ++refused;
                return EIO;
            });
            EXPECT_TRUE(lote ? LCOMDEPCOPIA() : LCOMDEPCOPIA(2));
            table::setFileFaultHook(std::move(previous));
            // At least one sync must have been refused, or the test would not have failed the
            // flush at all.
            EXPECT_GT(refused, 0);
        }
        EXPECT_TRUE(ultimaCopiaRA().lFalhouGravacao);
        ASSERT_FALSE(texts().empty());
        EXPECT_EQ(texts().back(), dados::cMsgFalhaGravacao());
        for (const std::string& t : texts())
            EXPECT_EQ(t.find("concluída"_w), std::string::npos) << t;
        // No beep, no "concluída" and no editor: none of the success path runs after a failed
        // flush.
        EXPECT_TRUE(bips.empty());
        EXPECT_EQ(janelaEdicaoComRa(), nullptr);
    }
    // Nothing was held back: a copy after the failure finds every comment written.
    answers = {1};
    ASSERT_TRUE(LCOMDEPCOPIA());
    EXPECT_FALSE(ultimaCopiaRA().lFalhouGravacao);
    // All four comments are found already in the report and are updated; none is new and the count
    // stays 4.
    EXPECT_EQ(ultimaCopiaRA().nAtualizados, 4);
    EXPECT_EQ(conta(ra()), 4);
}

TEST_F(Depuracao, ASingleCopyBeepsAndRecomputesWithoutStageOne) {
    preparaQuatro();
    // Requests are cleared so that only this copy's request is looked for.
    copia->pontuacao.pedidos.clear();
    EXPECT_TRUE(LCOMDEPCOPIA(2));
    EXPECT_EQ(ultimaCopiaRA().nNovos, 1);
    // The single copy asks nothing, reports with beep 64 only and opens no editor.
    EXPECT_EQ(bips, std::vector<int>{64});
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(janelaEdicaoComRa(), nullptr);
    // The team's score of the item was asked for (examiner 0).
    EXPECT_NE(std::find(copia->pontuacao.pedidos.begin(), copia->pontuacao.pedidos.end(),
                        "0/" + std::to_string(NCANDSIS) + "/1.1"),
              copia->pontuacao.pedidos.end());
    // A second single copy updates the same record rather than adding another: one updated, one
    // record.
    EXPECT_TRUE(LCOMDEPCOPIA(2));
    EXPECT_EQ(ultimaCopiaRA().nAtualizados, 1);
    EXPECT_EQ(conta(ra()), 1);
}

TEST_F(Depuracao, AHeldTargetAsksAndNoInterruptsTheCopy) {
    preparaQuatro();
    answers = {1};
    // A first batch puts every copy in the report, so the held record exists.
    ASSERT_TRUE(LCOMDEPCOPIA());
    fecha();
    // Another window holds the copy of the first comment (its slot in the lock file).
    long held = 0;
    {
        dados::AreaPropria a(ra(), 2);
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(kEx, 5) + "001"));
        held = a->recNo();
    }
    const auto holding = dir_.path() / "holding";
    const auto done = dir_.path() / "done";
    // The child locks the copy of comment 001 through its own base, signals with `holding`, and
    // keeps the lock until `done` appears.
    const pid_t child = spawn([&] {
        Copia c(folder(), kEx);
        if (!c.base.oComRa->lTrava(held)) return false;
        writeFileBytes(holding, "1");
        waitForFile(done);
        c.base.oComRa->nDestrava(held);
        return true;
    });
    // The copy must not start before the child holds the record.
    waitForFile(holding);
    messages_.clear();
    // Yes to the batch, then no to continuing while the record is held.
    answers = {1, 2};
    EXPECT_TRUE(LCOMDEPCOPIA());
    // `done` is written only after the copy has returned; the child then releases the lock and
    // exits with success.
    writeFileBytes(done, "1");
    EXPECT_TRUE(succeeded(child));
    const auto t = texts();
    // Three messages: the batch's question, the held-record question and the interrupted report.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1], "A cópia de comentários para o RA foi interrompida, pois há pelo menos um "_w
                    "comentário alvo do RA aberto em outra janela. Para que a cópia possa "_w
                    "continuar, tal janela precisa ser fechada.\r\rDeseja que a cópia continue?"_w);
    EXPECT_EQ(t[2].rfind("Cópia de comentários REX depurados para RA interrompida.\r\r"_w, 0), 0u);
    EXPECT_TRUE(ultimaCopiaRA().lInterrompida);
}

TEST_F(Depuracao, TheTeamReportEditorByType) {
    preparaQuatro();
    answers = {1};
    ASSERT_TRUE(LCOMDEPCOPIA());
    fecha();
    // Void the copy of examiner 7's comment.
    long voided = 0;
    {
        dados::AreaPropria a(ra(), 2);
        ASSERT_TRUE(dados::lBusca(*a, refOutro()));
        voided = a->recNo();
    }
    grava(
        voided, [](table::WorkArea& w) { w.fieldPut("IGNRA", Value(true)); }, &ra());
    struct Caso {
        int activity;
        std::string id, title;
        std::vector<std::string> bottom;
        std::size_t rows;
        bool nulo, edit;
    };
    // Set before the windows are built, whose buttons include "Concl. Crit." in the first two
    // types.
    OPARMSIS->lConCrit = true;
    // 2100 edits (void button, editable rows), 2120 views, 2110 produces verification points and
    // lists 3 of the 4 copies: the voided copy is left out.
    const std::vector<Caso> casos = {
        {2100,
         "ComRAedita",
         "Comentários do RA"_w,
         {"Pont. Cons.", "Concl. Crit.", "Concl. Geral", "Form. 6", "Fechar"},
         4,
         true,
         true},
        {2120,
         "ComRAvisualiza",
         "Visualização de Comentários do RA"_w,
         {"Concl. Crit.", "Concl. Geral", "Form. 6", "Form. 16", "Fechar"},
         4,
         false,
         false},
        {2110,
         "ComRAeditaPVs",
         "Comentários do RA para Produção de Pontos de Verificação"_w,
         {"PVs...", "Form. 9", "Form. 9R", "Fechar"},
         3,
         false,
         false},
    };
    for (const Caso& c : casos) {
        EDICAOCOMRA(c.activity);
        JANELAEDICAOCOMRA* w = janelaEdicaoComRa();
        ASSERT_NE(w, nullptr) << c.activity;
        EXPECT_EQ(w->dialogo()->cIdent, c.id);
        EXPECT_EQ(fromQString(w->dialogo()->oC3->windowTitle()), c.title);
        EXPECT_EQ(legendas(w->aoBotPadrao()), c.bottom);
        const auto rows = linhasRa();
        EXPECT_EQ(rows.size(), c.rows) << c.activity;
        for (TABFORMREGCOMRA* r : rows) {
            EXPECT_EQ(r->oBotNulo != nullptr, c.nulo);
            if (r->oBotNulo) {
                EXPECT_EQ(r->oBotNulo->cToolTip(), "Anula comentário sem perder PVs"_w);
            }
            EXPECT_EQ(r->lPodeModif, c.edit);
            // Every team-report row shares one background colour, unlike the per-examiner colours
            // of the depuration editor.
            EXPECT_EQ(r->nCorFundo(), 15790320);
        }
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0]->cTitulo().rfind("Comentário RA 001 de "_w, 0), 0u);
        EXPECT_NE(rows[0]->cTitulo().find("   (cópia de comentário REX 001 de "_w),
                  std::string::npos);
        // Only the edit type can add a new comment.
        EXPECT_EQ(w->oBotNovo->lHabilitado(), c.activity == 2100);
    }
    // The score button follows the released activities when the window is built.
    fecha();
    // With 2250 released the score button runs 2250, with only 2230 released it runs 2230, and
    // with neither it becomes "Pont. Agreg." on 2220.
    for (const auto& [released, caption, activity] :
         std::vector<std::tuple<std::set<int>, std::string, int>>{{{2250}, "Pont. Cons.", 2250},
                                                                  {{2230}, "Pont. Cons.", 2230},
                                                                  {{}, "Pont. Agreg.", 2220}}) {
        liberadas = released;
        EDICAOCOMRA(2100);
        ASSERT_NE(janelaEdicaoComRa(), nullptr);
        EXPECT_EQ(janelaEdicaoComRa()->oBotPont->cTexto(), caption);
        EXPECT_EQ(janelaEdicaoComRa()->nAtvPont, activity);
        // Releasing 2250 after the window is built leaves its score activity unchanged.
        liberadas = {2250};
        EXPECT_EQ(janelaEdicaoComRa()->nAtvPont, activity);
        fecha();
    }
}

TEST_F(Depuracao, PVsNeedsACommentRowAndForm9ByItemsOnAHeader) {
    preparaQuatro();
    answers = {1};
    ASSERT_TRUE(LCOMDEPCOPIA());
    fecha();
    EDICAOCOMRA(2110);
    JANELAEDICAOCOMRA* w = janelaEdicaoComRa();
    ASSERT_NE(w, nullptr);
    // Clicks the criterion header at the top of the form.
    clica(w->oTabForm, w->oTabForm->aoReg.front());
    w->AtualizaBotoes();
    EXPECT_FALSE(w->oBotPVs->lHabilitado());
    forms.clear();
    // On a header, Form 9 is asked for by item: items "1.1" and no examiner.
    w->GeraForm(2);
    EXPECT_EQ(forms, std::vector<std::string>{"FORM9 1.1 -"});
    TABFORMREGCOMRA* r = linhasRa().at(0);
    ASSERT_TRUE(w->oTabForm->lPassaFocoCampo(r->oGetTexto));
    // Focus in a comment row enables the PVs button.
    EXPECT_TRUE(w->oBotPVs->lHabilitado());
    // The visit windows are in this build: no not-available message (their own tests open
    // the PVs of a comment).
    messages_.clear();
    w->GeraPVs();
    EXPECT_TRUE(messages_.empty());
}

TEST_F(Depuracao, TypeOneEditsAnotherMembersComment) {
    preparaQuatro();
    answers = {1};
    ASSERT_TRUE(LCOMDEPCOPIA());
    fecha();
    // One copy written by another member of the team.
    const std::string ref = dados::cStrN(kEx, 5) + "002";
    long rec = 0;
    {
        dados::AreaPropria a(ra(), 2);
        ASSERT_TRUE(dados::lBusca(*a, ref));
        rec = a->recNo();
    }
    grava(
        rec, [](table::WorkArea& w) { w.fieldPut("NUMEX", Value(kOutro)); }, &ra());
    EDICAOCOMRA(2100);
    JANELAEDICAOCOMRA* w = janelaEdicaoComRa();
    ASSERT_NE(w, nullptr);
    TABFORMREGCOMRA* other = nullptr;
    for (TABFORMREGCOMRA* r : linhasRa())
        if (r->nEx == kOutro) other = r;
    ASSERT_NE(other, nullptr);
    // Type 1 lets this examiner edit another member's copy as well.
    EXPECT_TRUE(other->lPodeModif);
    ASSERT_TRUE(w->oTabForm->lPassaFocoCampo(other->oGetTexto));
    other->oGetTexto->cTexto("Texto reescrito pela equipe.");
    // Validating the form saves the row, and the new text is read back from disk.
    ASSERT_TRUE(w->oTabForm->lValida());
    EXPECT_EQ(copias()[ref].texto, "Texto reescrito pela equipe.");
}

TEST_F(Depuracao, AnotherConclusionsActivityClosesTheOpenOne) {
    // The conclusions table is created on the fixture's base for this test only and is ended and
    // removed at its end.
    base().oConCrit = std::make_unique<CONCRITDBF>();
    base().oConCrit->Cria(&base(), folder(), kEx);
    base().oConCrit->lChkRegs(NCANDSIS);
    // 2500 opens the editing conclusions window; 2510 closes it and opens the viewing one in its
    // place.
    CONCRIT(2500);
    auto* first = dynamic_cast<CAIXADIALOGOVORLANE*>(janelaConCrit());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->cIdent, "ConclusoesCrit");
    CONCRIT(2510);
    auto* second = dynamic_cast<CAIXADIALOGOVORLANE*>(janelaConCrit());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->cIdent, "VisConclusoesCrit");
    second->lFim();
    QApplication::processEvents();
    // Ending the window and processing events leaves no conclusions window.
    EXPECT_EQ(janelaConCrit(), nullptr);
    base().oConCrit->Fim();
    base().oConCrit.reset();
}

// Two program copies copying the same picked comments at once leave one copy per comment.
// Each copy is a program of its own, as the examiners' are.
TEST_F(Depuracao, TwoCopiesCopyingAtOnceLeaveOneCopyEach) {
    // The `go` marker lives inside the copied folder, so parent and children agree on its path.
    const auto go = [](const std::string& pasta) {
        return std::filesystem::path(toPath(pasta)) / "go";
    };
    // In a child started by `spawnCopy`, `copyRole` gives the folder to copy and the child runs
    // one copy; in the parent it is empty.
    if (const std::string pasta = copyRole(); !pasta.empty()) {
        EXPECT_TRUE(copiaNaPasta(pasta, go(pasta)));
        return;
    }
    constexpr int kN = 200;
    enche(kN);
    // Both children copy the same folder, and each waits for `go`.
    const pid_t a = spawnCopy(folder(), dir_.path() / "copias");
    const pid_t b = spawnCopy(folder(), dir_.path() / "copias");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // Releases both children at once, so their copies overlap.
    writeFileBytes(go(folder()), "1");
    EXPECT_TRUE(succeeded(a));
    EXPECT_TRUE(succeeded(b));
    const auto c = copias();
    // The record count and the number of distinct references both equal 200: every comment copied
    // exactly once.
    EXPECT_EQ(conta(ra()), kN);
    EXPECT_EQ(c.size(), static_cast<std::size_t>(kN));
}

// A copy killed halfway: each copy is whole or absent, and a rerun completes it without
// duplicates.
TEST_F(Depuracao, AKilledCopyIsCompletedByARerun) {
    if (const std::string pasta = copyRole(); !pasta.empty()) {
        // The child kills itself with SIGKILL when the step hook reports 250 comments copied;
        // reaching the next line means the kill never came.
        copiaNaPasta(pasta, {}, [](int done) {
            if (done == 250) ::kill(::getpid(), SIGKILL);
        });
        ADD_FAILURE() << "the copy was not killed halfway";
        return;
    }
    constexpr int kN = 500;
    enche(kN);
    const pid_t child = spawnCopy(folder(), dir_.path() / "copias");
    ASSERT_GT(child, 0);
    // A child killed by a signal does not count as succeeded.
    EXPECT_FALSE(succeeded(child));
    ra().nDestrava();
    const auto partial = copias();
    // Exactly the 250 copies counted before the kill are on disk, each with its text.
    EXPECT_EQ(partial.size(), 250u);
    for (const auto& [ref, c] : partial)
        EXPECT_FALSE(c.texto.empty()) << ref;
    // The last code given is the highest stored.
    std::string highest;
    // Strings are compared lexicographically, so this is the largest stored CODRA by string order.
    for (const auto& [ref, c] : partial)
        highest = std::max(highest, c.codra);
    // ULTCODRA, the last code given, must equal the highest code stored, so the rerun's codes do
    // not clash with the copies already there.
    EXPECT_EQ(dados::semBrancos(ult("ULTCODRA")), highest);
    answers = {1};
    ASSERT_TRUE(LCOMDEPCOPIA());
    // The rerun adds the 250 missing copies and updates the 250 present: 500 records, no
    // duplicates.
    EXPECT_EQ(ultimaCopiaRA().nNovos, kN - 250);
    EXPECT_EQ(ultimaCopiaRA().nAtualizados, 250);
    EXPECT_EQ(conta(ra()), kN);
}

} // namespace

namespace {

// The copy on disk: the engine reads it back, the text is enciphered, and the independent
// xBase reader sees every copy reference.
TEST_F(Depuracao, TheCopyOnDiskIsReadBackByTheEngineAndTheXBaseReader) {
    preparaQuatro();
    answers = {1};
    ASSERT_TRUE(LCOMDEPCOPIA());
    fecha();
    {
        dados::AreaPropria a(ra(), 0);
        ASSERT_TRUE(a.ok());
        a->goTop();
        ASSERT_FALSE(a->eof());
        // The stored TEXTO differs from its deciphered value, so the text is kept enciphered on
        // disk.
        const std::string raw = a->fieldGet("TEXTO").text();
        EXPECT_NE(raw, dados::cCampoDecripto(*a, "TEXTO"));
        EXPECT_EQ(dados::cCampo(*a, "NUMCODREX").size(), 8u);
    }
    // Reads COMRA with its index COMRA1 through the separate xBase reader.
    const std::string out =
        saidaXBaseComIndice(dir_.path(), "COMRA", "COMRA1", "NUMEX CODRA NUMCODREX");
    ASSERT_FALSE(out.empty());
    // Splits a line on '|'; a line without a separator gives one field, and a trailing '|' gives a
    // last empty field.
    auto campos = [](const std::string& line) {
        std::vector<std::string> f;
        std::size_t s0 = 0, s1;
        while ((s1 = line.find('|', s0)) != std::string::npos) {
            f.push_back(line.substr(s0, s1 - s0));
            s0 = s1 + 1;
        }
        f.push_back(line.substr(s0));
        return f;
    };
    // The column of the copy reference, from the reader's field list.
    std::size_t col = 0;
    {
        const std::size_t at = out.find("FIELDS|");
        ASSERT_NE(at, std::string::npos) << out;
        const auto names = campos(out.substr(at, out.find('\n', at) - at));
        // Field k of the FIELDS line is column k + 1 of a REC line; with
        // FIELDS|NUMEX:…|CODRA:…|NUMCODREX:…, NUMCODREX is k = 3 and sits at f[4] of REC|0|….
        for (std::size_t k = 1; k < names.size(); ++k)
            if (names[k].rfind("NUMCODREX:", 0) == 0) col = k + 1; // after REC and the flag
        ASSERT_GT(col, 0u) << out;
    }
    std::vector<std::string> refs;
    std::size_t pos = 0;
    // Each REC line adds its reference when it has enough columns and its flag column is "0".
    while ((pos = out.find("REC|", pos)) != std::string::npos) {
        const std::size_t end = out.find('\n', pos);
        const auto f = campos(out.substr(pos, end - pos));
        pos = end;
        if (f.size() > col && f[1] == "0") refs.push_back(f[col]);
    }
    std::sort(refs.begin(), refs.end());
    std::vector<std::string> expected;
    for (const auto& [ref, c] : copias())
        expected.push_back(dados::semBrancos(ref));
    std::sort(expected.begin(), expected.end());
    // Four records with flag "0", whose trimmed references equal the trimmed keys of `copias`.
    EXPECT_EQ(refs.size(), 4u) << out;
    std::vector<std::string> trimmed;
    for (const auto& r : refs)
        trimmed.push_back(dados::semBrancos(r));
    std::sort(trimmed.begin(), trimmed.end());
    EXPECT_EQ(trimmed, expected) << out;
}

// A team-report comment saved by the other program copy after this page read it: the row's
// save asks before writing over it.
TEST_F(Depuracao, TheSecondSaveOfOneTeamCommentMeetsTheLostUpdateQuestion) {
    preparaQuatro();
    answers = {1};
    ASSERT_TRUE(LCOMDEPCOPIA());
    fecha();
    EDICAOCOMRA(2100);
    JANELAEDICAOCOMRA* w = janelaEdicaoComRa();
    ASSERT_NE(w, nullptr);
    TABFORMREGCOMRA* r = linhasRa().at(0);
    const long rec = r->nReg;
    // The child, a program copy of its own, saves a new text over the row's record after this
    // window has loaded it.
    const pid_t child = spawn([&] {
        Copia c(folder(), kEx);
        const int a = c.base.oComRa->nAbre();
        table::WorkArea* wa = table::area(a);
        if (!wa || !wa->goTo(rec)) return false;
        COMENTARIO v = TABFORMREGCOMENTARIO::leRegistro(*wa, c.base.oCrit.get());
        v.cTexto = "Salvo pela outra cópia do programa.";
        std::string code, group = dados::semBrancos(dados::cCampo(*wa, "CODGRUPORA"));
        long record = rec;
        int field = 0;
        bool written = false;
        const bool ok =
            c.base.oComRa->lValidaGrava(code, group, dados::cCampo(*wa, "NUMCODREX"), "", v, false,
                                        a, record, field, true, true, false, written);
        c.base.oComRa->lFecha(a);
        return ok && written;
    });
    ASSERT_TRUE(succeeded(child));
    ASSERT_TRUE(w->oTabForm->lPassaFocoCampo(r->oGetTexto));
    r->oGetTexto->cTexto("Salvo por esta janela depois.");
    messages_.clear();
    // 3, "Cancelar", stops the save: validation fails after exactly one question, and the edit
    // stays in the field.
    answers = {3}; // "Cancelar"
    EXPECT_FALSE(w->oTabForm->lValida());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].tipo, Mensagem::Tipo::Pergunta);
    EXPECT_NE(messages_[0].texto.find("alterado em outra janela"), std::string::npos);
    EXPECT_EQ(r->oGetTexto->cTxt, "Salvo por esta janela depois.");
    // 1, "Sim", writes this window's text over the child's, as the read from disk confirms.
    answers = {1}; // "Sim": replace
    EXPECT_TRUE(w->oTabForm->lValida());
    dados::AreaPropria a(ra(), 0);
    ASSERT_TRUE(a->goTo(rec));
    EXPECT_EQ(dados::cCampoDecripto(*a, "TEXTO"), "Salvo por esta janela depois.");
}

} // namespace

namespace {

// While a batch runs, the depuration window refuses to close and a second copy does not
// start inside the first.
TEST_F(Depuracao, NothingClosesOrCopiesAgainUnderARunningCopy) {
    preparaQuatro();
    EDICAOCOMDEP(2010);
    JANELAEDICAOCOMDEP* w = janelaEdicaoComDep();
    ASSERT_NE(w, nullptr);
    std::vector<bool> closed, nested;
    // Runs after each comment copied, while the batch is still running.
    instalaPassoCopiaRA([&](int) {
        EXPECT_TRUE(lCopiaComDepEmCurso());
        // Each attempt to end the window during the copy is refused.
        closed.push_back(w->dialogo()->lFim());
        // Each nested call returns true at once and copies nothing: the batch still ends with 4
        // new records and 4 in the table.
        nested.push_back(LCOMDEPCOPIA());
    });
    answers = {1};
    w->CopiaParaRA(true);
    instalaPassoCopiaRA({});
    // Four comments were picked, so the hook ran four times.
    EXPECT_EQ(closed, std::vector<bool>(4, false));
    EXPECT_EQ(nested, std::vector<bool>(4, true));
    EXPECT_EQ(ultimaCopiaRA().nNovos, 4);
    EXPECT_EQ(conta(ra()), 4);
    EXPECT_FALSE(lCopiaComDepEmCurso());
    // After the copy the window still shows its rows, now copied as they are.
    ASSERT_EQ(janelaEdicaoComDep(), w);
    // Each row's copy-situation cell reads 10 after the batch, against 9 before it.
    for (TABFORMREGCOMDEP* r : linhasDep())
        EXPECT_EQ(r->nCelSitRA(), 10);
}

} // namespace
