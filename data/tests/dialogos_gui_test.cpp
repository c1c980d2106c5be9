// The examiner, examiner-score and consensus dialogs driven as a user would.

#include "data/base/registros.h"
#include "data/base/termos.h"
#include "support/numtext.h"
#include "support/qtext.h"
#include "testsupport/data/avaliacaofixture.h"
#include "testsupport/faults.h"
#include "testsupport/testsupport.h"
#include "testsupport/toolkit/fakes.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/radio.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vorlap::test {
namespace {

// The scoring model's editor as a frame with one entry for the score.
class EditorMoldura : public EDITORPON {
public:
    // Builds the score editor as a frame holding one text entry bound to the shared value. A score
    // of -1 means no score yet and leaves the entry as five blanks. Any other score is formatted
    // five wide with one decimal and padded to five characters, so 55.5 appears as its
    // five-character text.
    EditorMoldura(JANELA* dialog, double score) {
        frame = SWMOLDURA(3, true, dialog);
        *valor = score == -1 ? std::string(5, ' ') : dados::cPad(STR(score, 5, 1), 5);
        edit = SWTEXTO(dados::vinculoDe(valor), 0, 60, false, false, frame);
    }
    bool lVerifica() override { return true; }
    // Reads back whatever the user typed. AtzVariavel first copies the entry's text into the bound
    // value; without it the old value would be read. Blank text gives -1, which matches the
    // constructor's convention, so "     " gives -1 and " 42  " gives 42.
    double nValPerc() override {
        edit->AtzVariavel();
        const std::string t = dados::semBrancos(valor->text());
        return t.empty() ? -1 : VAL(t);
    }
    // Returns the fixed detail "{}" whatever was typed, so no detail reaches the dialogs under
    // test.
    std::string cValDetPon() override { return "{}"; }
    CONTROLE* oControle() override { return frame; }
    // The tests treat the entry's widget as a QLineEdit, so they can clear it and type into it
    // with key events.
    QLineEdit* linha() const { return static_cast<QLineEdit*>(edit->oC3.data()); }

