// The comment list windows driven offscreen over a real evaluation folder with the setting
// "UsaTabForm" off: opened through the comment openers, their titles, identifiers, columns,
// named orders and buttons; row colours read back from the painted grid; the score caption;
// the beeps of actions without a comment.

#include "data/base/blocos.h"
#include "data/base/configdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/sispon.h"
#include "data/navegador/swbrowser.h"
#include "data/visita/ponver.h"
#include "editors/celulacom.h"
#include "editors/comdep.h"
#include "editors/comdepcopia.h"
#include "editors/comra.h"
#include "editors/janelaedicaocomrex.h"
#include "editors/listacom.h"
#include "editors/visita.h"
#include "linhas_fixture.h"
#include "scoring/entradasform.h"
#include "scoring/qdpont.h"
#include "support/colour.h"
#include "testsupport/data/pontosfixture.h"
#include "testsupport/data/xbasefixture.h"
#include "testsupport/testsupport.h"
#include "testsupport/toolkit/dialogofix.h"
#include "toolkit/bitmap.h"
#include "toolkit/combo.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/radio.h"
#include "toolkit/recursos.h"
#include "toolkit/tabela.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <unistd.h>

using namespace vorlap;
using namespace vorlap::test;

namespace {

// A score editor that answers a fixed complete score.
class EditorFixo : public EDITORPON {
public:
    // The label is built on the score dialog handed in and is what the dialog shows as this
    // editor's control; its caption never changes, while the score reported is the one given here.
    EditorFixo(JANELA* dlg, double score)
        : score_(score), rotulo_(SWROTULO("70%", POS_CENTRO, TAM_AUTO, TAM_AUTO, dlg)) {}
    // Always valid, so the dialog can accept the score as soon as "Ok" is pressed.
    bool lVerifica() override { return true; }
    double nValPerc() override { return score_; }
    std::string cValDetPon() override { return ""; }
    CONTROLE* oControle() override { return rotulo_; }

private:
    double score_;
    ROTULO* rotulo_;
};

// Score texts as "55,0%", "---" for none; the score dialog answers `nota`.
class PontuacaoComTexto : public PontuacaoContaOM {
public:
    // The score the next editor reports; tests set it before opening the score dialog, for example
    // 70 for activity 1900 and 62.5 for 1910.
    double nota = 70;
    std::unique_ptr<EditorFixo> editor;
    // Every call replaces the previous editor, so only the latest one stays alive; the arguments
    // are ignored and the dialog only gets `nota`.
    EDITORPON* oGetPon(int, JANELA* dlg, const std::string&, double, const std::string&, int,
                       int) override {
        editor = std::make_unique<EditorFixo>(dlg, nota);
        return editor.get();
    }
    // A negative percentage means no score and gives "---". Otherwise there is one decimal and a
    // decimal comma: 55 becomes "55.0%" and then "55,0%", and 62.5 becomes "62,5%".
    std::string cTxtPerc(int, const std::string&, double perc, const std::string&, bool) override {
        if (perc < 0) return "---";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f%%", perc);
        std::string t = buf;
        for (char& c : t)
            if (c == '.') c = ',';
        return t;
    }
};

// List windows over the fixture's evaluation, with the scoring system replaced by `texto`, the
// beeps and form requests recorded, and the setting "UsaTabForm" off.
class Listas : public LinhasTest {
protected:
    void SetUp() override {
        LinhasTest::SetUp();
        // These names appear in the captions the tests compare, for example "Pontuação do
        // Examinador 00012 - ..." and the "RIE" and "RAE" titles.
        OPARMSIS->cNomeEX = "Examinador";
        OPARMSIS->cIniREX = "RIE";
        OPARMSIS->cIniRA = "RAE";
        texto.base = &base();
        // Kept so TearDown can put the base's scoring system back; until then the base points at
        // the member `texto`.
        sisPonAntes = base().oPonEx->oSisPon;
        base().oPonEx->oSisPon = &texto;
        auto sheet = BITMAP::Cria(pastaRecursosDaCompilacao() + "/Comandos.bmp", false, true);
        sheet->Mapeia(16, 16);
        installCommandSheet(sheet);
        config.Cria("Config", folder());
        // Written before any window opens, so every list in these tests is built without the
        // TabForm layout.
        ASSERT_TRUE(config.NovoValor("UsaTabForm", false));
        OCONFIG = &config;
        // Each beep appends its kind, and tests compare the whole sequence in order.
        instalaBipListaCom([this](int kind) { bipes.push_back(kind); });
        EntradasFormularios forms;
        forms.indisponivel = [] {};
        forms.liberada = [](int) { return true; };
        // Each named form records one string "NAME items examiner", with "-" for an absent value.
        // An item 1.2 by examiner 12 gives "FORM1A 1.2 12", and items 1.1 with no examiner give
        // "FORM9 1.1 -".
        for (const char* f :
             {"FORM1A", "FORM3R", "FORM6", "FORM9", "FORM9R", "FORM9COM", "FORM9RCOM", "FORM16"})
            forms.outros[f] = [this, f](const std::optional<std::string>& items,
                                        std::optional<int> ex) {
                pedidos.push_back(std::string(f) + " " + items.value_or("-") + " " +
                                  (ex ? std::to_string(*ex) : "-"));
            };
        // Both form 1 entries share the FORM1A recorder, so their requests also show up as "FORM1A
        // ...".
        forms.form1 = forms.outros["FORM1A"];
        forms.form1B = forms.outros["FORM1A"];
        installFormEntries(std::move(forms));
    }
    void TearDown() override {
        // Any list a test left open is closed by force before the fixture's tables go away, so the
        // next test starts with no windows.
        for (JANELALISTACOM* w : {listaComInd(), listaComDep(), listaComRel()})
            if (w) fechaForcado(w);
        // Lets the pending close events run before the hooks the windows used are uninstalled.
        QApplication::processEvents();
        // The hooks, the config and the scoring system are put back in the opposite order to
        // SetUp.
        installFormEntries({});
        instalaBipListaCom({});
        installCommandSheet(nullptr);
        OCONFIG = nullptr;
        config.Fim();
        base().oPonEx->oSisPon = sisPonAntes;
        LinhasTest::TearDown();
    }
    // Closes whatever the cell holds.
    void fechaForcado(JANELALISTACOM* w) {
        // A cell that may not modify does not try to save, so a text that cannot be saved does not
        // stop the dialog from closing.
        if (CELULACOM* c = cel(w)) c->lPodeModif = false;
        w->oDlg->lFim();
    }
    // The activity picks both the opener and the holder that is read back: below 2000 the
    // individual list, 2000 to 2099 the depuration list, and from 2100 the team report. For
    // example, 2010 calls EDICAOCOMDEP and returns listaComDep(). The result is null when nothing
    // was opened.
    static JANELALISTACOM* abre(int activity) {
        if (activity < 2000)
            EDICAOCOMREX(activity);
        else if (activity < 2100)
            EDICAOCOMDEP(activity);
        else
            EDICAOCOMRA(activity);
        return activity < 2000 ? listaComInd() : activity < 2100 ? listaComDep() : listaComRel();
    }
    // The window's cell as a comment cell, or null when its control is of another type.
    static CELULACOM* cel(JANELALISTACOM* w) { return dynamic_cast<CELULACOM*>(w->oCel.oCtrl); }
    // Selecting everything and pressing Delete first makes the typed text replace whatever the
    // editor held. Each character is then sent as a click carrying its text, so the editor inserts
    // it just as if it had been typed.
    static void digita(CAIXAEDICAOMEMO* m, const std::string& text1252) {
        auto* e = qobject_cast<QPlainTextEdit*>(m->oC3.data());
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        for (const QChar c : toQString(text1252))
            QTest::sendKeyEvent(QTest::KeyAction::Click, e, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    // Fills every part a complete comment needs: item 1.1, topic, sign and, where the cell has
    // one, the requirement button. The text goes in last, through the keyboard.
    static void preenche(CELULACOM* c, const std::string& topic, int sign,
                         const std::string& text) {
        c->oBotItem->uValor(Value(std::string("1.1")));
        c->oBotTop->uValor(Value(topic));
        c->oBotSinal->uValor(Value(sign));
        if (c->oBotReq) c->oBotReq->uValor(Value(1));
        digita(c->oGetTexto, text);
    }
    static std::string textoCel(CELULACOM* c) { return c->oGetTexto->cTexto(); }
    // Reads the record's decrypted text through an area of its own, so it shows what is stored in
    // the table rather than what the cell holds.
    std::string gravado(SHAREDDBF& t, long rec) {
        dados::AreaPropria a(t, 1);
        a->goTo(rec);
        return dados::cCampoDecripto(*a, "TEXTO");
    }
    // The field names of the grid's columns, in the order they are shown.
    static std::vector<std::string> colunas(JANELALISTACOM* w) {
        return w->oDbf->acNome(w->oBrw->anIndCampo);
    }
    static std::vector<std::string> botoes(JANELALISTACOM* w) {
        std::vector<std::string> out;
        for (BOTAO* b : w->aoBotColuna)
            out.push_back(b->cTexto());
        return out;
    }
    // The colour painted inside a row of the grid, away from its text and lines.
    static long corPintada(JANELALISTACOM* w, int row) {
        TABELA* g = w->oBrw->oDlb;
        // Repainting before the grab makes it show the state left by the latest row move or
        // refresh.
        g->oC3->repaint();
        const QImage img = g->oC3->grab().toImage();
        const int y = g->nAltBotao + (row - 1) * g->nAltLinha + g->nAltLinha - 4;
        // Inside the text column, left of its right edge or, where the column runs past what
        // the grid shows, of the grid's right edge.
        const std::vector<std::string> cols = colunas(w);
        const auto c =
            static_cast<std::size_t>(std::find(cols.begin(), cols.end(), "TEXTO") - cols.begin());
        // `x` is 6 pixels left of the text column's right edge, or of 20 pixels inside the image
        // when the column runs past the grid.
        const int x = std::min(g->anColX.at(c) + g->anColLarg.at(c), img.width() - 20) - 6;
        // If `x` is not right of the column's start, the text column is off-screen and the pixel
        // read would belong to another column.
        EXPECT_GT(x, g->anColX.at(c)) << "a coluna do texto não aparece";
        const QColor px = img.pixelColor(x, y);
        // Setting VORLAP_OLHAR saves each grab under that prefix, followed by the row number.
        if (const char* olhar = std::getenv("VORLAP_OLHAR"))
            img.save(QString::fromLocal8Bit(olhar) + QString::number(row) + ".png");
        return NRGB(px.red(), px.green(), px.blue());
    }
    // Saves a comment as another examiner through a second copy of the folder. NEXSIS is that
    // examiner only during the save and is kEx again afterwards. The record number is returned,
    // and tests require it to be above 0.
    long novoDe(int ex, const std::string& topic, int sign, const std::string& text) {
        Copia other(folder(), ex);
        const int a = other.base.oComRex->nAbre();
        std::string code;
        long rec = 0;
        int field = -1;
        bool written = false;
        NEXSIS = ex;
        other.base.oComRex->lValidaGrava(code, com("1.1", topic, sign, text), a, rec, field, true,
                                         true, written);
        NEXSIS = kEx;
        other.base.oComRex->lFecha(a);
        return rec;
    }

    // The two examiners' colours.
    void cores() {
        // Only the colour argument is given. The two colours must differ, because the painting
        // tests compare one examiner's rows against the other's.
        ASSERT_TRUE(base().oExam->lAtzExam(kEx, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                                           NRGB(250, 220, 120)));
        ASSERT_TRUE(
            base().oExam->lAtzExam(7, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, NRGB(140, 200, 250)));
    }
    // Writes the examiner's individual score of the item (PERC1, or the revised PERC2) through
    // an area of its own and notifies, as a second window does.
    void poePerc(const std::string& item, double perc, const char* field = "PERC1") {
        // Asserted first so the examiner has score records the loop below can find; a missing
        // record fails the test at the `found` check.
        ASSERT_TRUE(base().oPonEx->lChkRegsEx(-1, kEx));
        const int a = base().oPonEx->nAbre();
        table::WorkArea* w = table::area(a);
        bool found = false;
        // CODCRIT is compared with its blanks removed, because the stored item is padded.
        for (w->goTop(); !w->eof(); w->skip())
            if (dados::nCampo(*w, "NUMEX") == kEx &&
                dados::semBrancos(dados::cCampo(*w, "CODCRIT")) == item) {
                found = true;
                break;
            }
        ASSERT_TRUE(found);
        const long rec = w->recNo();
        // Lock, write, commit and unlock on the test's own area. The notification that follows is
        // what makes an open list refresh its score caption.
        ASSERT_TRUE(w->lockRecord(rec));
        w->fieldPut(field, Value(perc));
        w->commit();
        w->unlockRecord(rec);
        base().oPonEx->NotificaAtz(a, rec, 2);
        base().oPonEx->lFecha(a);
    }

    // Presses the button of the given caption in the modal window once it is shown; `inside`
    // runs first, with the window up.
    // Gives up after a few seconds without a modal window.
    static void clicaNoModal(const QString& caption, std::function<void()> inside = {},
                             int attempts = 500) {
        // Retries every 10 ms, up to `attempts` times (about five seconds with the default).
        // Callers must arm it before the action that opens the modal window, because that action
        // blocks until the window closes. Capture is by value because the timer outlives the call.
        QTimer::singleShot(10, [caption, inside, attempts] {
            QWidget* dlg = QApplication::activeModalWidget();
            if (!dlg) {
                if (attempts > 0)
                    clicaNoModal(caption, inside, attempts - 1);
                else
                    ADD_FAILURE() << "no modal window for " << caption.toStdString();
                return;
            }
            // Runs while the modal window is still up, so `inside` can read its widgets or change
            // data before the click closes it.
            if (inside) inside();
            for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>())
                if (b->text() == caption) {
                    b->click();
                    return;
                }
            // Closing the window lets the blocking call return, so a missing button fails the test
            // instead of hanging it.
            ADD_FAILURE() << "no button " << caption.toStdString();
            dlg->close();
        });
    }
    // A team-report comment of the logged examiner; its record and code.
    long novoRa(const COMENTARIO& c, std::string& code) {
        const int a = ra().nAbre();
        std::string group;
        long rec = 0;
        int field = 0;
        bool written = false;
        EXPECT_TRUE(ra().lValidaGrava(code, group, "", "", c, false, a, rec, field, true, true,
                                      false, written));
        ra().lFecha(a);
        return rec;
    }
    // A verification point of the team-report comment of that key.
    void novoPV(const std::string& key) {
        // The group is read by the comment's key and then written back with a text and one detail,
        // so the comment ends up with one verification point.
        PONVERDBF& pv = pontosDe(base());
        const int a = pv.nAbre();
        GRUPOPV g;
        EXPECT_TRUE(pv.lLeGrupoPV(true, a, false, key, {}, {}, {}, "", g));
        g.cTexto = "Verificar o procedimento de compras.";
        g.aDet[0] = DETPV{"SEDE", "GERENTE", "Ana", " ", ""};
        EXPECT_TRUE(pv.lGravaGrupoPV(a, g));
        pv.lFecha(a);
    }
    // Index of the named column. It equals the column count when the name is absent, so the `at`
    // calls that use it throw.
    static std::size_t coluna(JANELALISTACOM* w, const std::string& name) {
        const std::vector<std::string> cols = colunas(w);
        return static_cast<std::size_t>(std::find(cols.begin(), cols.end(), name) - cols.begin());
    }
    // Watches what the grid paints in a column of bitmap cells: record -> cell painted last.
    static std::shared_ptr<std::map<long, int>> vigiaColuna(JANELALISTACOM* w,
                                                            const std::string& name) {
        // Shared, so the test keeps reading the map through the pointer after the block has been
        // replaced.
        auto painted = std::make_shared<std::map<long, int>>();
        Block& column = w->oBrw->oDlb->abColValor.at(coluna(w, name));
        // The original block is copied and still called first, so the column paints exactly as
        // before.
        const Block original = column;
        const int area = w->nArea;
        // For each painted cell, the wrapper notes against the area's current record the element
        // `at(2)` of an array value with at least two elements, or 0 otherwise. A later paint of
        // the same record overwrites the earlier entry.
        column = [painted, original, area](const Array& p) {
            const Value v = original(p);
            const table::WorkArea* a = table::area(area);
            if (a && !a->eof())
                (*painted)[a->recNo()] =
                    v.isArray() && v.size() >= 2 ? static_cast<int>(v.at(2).number()) : 0;
            return v;
        };
        return painted;
    }

    // A config table in the test folder that holds the "UsaTabForm" setting for the windows to
    // read.
    CONFIGDBF config;
    PontuacaoComTexto texto;
    // The scoring system the base had before SetUp replaced it.
    SISPON* sisPonAntes = nullptr;
    std::vector<int> bipes;
    std::vector<std::string> pedidos;
};

TEST_F(Listas, EachActivityOpensItsWindowFromTheOpeners) {
    // The columns every type ends with in these settings; `com` puts a type's own leading columns
    // in front of them.
    const std::vector<std::string> fim = {"CRITE", "CRITD", "PF/OM",    "PFOM",
                                          "TEXTO", "CVV",   "DESTAQUE", "DHATZ"};
    auto com = [&](std::vector<std::string> first) {
        first.insert(first.end(), fim.begin(), fim.end());
        return first;
    };
    struct Caso {
        int activity;
        std::string title, dialog, browser;
        std::vector<std::string> columns;
        std::vector<int> orders;
        std::string restriction;
        std::vector<std::string> buttons;
    };
    const std::vector<Caso> casos = {
        {1900,
         "Comentários do Examinador"_w,
         "BrowserComIndiv",
         "ComREXindiv",
         com({"CODREX"}),
         {1, 3, 4},
         "NUMEX==12",
         {"%...", "Pont. Indiv.", "Form. 1", "Fechar"}},
        {1910,
         "Ajuste de comentários do Examinador"_w,
         "BrowserComRevis",
         "ComREXrevis",
         com({}),
         {},
         "",
         {"%...", "Ajuste Pont.", "Form. 1A", "Fechar"}},
        {1920,
         "Comentários agregados dos "_w + CTRADUZTOKEN("Examinadores"),
         "BrowserComAgreg",
         "ComREXagreg",
         com({"INIEX", "CODREX"}),
         {2, 5, 6},
         "",
         {"Pont. Agreg.", "Form. 1B", "Fechar"}},
        {2000,
         "Depuração de comentários RIE"_w,
         "BrowserDepurCom",
         "DepurCom",
         com({"INIEX", "CODREX"}),
         {},
         "",
         {"Intro. Geral", "Form. 1B", "Fechar"}},
        {2010,
         "Análise e escolha de comentários RIE para RAE"_w,
         "BrowserCopiaCom",
         "CopiaCom",
         com({"SELRA", "SITRA", "INIEX", "CODREX"}),
         {},
         "",
         {"<< Copiar este", "Copiar...", "Fechar"}},
        {2020,
         "Visualização de comentários RIE"_w,
         "BrowserVisDepur",
         "VisDepur",
         com({"INIEX", "CODREX"}),
         {},
         "",
         {"Intro. Geral", "Form. 1B", "Form. 3R", "Fechar"}},
        {2100,
         "Comentários do RAE"_w,
         "BrowserRAedt",
         "ComRaEdicao",
         com({"IGNRA", "INIEX", "CODGRUPORA"}),
         {},
         "",
         {"Pont. Cons.", "Concl. Geral", "Form. 6", "Fechar"}},
        {2110,
         "Comentários do RAE para Produção de Pontos de Verificação"_w,
         "BrowserRAPVs",
         "ComRaPVs",
         com({"IGNRA", "PVS", "INIEX", "CODGRUPORA"}),
         {},
         "",
         {"PVs", "Form. 9", "Form. 9R", "Fechar"}},
        {2120,
         "Visualização de Comentários do RAE"_w,
         "BrowserRAvis",
         "ComRaVisualizacao",
         com({"IGNRA", "INIEX", "CODGRUPORA"}),
         {},
         "",
         {"Concl. Geral", "Form. 6", "Form. 16", "Fechar"}},
    };
    // Each case opens its window, compares its identifiers, title, columns, orders, filter and
    // buttons, and then closes every list so the next case starts with none open.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.activity);
        JANELALISTACOM* w = abre(c.activity);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->nAtividade, c.activity);
        // Setting VORLAP_OLHAR saves a picture of each window under that prefix, followed by the
        // activity.
        if (const char* olhar = std::getenv("VORLAP_OLHAR")) {
            QApplication::processEvents();
            w->oDlg->oC3->grab().save(QString::fromLocal8Bit(olhar) + QString::number(c.activity) +
                                      ".png");
        }
        EXPECT_EQ(w->oDlg->cIdent, c.dialog);
        EXPECT_EQ(fromQString(w->oDlg->oC3->windowTitle()), c.title);
        EXPECT_EQ(w->oTipo.cIdBrowser, c.browser);
        EXPECT_EQ(colunas(w), c.columns);
        EXPECT_EQ(w->oBrw->anOrdem, c.orders);
        EXPECT_EQ(w->oBrw->cExpPreFiltro, c.restriction);
        EXPECT_EQ(botoes(w), c.buttons);
        // The filter bar of the table shows its first item.
        ASSERT_NE(w->oBrw->oCtrlFiltro, nullptr);
        EXPECT_TRUE(w->bExibeItem != nullptr);
        // The same activity again only brings the window forward.
        EXPECT_EQ(abre(c.activity), w);
        ASSERT_TRUE(w->oDlg->lFim());
        // Once closed, the same activity opens a window again.
        EXPECT_EQ(abre(c.activity) != nullptr, true);
        // Whatever is still open, whichever kind it is, must close before the next case.
        ASSERT_TRUE(listaComInd() ? listaComInd()->oDlg->lFim() : true);
        ASSERT_TRUE(listaComDep() ? listaComDep()->oDlg->lFim() : true);
        ASSERT_TRUE(listaComRel() ? listaComRel()->oDlg->lFim() : true);
    }
    // No opening or closing in any case produced a message.
    EXPECT_TRUE(messages_.empty()) << messages_.front().texto;
}