    MOLDURA* frame = nullptr;
    CAIXAEDICAO* edit = nullptr;
    // Held through a shared_ptr because the entry's binding from vinculoDe is made from this same
    // pointer; the entry and nValPerc must see one value.
    std::shared_ptr<Value> valor = std::make_shared<Value>();
};

class DialogosTest : public AvaliacaoTest {
protected:
    void SetUp() override {
        // Cleared before each test, ahead of the watchdog and the base setup.
        JANELAAPLICATIVO::aoFimPrincipal() = nullptr;
        // A test that fails inside a modal dialog must not hang: whatever is still open
        // after a while is closed.
        vigia = new QTimer;
        vigia->setSingleShot(true);
        QObject::connect(vigia, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) w->close();
        });
        vigia->start(20000);
        AvaliacaoTest::SetUp();
        // Each dialog that builds a scoring editor passes through here. The hook records the
        // dialog in janela for the singleShot bodies to drive, and appends an owned editor. Later
        // openings add more editors, which is why the multi-case test uses editores.back().
        pontuacao.criaEditor = [this](JANELA* dialog, double score, const std::string&) {
            janela = dialog;
            editores.push_back(std::make_unique<EditorMoldura>(dialog, score));
            return editores.back().get();
        };
    }
    void TearDown() override {
        // Deleted first, so the watchdog cannot fire during a later test. processEvents then
        // delivers anything the closed dialogs still have queued, before the base teardown removes
        // their data.
        delete vigia;
        QApplication::processEvents();
        AvaliacaoTest::TearDown();
    }

    // The shown window whose caption begins with the text.
    static QWidget* aberta(const char* caption) {
        // Returns the first visible top-level window whose caption starts with the given text, or
        // null when there is none.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle().startsWith(QString::fromUtf8(caption))) return w;
        return nullptr;
    }
    static QPushButton* botao(JANELA* w, const char* caption) {
        // Matches the caption exactly. Null means no such button, which one test uses to check
        // that a button is absent.
        for (auto* b : w->oC3->findChildren<QPushButton*>())
            if (b->text() == caption) return b;
        return nullptr;
    }
    static void clica(JANELA* w, const char* caption) {
        QPushButton* b = botao(w, caption);
        // This ASSERT returns only from clica, not from the test. The caption is streamed so the
        // failure names the missing button.
        ASSERT_NE(b, nullptr) << caption;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Types UTF-8 text as key events into the widget.
    static void digita(QWidget* w, const std::string& utf8) {
        // Focus is set first, then each character is sent as its own key click with Key_unknown
        // and the character as its text. Accented letters such as "ã" therefore arrive through the
        // widget's normal input path, as if typed.
        w->setFocus();
        for (const QChar c : QString::fromUtf8(utf8.c_str()))
            QTest::sendKeyEvent(QTest::KeyAction::Click, w, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    static void limpa(QLineEdit* e) {
        // Select-all followed by Delete empties the entry through key events, the same way a user
        // would.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
    }
    // Opens a new area on the examiner-score table in order 1 and seeks the key. The key is the
    // examiner as five characters followed by the item padded to seven, so examiner 12345 and item
    // "1.1" gives "12345" plus "1.1    ". The area is left on the found row for the caller.
    int areaPonEx(int examiner, const std::string& item) {
        const int area = base.oPonEx->nAbre();
        table::area(area)->setOrder(1);
        dados::lBusca(*table::area(area), dados::cStrN(examiner, 5) + dados::cPad(item, 7));
        return area;
    }
    int areaItem(const std::string& item) {
        // Seeks -1 as four characters plus the item padded to seven, in whatever order nAbre
        // leaves the area.
        const int area = base.oPonItem->nAbre();
        dados::lBusca(*table::area(area), dados::cStrN(-1, 4) + dados::cPad(item, 7));
        return area;
    }
    double campo(SHAREDDBF&, int area, const char* f) {
        table::WorkArea* a = table::area(area);
        // Re-reads the current record, so a value written by the dialog, or by another process, is
        // seen rather than a cached one.
        a->goTo(a->recNo());
        return dados::nCampo(*a, f);
    }

    FixedServices services;
    QTimer* vigia = nullptr;
    // Stays null until some dialog creates an editor. One refusal test relies on this to prove no
    // dialog was built.
    JANELA* janela = nullptr;
    std::vector<std::unique_ptr<EditorMoldura>> editores;
};

TEST_F(DialogosTest, AnIndividualScoreIsTypedAndSaved) {
    ASSERT_TRUE(base.oCtrl->LogIn(12345, 1));
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, 12345));
    const int area = areaPonEx(12345, "1.1");
    std::string ident, titulo;
    // lEdita blocks in the dialog's modal loop, so the user's actions are queued to run once that
    // loop starts.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(janela, nullptr);
        ident = static_cast<CAIXADIALOGOVORLANE*>(janela)->cIdent;
        titulo = janela->cTexto();
        EXPECT_EQ(botao(janela, "Percentual original: "), nullptr);
        limpa(editores[0]->linha());
        digita(editores[0]->linha(), "55.5");
        clica(janela, "Ok");
    });
    // false asks for the first, not the revised, score. Both PERC1 and PERC2 then take the typed
    // value.
    EXPECT_TRUE(base.oPonEx->lEdita(nullptr, nullptr, area, false));
    EXPECT_EQ(ident, "PonExMacFat1/12345");
    EXPECT_EQ(titulo, "Pontuação do Avaliador 12345 -  para o item 1.1"_w);
    EXPECT_EQ(pontuacao.exPedido, 12345); // the automatic proposal is offered
    EXPECT_EQ(pontuacao.candPedido, 0);
    EXPECT_DOUBLE_EQ(campo(*base.oPonEx, area, "PERC1"), 55.5);
    EXPECT_DOUBLE_EQ(campo(*base.oPonEx, area, "PERC2"), 55.5);
    // The slot and the editor are released: the row opens again.
    EXPECT_TRUE(base.oPonEx->lTrava(table::area(area)->recNo()));
    base.oPonEx->nDestrava();
    base.oPonEx->lFecha(area);
}