TEST_F(Listas, NotesAndDepurationAddTheirColumns) {
    // With these settings the tail ends in "TPV" where "DESTAQUE" stood, and the depuration lists
    // gain "SITDEP" and titles ending in "depurados".
    OPARMSIS->lNPV = true;
    OPARMSIS->lUsaDestaque = false;
    OPARMSIS->lDepuraREX = true;
    struct Caso {
        int activity;
        std::vector<std::string> columns;
        std::string title;
    };
    const std::vector<std::string> fim = {"CRITE", "CRITD", "PF/OM", "PFOM",
                                          "TEXTO", "CVV",   "TPV",   "DHATZ"};
    auto com = [&](std::vector<std::string> first) {
        first.insert(first.end(), fim.begin(), fim.end());
        return first;
    };
    for (const Caso& c : std::vector<Caso>{
             {1910, com({}), "Ajuste de comentários do Examinador"_w},
             {2000, com({"SITDEP", "INIEX", "CODREX"}), "Depuração de comentários RIE"_w},
             {2010, com({"SELRA", "SITRA", "SITDEP", "INIEX", "CODREX"}),
              "Análise e escolha de comentários RIE depurados para RAE"_w},
             {2020, com({"SITDEP", "INIEX", "CODREX"}),
              "Visualização de comentários RIE depurados"_w},
             {2120, com({"IGNRA", "INIEX", "CODGRUPORA"}),
              "Visualização de Comentários do RAE"_w}}) {
        SCOPED_TRACE(c.activity);
        // Only the list type is built here, not a window.
        const TIPOLISTACOM t = tipoListaCom(c.activity, kEx);
        EXPECT_EQ(t.acColunas, c.columns);
        EXPECT_EQ(t.cTitulo, c.title);
    }
    // 1899 belongs to no list, and its type reports activity 0.
    EXPECT_EQ(tipoListaCom(1899, kEx).nAtividade, 0);
    // The situation column of the depuration window: one button per situation, hidden on
    // an empty list.
    JANELALISTACOM* w = abre(2000);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->aoBotSit.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The buttons take the situation cells 21, 22 and 23, one per situation index 0 to 2, and
        // each tooltip names its situation.
        EXPECT_EQ(w->aoBotSit[i]->nIndCel, 21 + i);
        EXPECT_EQ(w->aoBotSit[i]->cToolTip(), "Sinalizar como \""_w + CDEPPARAC(i) + "\"");
    }
    EXPECT_FALSE(w->oGrpSit->lVisivel(true));
}

TEST_F(Listas, TheDepurationColoursByTheOwnersColourAndSituation) {
    const long cor = NRGB(200, 100, 50);
    // Situations 0 and 1 keep the owner's colour as the second value, with 0 first. Situation 2
    // gives 40% of each component instead: 200, 100, 50 becomes 80, 40, 20.
    EXPECT_EQ(coresLinhaComDep(cor, 0), (std::pair<long, long>{0, cor}));
    EXPECT_EQ(coresLinhaComDep(cor, 1), (std::pair<long, long>{0, cor}));
    EXPECT_EQ(coresLinhaComDep(cor, 2), (std::pair<long, long>{cor, NRGB(80, 40, 20)}));
    // "---" (no score) shows as "%..." after the item, and with no item the caption is "%..."
    // alone.
    EXPECT_EQ(cLegendaPerc("1.1", "---"), "1.1 - %...");
    EXPECT_EQ(cLegendaPerc("1.1", "55,0%"), "1.1 - 55,0%");
    EXPECT_EQ(cLegendaPerc("", "55,0%"), "%...");
}

TEST_F(Listas, RowsArePaintedInTheirOwnersColours) {
    // Two comments by the logged examiner and one by examiner 7, all on item 1.1.
    ASSERT_GT(novoRex(com("1.1", "-1", 2, "Valores definidos e divulgados.")), 0);
    ASSERT_GT(novoDe(7, "-1", 3, "Outro examinador comenta aqui."), 0);
    ASSERT_GT(novoRex(com("1.1", "-2", 3, "Riscos ainda sem avaliação."_w)), 0);
    cores();
    const long meu = base().oExam->nCorEx(kEx);
    const long dele = base().oExam->nCorEx(7);
    ASSERT_NE(meu, dele);
    // 1910: the logged examiner's rows in his colour, the other's in the grid's own; the first
    // row is current (selection colours), so rows 2 and 3 are read.
    JANELALISTACOM* w = abre(1910);
    ASSERT_NE(w, nullptr);
    // Large enough for all three rows to be painted.
    w->oBrw->oDlb->PosTam(0, 0, 600, 400);
    ASSERT_EQ(w->oBrw->nLinhas, 3);
    // Only rows 2 and 3 are searched, because row 1 is drawn selected. Returns 0 when neither row
    // belongs to `ex`.
    auto rowOf = [&](int ex) {
        for (int r = 2; r <= 3; ++r) {
            w->oBrw->MoveLinha(r);
            if (dados::nCampo(*table::area(w->nArea), "NUMEX") == ex) return r;
        }
        return 0;
    };
    const int mine = rowOf(kEx), his = rowOf(7);
    ASSERT_GT(mine, 0);
    ASSERT_GT(his, 0);
    EXPECT_EQ(corPintada(w, mine), meu);
    // In 1910 another examiner's row is not painted in his colour.
    EXPECT_NE(corPintada(w, his), dele);
    ASSERT_TRUE(w->oDlg->lFim());
    // 1920: every row in its owner's colour.
    w = abre(1920);
    ASSERT_NE(w, nullptr);
    w->oBrw->oDlb->PosTam(0, 0, 600, 400);
    // In 1920 every row, whoever owns it, is painted in its owner's colour.
    for (int r = 2; r <= 3; ++r) {
        w->oBrw->MoveLinha(r);
        const int ex = static_cast<int>(dados::nCampo(*table::area(w->nArea), "NUMEX"));
        EXPECT_EQ(corPintada(w, r), base().oExam->nCorEx(ex)) << r;
    }
}