TEST_F(DialogosTest, ARevisedScoreShowsTheOriginalAndNoProposal) {
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, kDono));
    const int area = areaPonEx(kDono, "1.2");
    std::string titulo;
    bool rotulo = false;
    // The revised dialog shows the original score as a label, and rotulo records whether any
    // child's text starts with it.
    QTimer::singleShot(0, [&] {
        titulo = janela->cTexto();
        for (auto* l : janela->oC3->findChildren<QWidget*>())
            if (l->property("text").toString().startsWith("Percentual original: ")) rotulo = true;
        limpa(editores[0]->linha());
        digita(editores[0]->linha(), "80");
        clica(janela, "Ok");
    });
    // Revised score: only PERC2 takes the typed 80, and PERC1 stays -1. The title starts with the
    // owner's number padded to five digits.
    EXPECT_TRUE(base.oPonEx->lEdita(nullptr, nullptr, area, true));
    EXPECT_TRUE(rotulo);
    EXPECT_EQ(titulo.rfind("Pontuação revista do Avaliador 00100"_w, 0), 0u);
    EXPECT_EQ(pontuacao.exPedido, 0);
    EXPECT_DOUBLE_EQ(campo(*base.oPonEx, area, "PERC1"), -1);
    EXPECT_DOUBLE_EQ(campo(*base.oPonEx, area, "PERC2"), 80);
    base.oPonEx->lFecha(area);
}

TEST_F(DialogosTest, RefusedScoreDialogsOpenNothing) {
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, 7));
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, kDono));
    int area = areaPonEx(7, "1.1");
    // Two refusals, both before any dialog opens. First, the revised score of another examiner's
    // row. Second, a row whose slot was already taken by lTrava. Each refusal leaves an
    // information message.
    EXPECT_FALSE(base.oPonEx->lEdita(nullptr, nullptr, area, true));
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao).back(),
              "Não é permitido alterar a pontuação de outro Avaliador."_w);
    base.oPonEx->lFecha(area);
    area = areaPonEx(kDono, "1.1");
    ASSERT_TRUE(base.oPonEx->lTrava(table::area(area)->recNo()));
    EXPECT_FALSE(base.oPonEx->lEdita(nullptr, nullptr, area, false));
    EXPECT_EQ(
        shown(Mensagem::Tipo::Informacao).back(),
        "Não é possível alterar a pontuação para esse item agora.\rVerifique se ela está sendo alterada em outra janela."_w);
    EXPECT_EQ(janela, nullptr);
    base.oPonEx->nDestrava();
    base.oPonEx->lFecha(area);
}

TEST_F(DialogosTest, ARefusedOkKeepsWhatWasTyped) {
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, kDono));
    const int area = areaPonEx(kDono, "8.1");
    // A grave warning makes Ok refuse outright. With grave switched to false, the same warning
    // becomes a confirmation question.
    pontuacao.avisos = {"sem PF"};
    pontuacao.grave = true;
    std::string kept;
    QTimer::singleShot(0, [&] {
        limpa(editores[0]->linha());
        digita(editores[0]->linha(), "42");
        clica(janela, "Ok");
        EXPECT_FALSE(janela->lFinalizado);
        kept = editores[0]->linha()->text().toStdString();
        // A No to the warning question keeps it open as well.
        pontuacao.grave = false;
        messages_.clear();
        clica(janela, "Ok");
        EXPECT_FALSE(janela->lFinalizado);
        clica(janela, "Cancelar");
    });
    // The sink answers 2 ("Não") to every message, so the confirmation keeps the dialog open. It
    // is installed before lEdita, and the queued body runs only inside the dialog.
    installMessageSink([this](const Mensagem& m) {
        messages_.push_back(m);
        return 2; // "Não"
    });
    EXPECT_FALSE(base.oPonEx->lEdita(nullptr, nullptr, area, false));
    EXPECT_EQ(dados::semBrancos(kept), "42");
    EXPECT_EQ(shown(Mensagem::Tipo::Confirmacao).size(), 1u);
    EXPECT_DOUBLE_EQ(campo(*base.oPonEx, area, "PERC1"), -1);
    // Neither attempt wrote anything: PERC1 is unchanged and the update stamp DHATZ1 stays blank.
    EXPECT_EQ(dados::semBrancos(dados::cCampo(*table::area(area), "DHATZ1")), "");
    base.oPonEx->lFecha(area);
}