TEST_F(Listas, ASituationOtherThanKeptIsPaintedFortyPercentOfTheWay) {
    ASSERT_GT(novoRex(com("1.1", "-1", 2, "Valores definidos e divulgados.")), 0);
    ASSERT_GT(novoRex(com("1.1", "-2", 3, "Riscos ainda sem avaliação."_w)), 0);
    // Copies the comments into the depuration table, where the second one is then rewritten with
    // situation 2.
    dep().ImportaREX();
    cores();
    // The second depurated comment is set aside (situation 2).
    {
        const int da = dep().nAbre();
        int field = 0;
        bool written = false;
        ASSERT_TRUE(dep().lValidaGrava(com("1.1", "-2", 3, "Riscos ainda sem avaliação."_w), 2,
                                       false, da, 2, field, true, true, written));
        dep().lFecha(da);
    }
    OPARMSIS->lDepuraREX = true;
    JANELALISTACOM* w = abre(2000);
    ASSERT_NE(w, nullptr);
    // Every situation shown (the bar's show-all button).
    for (BOTAOBITMAP* b : todos<BOTAOBITMAP>(static_cast<CONTINENTE*>(w->oBrw->oCtrlFiltro)))
        if (b->nIndCel == 16) b->bAcao();
    ASSERT_EQ(w->oBrw->nLinhas, 2);
    w->oBrw->oDlb->PosTam(0, 0, 600, 400);
    const long dono = base().oExam->nCorEx(kEx);
    int kept = 0, aside = 0;
    // Row numbers are assigned by each row's situation, so the test does not depend on the order
    // the rows are shown in.
    for (int r = 1; r <= w->oBrw->nLinhas; ++r) {
        w->oBrw->MoveLinha(r);
        (dados::nCampo(*table::area(w->nArea), "SITDEP") == 2 ? aside : kept) = r;
    }
    ASSERT_GT(aside, 0);
    ASSERT_GT(kept, 0);
    // The current row is drawn selected; read the other one.
    w->oBrw->MoveLinha(1);
    const int other = aside == 1 ? kept : aside;
    const int rowOther = other;
    if (other == aside) {
        w->oBrw->MoveLinha(kept);
        w->oBrw->oDlb->AtzConteudo(std::nullopt, kept);
    }
    (void)rowOther;
    // Whichever is not current is read; then the other way round.
    w->oBrw->oDlb->AtzConteudo(std::nullopt, kept);
    // Situation 2 is painted 40% of the way from black to the owner's colour; 250, 220, 120 would
    // give 100, 88, 48.
    EXPECT_EQ(corPintada(w, aside), NRGBTRANS({0, 0, 0}, ANRGB(dono), 0.4));
    w->oBrw->oDlb->AtzConteudo(std::nullopt, aside);
    EXPECT_EQ(corPintada(w, kept), dono);
    // With rows in the list, the situation buttons are visible.
    EXPECT_TRUE(w->oGrpSit->lVisivel(true));
}