TEST_F(DialogosTest, StageOneWithAWideRangeNeedsTenLetters) {
    ASSERT_TRUE(base.oPonItem->lChkRegs(-1));
    const int area = areaItem("1.1");
    table::WorkArea* a = table::area(area);
    ASSERT_TRUE(dados::lGravaRegistro(*base.oPonItem, *a, a->recNo(), [](table::WorkArea& w) {
        // Sets a mean of 73.3, a median of 70 and an amplitude of 30. The amplitude is above 20,
        // so stage one demands a discussion.
        return w.fieldPut("MED", 73.3) && w.fieldPut("MDNA", 70) && w.fieldPut("VAR", 30);
    }));
    std::string info, kept;
    QTimer::singleShot(0, [&] {
        for (auto* l : janela->oC3->findChildren<QWidget*>())
            if (l->property("text").toString().startsWith("M"))
                info += fromQString(l->property("text").toString());
        auto* box = janela->oC3->findChildren<QPlainTextEdit*>().at(0);
        limpa(editores[0]->linha());
        digita(editores[0]->linha(), "70");
        // "Discussão" is nine characters, so the first Ok is refused and the text stays. Appending
        // "!" brings it to ten, and the second Ok is accepted.
        digita(box, "Discussão");
        clica(janela, "Ok");
        EXPECT_FALSE(janela->lFinalizado);
        kept = box->toPlainText().toStdString();
        digita(box, "!");
        clica(janela, "Ok");
    });
    EXPECT_TRUE(base.oPonItem->lEdita(nullptr, nullptr, area, 1));
    EXPECT_NE(info.find("Média: 73.3%    Mediana: 70.0%    Amplitude: 30.0%"_w), std::string::npos);
    EXPECT_EQ(kept, "Discussão");
    EXPECT_EQ(
        shown(Mensagem::Tipo::Informacao).at(0),
        "Para item com divergência entre percentuais individuais superior a 20%, a Discussão do Consenso é mandatória, com pelo menos 10 letras."_w);
    a->goTo(a->recNo());
    EXPECT_DOUBLE_EQ(dados::nCampo(*a, "PERCC1"), 70);
    EXPECT_DOUBLE_EQ(dados::nCampo(*a, "PERCC2"), 70);
    EXPECT_EQ(dados::cCampoDecripto(*a, "DISCU1"), "Discussão!"_w);
    EXPECT_EQ(pontuacao.exPedido, 0);
    // The consensus dialog asks for the candidate's proposal (-1) and for no examiner's.
    EXPECT_EQ(pontuacao.candPedido, -1);
    base.oPonItem->lFecha(area);
}

TEST_F(DialogosTest, AFailedWriteKeepsTheDialogOpenWithWhatWasTyped) {
    ASSERT_TRUE(base.oPonItem->lChkRegs(-1));
    const int area = areaItem("8.1");
    std::string kept;
    bool openAfterFailure = false;
    QTimer::singleShot(0, [&] {
        auto* box = janela->oC3->findChildren<QPlainTextEdit*>().at(0);
        limpa(editores[0]->linha());
        digita(editores[0]->linha(), "90");
        digita(box, "Relato que não pode se perder");
        {
            // For the life of this object the next file write fails as a full disk. The braces end
            // it before the second Ok, so only the first save fails.
            FileFaults disk(1, FileFaults::Kind::DiskFull);
            clica(janela, "Ok");
        }
        openAfterFailure = !janela->lFinalizado;
        kept = box->toPlainText().toStdString();
        clica(janela, "Ok");
    });
    EXPECT_TRUE(base.oPonItem->lEdita(nullptr, nullptr, area, 1));
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(kept, "Relato que não pode se perder");
    // Exactly one alert reports the failed write. The retry then stores both the score and the
    // encrypted report.
    EXPECT_EQ(shown(Mensagem::Tipo::Alerta).size(), 1u);
    table::WorkArea* a = table::area(area);
    a->goTo(a->recNo());
    EXPECT_DOUBLE_EQ(dados::nCampo(*a, "PERCC1"), 90);
    EXPECT_EQ(dados::cCampoDecripto(*a, "DISCU1"), "Relato que não pode se perder"_w);
    base.oPonItem->lFecha(area);
}