TEST_F(Listas, TheScoreCaptionFollowsTheListAndTheScores) {
    JANELALISTACOM* w = abre(1900);
    ASSERT_NE(w, nullptr);
    // An empty list: "%..." and the button disabled; the action does nothing.
    EXPECT_EQ(w->oBotPerc->cTexto(), "%...");
    EXPECT_FALSE(w->oBotPerc->lHabilitado(true));
    // The score action does nothing on an empty list.
    EXPECT_FALSE(LCOMINDACAO(1));
    // A comment appended elsewhere reaches the list through the notification.
    ASSERT_GT(novoRex(com("1.1", "-1", 2, "Valores definidos e divulgados.")), 0);
    EXPECT_EQ(w->oBrw->nLinhas, 1);
    EXPECT_EQ(w->oBotPerc->cTexto(), "1.1 - %...");
    EXPECT_TRUE(w->oBotPerc->lHabilitado(true));
    // A score written by a second area: the scores' notification refreshes the caption.
    poePerc("1.1", 55);
    EXPECT_EQ(w->oBotPerc->cTexto(), "1.1 - 55,0%");
}

TEST_F(Listas, TheScoreSavedThroughTheScoreButtonAndWrittenElsewhereShowsInTheCaption) {
    ASSERT_TRUE(base().oPonEx->lChkRegsEx(-1, kEx));
    ASSERT_GT(novoRex(com("1.1", "-1", 2, "Valores definidos e divulgados.")), 0);
    struct Caso {
        int activity;
        const char* field; // the score each list shows
    };
    // 1900 shows the individual score PERC1 and 1910 the revised PERC2.
    for (const Caso k : {Caso{1900, "PERC1"}, Caso{1910, "PERC2"}}) {
        SCOPED_TRACE(k.activity);
        JANELALISTACOM* w = abre(k.activity);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->oBotPerc, nullptr);
        EXPECT_EQ(w->oBotPerc->cTexto().substr(0, 6), "1.1 - ");
        // The caption's button saves the cell, then edits the score of the comment's item.
        texto.nota = k.activity == 1900 ? 70 : 62.5;
        std::string title;
        // Armed before the click because the score dialog is modal; the dialog's title is taken
        // while it is up.
        clicaNoModal("Ok", [&title] {
            title = fromQString(QApplication::activeModalWidget()->windowTitle());
        });
        QTest::mouseClick(w->oBotPerc->oC3.data(), Qt::LeftButton);
        // The examiner number appears with five digits, so examiner 12 reads "00012", and the
        // title ends with the item.
        const std::string expected =
            std::string(k.activity == 1910 ? "Pontuação revista do "_w : "Pontuação do "_w) +
            "Examinador 00012 - ";
        EXPECT_EQ(title.substr(0, expected.size()), expected);
        EXPECT_EQ(title.substr(title.size() - 4), " 1.1") << title;
        // The caption now shows the score the fake editor reported, formatted by `texto`.
        EXPECT_EQ(w->oBotPerc->cTexto(), k.activity == 1900 ? "1.1 - 70,0%" : "1.1 - 62,5%");
        // A score written by another area of the table: the notification refreshes it.
        poePerc("1.1", 55, k.field);
        EXPECT_EQ(w->oBotPerc->cTexto(), "1.1 - 55,0%");
        // The other score does not show in this list.
        poePerc("1.1", 40, k.activity == 1900 ? "PERC2" : "PERC1");
        EXPECT_EQ(w->oBotPerc->cTexto(), "1.1 - 55,0%");
        ASSERT_TRUE(w->oDlg->lFim());
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Listas, TheScoreCaptionReadsWhatAnotherProgramCopyWroteAtTheNextRowMove) {
    ASSERT_TRUE(base().oPonEx->lChkRegsEx(-1, kEx));
    ASSERT_GT(novoRex(com("1.1", "-1", 2, "Valores definidos e divulgados.")), 0);
    ASSERT_GT(novoRex(com("1.1", "-1", 3, "Riscos sem acompanhamento.")), 0);
    JANELALISTACOM* w = abre(1900);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->oBrw->nLinhas, 2);
    EXPECT_EQ(w->oBotPerc->cTexto(), "1.1 - 10,0%"); // scored from the two comments
    // The other copy writes the score and tells this one nothing.
    const auto escreve = [this](double perc) {
        Copia other(folder(), kEx);
        dados::AreaPropria a(*other.base.oPonEx, 1);
        ASSERT_TRUE(a.ok());
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(kEx, 5) + dados::cPad("1.1", 7)));
        const long rec = a->recNo();
        ASSERT_TRUE(a->lockRecord(rec));
        a->fieldPut("PERC1", Value(perc));
        a->commit();
        a->unlockRecord(rec);
    };
    TABELA* g = w->oBrw->oDlb;
    // The key sent depends on whether row 1 is current, so each call leaves the current row for
    // the other of the two.
    const auto seta = [g] { g->TrataTecla(g->nLinAtual == 1 ? 40 : 38); };
    escreve(55);
    seta();
    EXPECT_EQ(w->oBotPerc->cTexto(), "1.1 - 55,0%");
    escreve(60);
    seta();
    EXPECT_EQ(w->oBotPerc->cTexto(), "1.1 - 60,0%");
    // The window's area of the scores closes with it.
    const std::size_t open = base().oPonEx->anArea.size();
    ASSERT_TRUE(w->oDlg->lFim());
    EXPECT_EQ(base().oPonEx->anArea.size(), open - 1);
}

TEST_F(Listas, ThePVsOfTheTeamReportGoByExaminerAndCodeAndTheListShowsTheirChange) {
    // Creates the visit tables the verification points are written to.
    criaTabelasVisita(base(), folder(), kEx);
    std::string codeA, codeB;
    const long recA = novoRa(com("1.1", "-1", 3, "Comentário com texto bastante."_w), codeA);
    const long recB = novoRa(com("1.1", "-2", 2, "Outro comentário com texto."_w), codeB);
    ASSERT_GT(recA, 0);
    ASSERT_GT(recB, 0);
    const std::string keyA = dados::cStrN(kEx, 5) + codeA;
    const std::string keyB = dados::cStrN(kEx, 5) + codeB;
    // The examiner number is right-aligned in five characters, with blanks in front.
    ASSERT_EQ(keyA.substr(0, 5), "   12");
    JANELALISTACOM* w = abre(2110);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->oBrw->nLinhas, 2);
    CELULACOM* c = cel(w);
    TABELA* g = w->oBrw->oDlb;
    // The rows of the two comments; the cell on B.
    int rowA = 0, rowB = 0;
    // The grid's order is not assumed; each row is matched to its comment through the record the
    // cell shows.
    for (int r = 1; r <= 2; ++r) {
        g->MoveParaLinha(r);
        (c->nReg == recA ? rowA : rowB) = r;
    }
    ASSERT_TRUE(rowA && rowB);
    g->MoveParaLinha(rowB);
    ASSERT_EQ(c->cCodRex, codeB);
    // "PVs?" painted: neither comment has a PV (cell 1).
    const auto painted = vigiaColuna(w, "PVS");
    g->Refresca();
    EXPECT_EQ(*painted, (std::map<long, int>{{recA, 1}, {recB, 1}}));
    painted->clear();
    // "PVs": the window of the comment the cell shows, found by its examiner in five
    // characters and its code; a PV is given to each comment meanwhile.
    std::string labels;
    int activity = 0;
    long shown = -1;
    // While the verification-point window is up, this records its activity and labels, gives each
    // comment a verification point, and counts the rows its browser shows.
    clicaNoModal("Fechar", [&] {
        activity = nAtividadePVsOVs();
        for (QLabel* l : QApplication::activeModalWidget()->findChildren<QLabel*>())
            labels += fromQString(l->text()) + "\n";
        novoPV(keyB);
        novoPV(keyA);
        QApplication::processEvents();
        if (SWBROWSER* b = oBrowserPVsOVs()) {
            b->Situa(true);
            shown = b->nLinhas;
        }
    });
    QTest::mouseClick(w->oBotPVs->oC3.data(), Qt::LeftButton);
    // 2400 is the activity the verification-point window reports.
    EXPECT_EQ(activity, 2400);
    // The window is for the comment in the cell (B), and A's code is not among its labels.
    EXPECT_NE(labels.find("Cód: "_w + codeB), std::string::npos) << labels;
    EXPECT_EQ(labels.find("Cód: "_w + codeA), std::string::npos) << labels;
    EXPECT_EQ(shown, 1); // only this comment's PV
    EXPECT_EQ(oJanelaPVsOVs(), nullptr);
    // Closed: the list was painted again, both rows with a PV (cell 2), the cell still on B.
    EXPECT_EQ(listaComRel(), w);
    // Closing the window repainted the list, and both rows now show they have a verification
    // point.
    EXPECT_EQ(*painted, (std::map<long, int>{{recA, 2}, {recB, 2}}));
    EXPECT_EQ(c->nReg, recB);
    // A double click on a row (the grid's mouse handlers) opens the same window for that row's
    // comment.
    labels.clear();
    clicaNoModal("Fechar", [&] {
        for (QLabel* l : QApplication::activeModalWidget()->findChildren<QLabel*>())
            labels += fromQString(l->text()) + "\n";
    });
    // A point 4 pixels inside the text column and inside row A, counted from the first row on
    // screen.
    const QPoint at(g->anColX.at(coluna(w, "TEXTO")) + 4,
                    g->nAltBotao + 2 + (rowA - g->nPrimLinTela) * g->nAltLinha + 4);
    // Press, release and double click, in the order the grid's mouse handlers receive them.
    g->CliqEsq(at.x(), at.y());
    g->SoltaEsq(at.x(), at.y());
    g->DClique(at.x(), at.y());
    EXPECT_EQ(c->nReg, recA);
    EXPECT_NE(labels.find("Cód: "_w + codeA), std::string::npos) << labels;
    EXPECT_TRUE(bipes.empty());
}

TEST_F(Listas, ActionsWithoutACommentOnlyBeep) {
    JANELALISTACOM* w = abre(2010);
    ASSERT_NE(w, nullptr);
    // Copying with no comment in the cell fails and beeps once.
    EXPECT_FALSE(LCOMDEPACAO(2));
    EXPECT_EQ(bipes, std::vector<int>{16});
    ASSERT_TRUE(w->oDlg->lFim());
    w = abre(2110);
    ASSERT_NE(w, nullptr);
    // Action 3 with no comment and the unknown action 99 both fail, adding one beep each.
    EXPECT_FALSE(LCOMRELACAO(3));
    EXPECT_FALSE(LCOMRELACAO(99));
    EXPECT_EQ(bipes, (std::vector<int>{16, 48, 16}));
    // Form 9 on an empty list goes by items.
    EXPECT_TRUE(LCOMRELACAO(5));
    EXPECT_TRUE(LCOMRELACAO(6));
    EXPECT_EQ(pedidos, (std::vector<std::string>{"FORM9 1.1 -", "FORM9R 1.1 -"}));
}

TEST_F(Listas, ClosingRunsTheAfterClosingActionOnce) {
    JANELALISTACOM* w = abre(1920);
    ASSERT_NE(w, nullptr);
    // The window's own close button is used.
    QTest::mouseClick(w->oBotFechar->oC3.data(), Qt::LeftButton);
    // The close finishes once the events are processed, and the holder is empty afterwards.
    QApplication::processEvents();
    EXPECT_EQ(listaComInd(), nullptr);
    // A write after the close reaches no window.
    ASSERT_GT(novoRex(com("1.1", "-1", 2, "Valores definidos e divulgados.")), 0);
    // The opener forgot the window: the same activity opens a new one.
    EXPECT_NE(abre(1920), nullptr);
}