TEST_F(DialogosTest, StageTwoDifferentFromStageOneNeedsADiscussion) {
    ASSERT_TRUE(base.oPonItem->lChkRegs(-1));
    const int area = areaItem("1.2");
    table::WorkArea* a = table::area(area);
    ASSERT_TRUE(dados::lGravaRegistro(*base.oPonItem, *a, a->recNo(), [](table::WorkArea& w) {
        // Stage one already holds 60. A stage-two score of 65 without any discussion is refused
        // with one information message, and Cancel leaves PERCC2 at 60.
        return w.fieldPut("PERCC1", 60) && w.fieldPut("PERCC2", 60);
    }));
    QTimer::singleShot(0, [&] {
        limpa(editores[0]->linha());
        digita(editores[0]->linha(), "65");
        clica(janela, "Ok");
        EXPECT_FALSE(janela->lFinalizado);
        clica(janela, "Cancelar");
    });
    EXPECT_FALSE(base.oPonItem->lEdita(nullptr, nullptr, area, 2));
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao).size(), 1u);
    a->goTo(a->recNo());
    EXPECT_DOUBLE_EQ(dados::nCampo(*a, "PERCC2"), 60);
    base.oPonItem->lFecha(area);
}

using MesmoExaminador = DialogosTest;

// A score saved by another copy of the same examiner after the dialog read it (a copy whose
// write did not wait for the row's slot): the Ok asks, "Cancelar" keeps the dialog with what
// was typed and the other copy's score stored, "Sim" replaces it.
TEST_F(MesmoExaminador, AScoreSavedByTheOtherCopyMeanwhileIsAskedAboutAndTheTypedScoreKept) {
    struct Caso {
        const char* nome;
        bool consenso; // the consensus dialog, else the examiner's
        int etapa;     // the consensus stage; the examiner's: 2 for the revised score
        const char* item;
        const char* perc;  // the score's field
        const char* discu; // the discussion's field, "" when the dialog has none
    };
    const Caso casos[] = {
        {"examiner score", false, 1, "1.1", "PERC1", ""},
        {"revised examiner score", false, 2, "1.2", "PERC2", ""},
        {"consensus score", true, 1, "1.1", "PERCC1", "DISCU1"},
        {"post-visit consensus score", true, 2, "1.2", "PERCC2", "DISCU2"},
    };
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, kDono));
    ASSERT_TRUE(base.oPonItem->lChkRegs(-1));
    const std::string where = folder();
    // The returned value is read each time a question is asked, so setting *answer before each Ok
    // picks that step's reply.
    const std::shared_ptr<int> answer = answerQuestions(1);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The table that owns the case's row, used to read fields back and to close the area.
        SHAREDDBF& t = c.consenso ? static_cast<SHAREDDBF&>(*base.oPonItem) : *base.oPonEx;
        const int area = c.consenso ? areaItem(c.item) : areaPonEx(kDono, c.item);
        const long record = table::area(area)->recNo();
        // Re-reads the case's record and returns the decrypted field. It returns empty for the
        // examiner dialogs, which have no discussion.
        auto texto = [&](const char* f) {
            table::WorkArea* a = table::area(area);
            a->goTo(record);
            return *f ? dados::cCampoDecripto(*a, f) : std::string();
        };
        *answer = 2; // "Cancelar"
        messages_.clear();
        bool openAfterCancel = false;
        std::string kept, keptDiscussion, discussionAfterCancel;
        double scoreAfterCancel = 0;
        QTimer::singleShot(0, [&] {
            limpa(editores.back()->linha());
            digita(editores.back()->linha(), "55.5");
            QPlainTextEdit* box =
                c.consenso ? janela->oC3->findChildren<QPlainTextEdit*>().at(0) : nullptr;
            if (box) digita(box, "Discussão desta janela.");
            // The other copy, logged in as the same examiner, saves the row.
            const int child = spawn([&] {
                OutraCopia other(where, kDono);
                SHAREDDBF* o = other.base.oPonEx.get();
                if (c.consenso) {
                    other.base.oPonItem = std::make_unique<PONITEMDBF>();
                    other.base.oPonItem->Cria(&other.base, where, kDono, &other.pontuacao);
                    o = other.base.oPonItem.get();
                }
                dados::AreaPropria a(*o, 1);
                return a.ok() && dados::lGravaRegistro(
                                     *o, *a, record,
                                     [&](table::WorkArea& w) {
                                         bool ok = w.fieldPut(c.perc, 33.3);
                                         // The encrypted write comes first in the expression, so
                                         // it runs even when the score's fieldPut failed.
                                         if (*c.discu)
                                             ok = dados::GravaCripto(
                                                      w, c.discu, "Discussão da outra cópia."_w) &&
                                                  ok;
                                         return ok;
                                     },
                                     true);
            });
            // The child must finish before Ok, so the stored row has already changed when the
            // dialog compares it with what it loaded.
            EXPECT_TRUE(succeeded(child));
            // First Ok: the question is answered "Cancelar". The dialog must stay open with the
            // typed score and discussion, while the stored row keeps the other copy's values.
            clica(janela, "Ok");
            openAfterCancel = !janela->lFinalizado;
            kept = editores.back()->linha()->text().toStdString();
            if (box) keptDiscussion = fromQString(box->toPlainText());
            scoreAfterCancel = campo(t, area, c.perc);
            discussionAfterCancel = texto(c.discu);
            *answer = 1; // "Sim"
            // Second Ok, answered "Sim": the typed score and discussion replace the other copy's.
            clica(janela, "Ok");
        });
        if (c.consenso)
            EXPECT_TRUE(base.oPonItem->lEdita(nullptr, nullptr, area, c.etapa));
        else
            EXPECT_TRUE(base.oPonEx->lEdita(nullptr, nullptr, area, c.etapa == 2));
        // The same question appears exactly twice, once for each Ok.
        EXPECT_EQ(
            shown(Mensagem::Tipo::Pergunta),
            (std::vector<std::string>(
                2, "A pontuação foi alterada em outra janela depois que esta janela foi "_w
                   "carregada.\r\nDeseja substituir a pontuação gravada pela desta janela?"_w)));
        EXPECT_TRUE(openAfterCancel);
        EXPECT_EQ(dados::semBrancos(kept), "55.5");
        EXPECT_DOUBLE_EQ(scoreAfterCancel, 33.3);
        EXPECT_DOUBLE_EQ(campo(t, area, c.perc), 55.5);
        if (*c.discu) {
            EXPECT_EQ(keptDiscussion, "Discussão desta janela."_w);
            EXPECT_EQ(discussionAfterCancel, "Discussão da outra cópia."_w);
            EXPECT_EQ(texto(c.discu), "Discussão desta janela."_w);
        }
        // Each case closes its own area before the next case opens another.
        t.lFecha(area);
    }
}

TEST_F(DialogosTest, TheCreatorRegistersHimself) {
    std::string titulo, ident;
    bool numeroHabil = true;
    QTimer::singleShot(0, [&] {
        // The creator's dialog is found by its caption. The examiner number field (edits[1]) is
        // expected to be prefilled with 12345 and disabled.
        QWidget* dlg = aberta("Cadastramento");
        ASSERT_NE(dlg, nullptr);
        titulo = fromQString(dlg->windowTitle());
        auto edits = dlg->findChildren<QLineEdit*>();
        ASSERT_GE(edits.size(), 6);
        numeroHabil = edits[1]->isEnabled();
        EXPECT_EQ(edits[1]->text(), "12345");
        QPushButton* ok = nullptr;
        for (auto* b : dlg->findChildren<QPushButton*>())
            if (b->text() == "Ok") ok = b;
        // Ok without initials is refused with an alert, and the dialog stays visible.
        QTest::mouseClick(ok, Qt::LeftButton); // no initials
        EXPECT_TRUE(dlg->isVisible());
        limpa(edits[2]);
        digita(edits[2], "João Araújo");
        limpa(edits[0]);
        // Initials typed in lower case are stored in upper case and padded to four, so "ja"
        // becomes "JA  ".
        digita(edits[0], "ja");
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_TRUE(base.oExam->lEdita(true, nullptr, 0, 12345, false));
    EXPECT_EQ(titulo, "Cadastramento do Avaliador criador da avaliação"_w);
    EXPECT_FALSE(numeroHabil);
    EXPECT_EQ(shown(Mensagem::Tipo::Alerta).at(0), "As iniciais do Avaliador são mandatórias."_w);
    EXPECT_EQ(base.oExam->cIniciais(12345), "JA  ");
    EXPECT_EQ(dados::semBrancosDireita(base.oExam->cNomeEx(12345)), "João Araújo"_w);
    EXPECT_EQ(base.oExam->nCorEx(12345), 14737663);
    EXPECT_EQ(base.oExam->nCandEx(12345), -1);
}

TEST_F(DialogosTest, ACancelledCreatorDialogChangesNothing) {
    QTimer::singleShot(0, [&] {
        QWidget* dlg = aberta("Cadastramento");
        ASSERT_NE(dlg, nullptr);
        for (auto* b : dlg->findChildren<QPushButton*>())
            if (b->text() == "Cancelar") QTest::mouseClick(b, Qt::LeftButton);
    });
    // Cancel makes lEdita return false and leaves no record for examiner 12345.
    EXPECT_FALSE(base.oExam->lEdita(true, nullptr, 0, 12345, false));
    EXPECT_FALSE(base.oExam->lExisteExam(12345));
}

TEST_F(DialogosTest, ChangingAnExaminerIsModeless) {
    // Creates examiner 7 directly, so there is a row to change.
    ASSERT_TRUE(base.oExam->lAtzExam(7, -1, "AB", "Ana", "", "", "", true, 0, 0, "", 1));
    const int area = base.oExam->nAbre();
    table::area(area)->goTop();
    // With its last argument true, this lEdita returns while the dialog stays open. lFocoEdicao
    // then finds that dialog by record number and hands it back through the pointer.
    ASSERT_TRUE(base.oExam->lEdita(false, nullptr, area, 0, true));
    JANELA* open = nullptr;
    ASSERT_TRUE(base.oExam->lFocoEdicao(table::area(area)->recNo(), Value(), &open));
    EXPECT_EQ(static_cast<CAIXADIALOGOVORLANE*>(open)->cIdent, "Examinador/00007");
    EXPECT_EQ(open->cTexto(), "Modificação de Avaliador"_w);
    auto edits = open->oC3->findChildren<QLineEdit*>();
    // An existing examiner's number cannot be edited. The fourth entry is typed into and later
    // read back from TEL.
    EXPECT_FALSE(edits[1]->isEnabled());
    limpa(edits[3]);
    digita(edits[3], "9999");
    QPushButton* ok = nullptr;
    for (auto* b : open->oC3->findChildren<QPushButton*>())
        if (b->text() == "Ok") ok = b;
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(open->lFinalizado);
    // After Ok, no change dialog remains open for record 1.
    EXPECT_FALSE(base.oExam->lFocoEdicao(1, Value()));
    dados::AreaPropria a(*base.oExam);
    // Reads the row back through a separate area, keyed by the number as five characters.
    ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(7, 5)));
    EXPECT_EQ(dados::semBrancosDireita(dados::cCampoDecripto(*a, "TEL")), "9999");
    EXPECT_EQ(dados::nCampo(*a, "COR"), 1);
    base.oExam->lFecha(area);
}

} // namespace
} // namespace vorlap::test