TEST_F(Listas, ARefusedSaveStopsEveryActionThatSavesFirstAndKeepsTheText) {
    const long rex = novoRex(com("1.1", "-1", 2, "Valores definidos e divulgados."));
    ASSERT_GT(rex, 0);
    struct Caso {
        int activity;
        std::vector<std::function<bool()>> saving;
    };
    const std::vector<Caso> casos = {
        {1900, {[] { return LCOMINDACAO(1); }, [] { return LCOMINDACAO(4); }}},
        {2100,
         {[] { return LCOMRELACAO(4); }, [] { return LCOMRELACAO(5); },
          [] { return LCOMRELACAO(6); }}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.activity);
        JANELALISTACOM* w = abre(k.activity);
        ASSERT_NE(w, nullptr);
        CELULACOM* c = cel(w);
        ASSERT_NE(c, nullptr);
        // A new comment with only an item and a text: the sign is missing.
        c->Conteudo(0);
        c->oBotItem->uValor(Value(std::string("1.1")));
        digita(c->oGetTexto, "Há ações isoladas de melhoria."_w);
        messages_.clear();
        for (const auto& action : k.saving) {
            // Each refused action leaves the text and the new record in place and adds one
            // message.
            EXPECT_FALSE(action());
            EXPECT_EQ(textoCel(c), "Há ações isoladas de melhoria."_w);
            EXPECT_EQ(c->nReg, 0);
        }
        EXPECT_EQ(messages_.size(), k.saving.size());
        // Closing is refused too; the window stays with the text.
        EXPECT_FALSE(w->oDlg->lFim());
        EXPECT_EQ(abre(k.activity), w);
        EXPECT_EQ(textoCel(c), "Há ações isoladas de melhoria."_w);
        EXPECT_TRUE(pedidos.empty());
        fechaForcado(w);
    }
    // Only the comment made at the start is in the table.
    EXPECT_EQ(count(), 1);
}

TEST_F(Listas, ADepurationListThatRefusesToCloseKeepsTheOtherTypeFromImporting) {
    OPARMSIS->lDepuraREX = true;
    ASSERT_GT(novoRex(com("1.1", "-1", 2, "Valores definidos e divulgados.")), 0);
    JANELALISTACOM* w = abre(2000);
    ASSERT_NE(w, nullptr);
    CELULACOM* c = cel(w);
    ASSERT_NE(c, nullptr);
    ASSERT_GT(c->nReg, 0);
    // A text too short to be saved: the window refuses to close.
    digita(c->oGetTexto, "Curto");
    // A second comment written after the list opened; only an import would bring it into the
    // depuration table.
    ASSERT_GT(novoRex(com("1.1", "-2", 3, "Riscos ainda sem avaliação."_w)), 0);
    auto depurados = [this] {
        dados::AreaPropria a(dep(), 1);
        long n = 0;
        for (a->goTop(); !a->eof(); a->skip())
            ++n;
        return n;
    };
    ASSERT_EQ(depurados(), 1);
    // Asking for the other depuration type would need this list to close. It does not, so nothing
    // is imported and the list stays.
    EDICAOCOMDEP(2020);
    EXPECT_EQ(listaComDep(), w);
    EXPECT_EQ(textoCel(c), "Curto");
    EXPECT_EQ(depurados(), 1);
    // Once the list has gone, the other type imports and opens.
    fechaForcado(w);
    QApplication::processEvents();
    // With the list gone, the request imports and opens the 2020 list.
    EDICAOCOMDEP(2020);
    EXPECT_EQ(depurados(), 2);
    ASSERT_NE(listaComDep(), nullptr);
    EXPECT_EQ(listaComDep()->nAtividade, 2020);
}

TEST_F(Listas, TheScoreGridOpensWithoutSavingTheCell) {
    ASSERT_GT(novoRex(com("1.1", "-1", 2, "Valores definidos e divulgados.")), 0);
    JANELALISTACOM* w = abre(1900);
    ASSERT_NE(w, nullptr);
    CELULACOM* c = cel(w);
    c->Conteudo(0);
    c->oBotItem->uValor(Value(std::string("1.2")));
    digita(c->oGetTexto, "Texto em digitação."_w);
    // The score grid (activity 2200) opens while the unsaved new comment stays in the cell.
    EXPECT_TRUE(LCOMINDACAO(2));
    EXPECT_EQ(nQdPontAtividade(), 2200);
    EXPECT_EQ(textoCel(c), "Texto em digitação."_w);
    EXPECT_EQ(c->nReg, 0);
    // The grid window is closed, if it opened, before the test continues.
    if (JANELA* g = oQdPontJanela()) g->lFim();
    // The form takes the item of the comment in the cell, not the list's row (1.1).
    c->oBotTop->uValor(Value(std::string("-1")));
    c->oBotSinal->uValor(Value(2));
    if (c->oBotReq) c->oBotReq->uValor(Value(1));
    pedidos.clear();
    // The comment is now complete, so the form action saves it and asks for form 1A with the
    // cell's item 1.2 and examiner 12.
    EXPECT_TRUE(LCOMINDACAO(4));
    ASSERT_GT(c->nReg, 0);
    EXPECT_EQ(pedidos, std::vector<std::string>{"FORM1A 1.2 12"});
}

TEST_F(Listas, TheCellAlwaysShowsTheCurrentRow) {
    cores();
    const long mine = novoRex(com("1.1", "-1", 2, "Valores definidos e divulgados."));
    const long his = novoDe(7, "-1", 3, "Outro examinador comenta aqui.");
    // 1910: the other examiner's comment is read-only in the cell.
    JANELALISTACOM* w = abre(1910);
    ASSERT_NE(w, nullptr);
    CELULACOM* c = cel(w);
    // At every row the cell shows the area's current record, and only the logged examiner's
    // comment can be modified.
    for (int r = 1; r <= w->oBrw->nLinhas; ++r) {
        w->oBrw->oDlb->MoveParaLinha(r);
        EXPECT_EQ(c->nReg, table::area(w->nArea)->recNo());
        EXPECT_EQ(c->lPodeModif, c->nReg == mine) << r;
    }
    EXPECT_TRUE(c->nReg == mine || c->nReg == his);
    ASSERT_TRUE(w->oDlg->lFim());
    // 1900: deleting the last comment leaves a blank new comment.
    w = abre(1900);
    ASSERT_NE(w, nullptr);
    c = cel(w);
    EXPECT_EQ(c->nReg, mine);
    // The answer to the message the deletion shows.
    answers = {1};
    // Deleting the only comment empties the list and leaves a blank new comment with no score
    // caption.
    EXPECT_TRUE(c->lExclui());
    EXPECT_EQ(w->oBrw->nLinhas, 0);
    EXPECT_EQ(c->nReg, 0);
    EXPECT_EQ(c->cTitulo(), "Novo comentário RIE"_w);
    EXPECT_EQ(w->oBotPerc->cTexto(), "%...");
    // A notification while a new comment is typed keeps its text.
    c->oBotItem->uValor(Value(std::string("1.1")));
    digita(c->oGetTexto, "Texto em digitação."_w);
    // The notification adds the row while the cell keeps the new text and record 0.
    ASSERT_GT(novoRex(com("1.1", "-2", 3, "Riscos ainda sem avaliação."_w)), 0);
    EXPECT_EQ(w->oBrw->nLinhas, 1);
    EXPECT_EQ(textoCel(c), "Texto em digitação."_w);
    EXPECT_EQ(c->nReg, 0);
}

TEST_F(Listas, TheOkSituationTicksTheSelectionAndSavesAtOnce) {
    OPARMSIS->lDepuraREX = true;
    ASSERT_GT(novoRex(com("1.1", "-1", 2, "Valores definidos e divulgados.")), 0);
    JANELALISTACOM* w = abre(2000);
    ASSERT_NE(w, nullptr);
    auto* c = dynamic_cast<CELULACOMDEP*>(cel(w));
    ASSERT_NE(c, nullptr);
    ASSERT_GT(c->nReg, 0);
    EXPECT_TRUE(w->oGrpSit->lVisivel(true));
    // Situation 1 is saved at once and also ticks the selection, both in the table and in the
    // cell.
    w->aoBotSit.at(1)->bAcao();
    dados::AreaPropria a(dep(), 1);
    a->goTo(c->nReg);
    EXPECT_EQ(dados::nCampo(*a, "SITDEP"), 1);
    EXPECT_TRUE(a->fieldGet("SELRA").logical());
    EXPECT_TRUE(c->lSelRA);
    // Set aside: unticked, and the list (hiding set-aside comments) moves on.
    w->aoBotSit.at(2)->bAcao();
    a->goTo(c->nReg ? c->nReg : 1);
    a->goTo(1);
    EXPECT_EQ(dados::nCampo(*a, "SITDEP"), 2);
    EXPECT_FALSE(a->fieldGet("SELRA").logical());
}

TEST_F(Listas, ACommentShownByTheOtherCopyRefusesThisCopysSave) {
    const long rec = novoRex(com("1.1", "-1", 2, "Texto original salvo."));
    ASSERT_GT(rec, 0);
    const auto held = dir_.path() / "held";
    const auto done = dir_.path() / "done";
    // The child process is another copy of the program. The files "held" and "done" sequence the
    // two: the child signals once it holds the lock, and it keeps the lock until the parent has
    // tried its save.
    const pid_t child = spawn([&] {
        // The other copy's list shows the comment in its cell, which holds its lock.
        JANELALISTACOM* w = abre(1900);
        // The child fails unless its cell shows the comment and holds its lock.
        if (!w || !cel(w) || cel(w)->nReg != rec || !cel(w)->lTravado) return false;
        // It appends two comments of its own meanwhile.
        if (novoRex(com("1.2", "-1", 2, "Primeiro acréscimo da outra cópia."_w)) == 0) return false;
        if (novoRex(com("1.2", "-1", 3, "Segundo acréscimo da outra cópia."_w)) == 0) return false;
        writeFileBytes(held, "1");
        waitForFile(done);
        fechaForcado(w);
        return true;
    });
    waitForFile(held);
    JANELALISTACOM* w = abre(1900);
    ASSERT_NE(w, nullptr);
    CELULACOM* c = cel(w);
    ASSERT_EQ(c->nReg, rec);
    // The child holds the lock, so this copy's cell shows the comment without locking it.
    EXPECT_FALSE(c->lTravado);
    digita(c->oGetTexto, "Texto original salvo. Acréscimo."_w);
    messages_.clear();
    // The save is refused with the message about another window, the text stays in the cell, and
    // the stored text is unchanged.
    EXPECT_FALSE(LCOMINDACAO(4));
    ASSERT_FALSE(texts().empty());
    EXPECT_EQ(texts().back(),
              "Não é possível gravar o comentário.\rVerifique se ele está aberto em "
              "outra janela."_w);
    EXPECT_EQ(textoCel(c), "Texto original salvo. Acréscimo."_w);
    EXPECT_EQ(gravado(rex(), rec), "Texto original salvo.");
    // Lets the child close its list and release the lock; the child must then have succeeded.
    writeFileBytes(done, "1");
    ASSERT_TRUE(succeeded(child));
    // The other copy's appends appear after a refresh (the bar on their item).
    w->bExibeItem("1.2");
    EXPECT_EQ(w->oBrw->nLinhas, 2);
    // Released: the comment shown was saved when the list moved to the other item.
    EXPECT_EQ(gravado(rex(), rec), "Texto original salvo. Acréscimo."_w);
    EXPECT_EQ(textoCel(c), "Primeiro acréscimo da outra cópia."_w);
}

TEST_F(Listas, AKilledProgramLosesOnlyTheCommentInTheCell) {
    const pid_t child = spawn([&] {
        JANELALISTACOM* w = abre(1900);
        if (!w || !cel(w)) return false;
        CELULACOM* c = cel(w);
        // A complete comment; moving the cell to a new comment saves it.
        preenche(c, "-1", 2, "Primeiro comentário completo."_w);
        // Moving off it saves it; another new comment is being typed when killed.
        if (!c->Conteudo(0) || c->nReg != 0) return false;
        // The second comment exists only in the cell when the process is killed.
        preenche(c, "-2", 3, "Segundo comentário em digitação."_w);
        ::kill(::getpid(), SIGKILL);
        return true;
    });
    EXPECT_FALSE(succeeded(child));
    // Clears the locks the killed process left behind, so the table can be read.
    rex().nDestrava();
    std::vector<std::string> read;
    {
        dados::AreaPropria a(rex(), 1);
        for (a->goTop(); !a->eof(); a->skip())
            read.push_back(dados::cCampoDecripto(*a, "TEXTO"));
    }
    EXPECT_EQ(read, std::vector<std::string>{"Primeiro comentário completo."_w});
    // The independent xBase reader sees the one whole record.
    const std::string out = saidaXBaseComIndice(dir_.path(), "COMREX", "COMREX1", "NUMEX CODREX");
    ASSERT_FALSE(out.empty());
    EXPECT_NE(out.find("REC|"), std::string::npos) << out;
    std::size_t recs = 0;
    // Each "REC|" is counted once, because the search restarts one character past the last match.
    for (std::size_t pos = 0; (pos = out.find("REC|", pos)) != std::string::npos; ++pos)
        ++recs;
    EXPECT_EQ(recs, 1u) << out;
}

TEST_F(Listas, TheBatchCopyReleasesTheCellsLockAndKnowsWhenItCannotTakeItBack) {
    ASSERT_GT(novoRex(com("1.1", "-1", 2, "Valores definidos e divulgados.")), 0);
    // After the import, record 1 is saved with situation 1 and the selection ticked, so it can be
    // copied to the team report.
    dep().ImportaREX();
    {
        const int da = dep().nAbre();
        int field = 0;
        bool written = false;
        ASSERT_TRUE(dep().lValidaGrava(com("1.1", "-1", 2, "Valores definidos e divulgados."), 1,
                                       true, da, 1, field, true, true, written));
        dep().lFecha(da);
    }
    JANELALISTACOM* w = abre(2010);
    ASSERT_NE(w, nullptr);
    auto* c = dynamic_cast<CELULACOMDEP*>(cel(w));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->nReg, 1);
    ASSERT_TRUE(c->lTravado);
    // "<< Copiar este": released around the copy and taken back.
    EXPECT_TRUE(LCOMDEPACAO(2));
    EXPECT_TRUE(c->lTravado);
    dados::AreaPropria a(ra(), 1);
    long n = 0;
    for (a->goTop(); !a->eof(); a->skip())
        ++n;
    EXPECT_EQ(n, 1);
    // "Copiar...": another window takes the comment while the batch runs; the cell learns it
    // no longer holds the lock.
    auto other = std::make_unique<Copia>(folder(), 7);
    // Each step of the batch copy lets the second copy take record 1. Afterwards the cell reports
    // that it no longer holds the lock, while the window and its row remain.
    instalaPassoCopiaRA([&](int) { other->base.oComDep->lTrava(1); });
    EXPECT_TRUE(LCOMDEPACAO(3));
    instalaPassoCopiaRA({});
    EXPECT_FALSE(c->lTravado);
    EXPECT_EQ(listaComDep(), w);
    EXPECT_EQ(w->oBrw->nLinhas, 1);
    // The second copy's lock is released before it goes away.
    other->base.oComDep->nDestrava(1);
    other.reset();
}

} // namespace
