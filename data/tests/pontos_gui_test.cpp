// The group dialog of the verification points and the visit-observation dialog driven as a
// user would.

#include "data/base/servicoseditores.h"
#include "data/base/termos.h"
#include "data/visita/cargos.h"
#include "data/visita/locais.h"
#include "data/visita/ponver.h"
#include "support/qtext.h"
#include "testsupport/data/comentarios_fixture.h"
#include "testsupport/data/pontosfixture.h"
#include "testsupport/tela.h"
#include "toolkit/combo.h"
#include "toolkit/janela.h"
#include "toolkit/metrics.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

namespace vorlap::test {
namespace {

using namespace dados;

class PontosDialogos : public ComentariosTest {
protected:
    void SetUp() override {
        ComentariosTest::SetUp();
        criaTabelasVisita(base(), folder(), kEx);
        for (const char* place : {"FABRICA", "SEDE"}) {
            const int area = base().oLocais->nAbre();
            ASSERT_TRUE(base().oLocais->lFimEdita(area, 0, place, true));
            base().oLocais->lFecha(area);
        }
        // A test that fails inside a dialog must not hang.
        vigia_ = new QTimer;
        vigia_->setSingleShot(true);
        QObject::connect(vigia_, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) w->close();
        });
        vigia_->start(30000);
        messages_.clear();
    }
    void TearDown() override {
        delete vigia_;
        installEditorServices({});
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        QApplication::processEvents();
        ComentariosTest::TearDown();
    }
    PONVERDBF& pv() { return pontosDe(base()); }

    // Clicks the first push button whose text equals the caption exactly. When no button matches,
    // the failure is recorded with the caption and the test goes on.
    static void clica(QWidget* w, const char* caption) {
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << caption;
    }
    // Clears the box with select-all and Delete, then sends each character as a separate key click
    // carrying its text, so the widget's own key handling runs as it would for a user. An empty
    // string leaves the box cleared.
    static void digita(QWidget* e, const std::string& utf8) {
        e->setFocus();
        if (auto* l = qobject_cast<QLineEdit*>(e)) l->selectAll();
        if (auto* p = qobject_cast<QPlainTextEdit*>(e)) p->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        for (const QChar c : QString::fromUtf8(utf8.c_str()))
            QTest::sendKeyEvent(QTest::KeyAction::Click, e, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    // The controls of a kind in a container tree, in creation order.
    template <typename T>
    static void procura(CONTROLE* c, std::vector<T*>& out) {
        // Walks depth-first, a container before its children, so the indexes into out follow
        // creation order. The tests below rely on this, for example nine BOTAOCOMBO where index 2
        // is the first panel's sign.
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        if (auto* k = dynamic_cast<CONTINENTE*>(c))
            for (CONTROLE* f : k->aoFilho)
                procura(f, out);
    }
    struct Linha {
        std::string code, group, place, role;
        int sign = 0;
    };
    // Reads the points in index order 1. Place and role are decrypted and stripped of trailing
    // blanks, so comparisons do not depend on field padding.
    std::vector<Linha> linhas() {
        std::vector<Linha> out;
        AreaPropria a(pv(), 1);
        for (a->goTop(); !a->eof(); a->skip())
            out.push_back({cCampo(*a, "CODPV"), cCampo(*a, "CODGRUPOPV"),
                           semBrancosDireita(cCampoDecripto(*a, "LOCAL")),
                           semBrancosDireita(cCampoDecripto(*a, "CARGO")),
                           static_cast<int>(nCampo(*a, "PFOM"))});
        return out;
    }
    // A team-report comment; its key and record.
    std::string comentario(const std::string& item, const std::string& topic, int sign,
                           const std::string& text, long* record = nullptr) {
        // Writes a comment through the comment table's validate-and-write call in an area of its
        // own, which is closed again. The returned key is the examiner number padded to five
        // characters plus the new code.
        const int area = ra().nAbre();
        std::string code, group;
        long rec = 0;
        int field = 0;
        bool written = false;
        EXPECT_TRUE(ra().lValidaGrava(code, group, "", "", com(item, topic, sign, text), false,
                                      area, rec, field, true, true, false, written));
        ra().lFecha(area);
        if (record) *record = rec;
        return cStrN(kEx, 5) + code;
    }
    // Counts every record of the comments table in order 0. Used to check that a retried save adds
    // just one comment.
    long contaComentarios() {
        AreaPropria a(ra(), 0);
        long n = 0;
        for (a->goTop(); !a->eof(); a->skip())
            ++n;
        return n;
    }

    // Created in SetUp and deleted in TearDown.
    QTimer* vigia_ = nullptr;
};

TEST_F(PontosDialogos, AGroupOfThreeRowsIsTypedAndAnEmptiedGroupIsRefused) {
    // The dialog is modal, so lEditaPVs only returns once it closes. singleShot(0) queues the
    // steps so they run inside the dialog's own event loop, where activeModalWidget is the dialog.
    const int area = pv().nAbre();
    std::string titulo;
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        titulo = fromQString(dlg->windowTitle());
        // The dialog has one memo for the text, one place combo per row and sixteen line edits,
        // four per row: edits[4*row] is the role and edits[4*row+1] the contact.
        auto memos = dlg->findChildren<QPlainTextEdit*>();
        ASSERT_EQ(memos.size(), 1);
        digita(memos[0], "Verificar a rotina de compras.");
        auto combos = dlg->findChildren<QComboBox*>();
        ASSERT_EQ(combos.size(), 4);
        auto edits = dlg->findChildren<QLineEdit*>();
        ASSERT_EQ(edits.size(), 16);
        for (int row = 0; row < 3; ++row) {
            // Combo index 1 is FABRICA and 2 is SEDE, as the expected places show: rows 0 and 2 go
            // to SEDE and row 1 to FABRICA. The fourth row stays empty and is not written.
            combos[row]->setCurrentIndex(row == 1 ? 1 : 2); // FABRICA, SEDE
            digita(edits[4 * row], row == 2 ? "vigia" : "gerente");
        }
        digita(edits[4 * 0 + 1], "Ana");
        clica(dlg, "Ok");
    });
    // Opens the inclusion dialog for topic 1.1-1; it returns true once Ok has saved. The three
    // rows get codes 001 to 003 and share group 00012001.
    EXPECT_TRUE(pv().lEditaPVs(true, nullptr, area, false, "", std::string("1.1-1"), {}, 3, ""));
    EXPECT_EQ(titulo, "Inclusão de Pontos de Verificação"_w);
    auto l = linhas();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].code, "001");
    EXPECT_EQ(l[2].code, "003");
    EXPECT_EQ(l[0].place, "SEDE");
    EXPECT_EQ(l[1].place, "FABRICA");
    // The role typed as "vigia" is read back as VIGIA.
    EXPECT_EQ(l[2].role, "VIGIA");
    for (const auto& r : l)
        EXPECT_EQ(r.group, "00012001");

    // The group again: every row emptied is refused, the dialog stays; cancelled, nothing
    // changed and the rows are free again.
    table::area(area)->setOrder(1);
    // Order 1 and goTop put the area on the group's first point, which lEditaPVs(false, ...) opens
    // for modification.
    table::area(area)->goTop();
    bool ficou = false;
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        titulo = fromQString(dlg->windowTitle());
        auto combos = dlg->findChildren<QComboBox*>();
        auto edits = dlg->findChildren<QLineEdit*>();
        for (int row = 0; row < 3; ++row) {
            // Index 0 of each place combo clears the place. With role and contact emptied too, no
            // row is left to keep.
            combos[row]->setCurrentIndex(0);
            digita(edits[4 * row], "");
            digita(edits[4 * row + 1], "");
        }
        clica(dlg, "Ok");
        // Read right after Ok, so it is true only if the refusal left the dialog open.
        ficou = dlg->isVisible();
        clica(dlg, "Cancelar");
    });
    EXPECT_FALSE(pv().lEditaPVs(false, nullptr, area, false, "", {}, {}, {}, ""));
    EXPECT_EQ(titulo, "Modificação de Pontos de Verificação"_w);
    EXPECT_TRUE(ficou);
    EXPECT_EQ(
        shown(Mensagem::Tipo::Alerta),
        std::vector<std::string>{
            "Informe pelo menos um Ponto de Verificação com Local, Cargo e Contato.\r\r"
            "Se desejar excluir vários Pontos de Verificação, utilize o botão de exclusão da janela anterior."_w});
    // After Cancelar all three rows remain. Locking record 1 succeeds, which shows the dialog
    // released its hold on the group.
    EXPECT_EQ(linhas().size(), 3u);
    EXPECT_TRUE(pv().lTrava(1L));
    pv().nDestrava(1L);
    pv().lFecha(area);
}

// A point of a comment written through the group halves; the area positioned on it.
int pontoDoComentario(PONVERDBF& t, const std::string& key, const std::string& place) {
    // Reads a new group from the comment key as the dialog would, fills one row and writes it. The
    // area is left open for the caller to close.
    const int area = t.nAbre();
    GRUPOPV g;
    EXPECT_TRUE(t.lLeGrupoPV(true, area, false, key, {}, {}, {}, "", g));
    g.cTexto = "Verificar o procedimento de compras.";
    g.aDet[0] = DETPV{place, "GERENTE", "Ana", " ", ""};
    EXPECT_TRUE(t.lGravaGrupoPV(area, g));
    return area;
}

TEST_F(PontosDialogos, TheSignCheckChangesTheSignOfTheSavedComment) {
    // The sign check installed here turns sign 2 into 3 and returns true; any other sign is left
    // alone and it returns false. The comment below is written with sign 2, so the check fires.
    installEditorServices({[](const std::string&, int& sign) {
        if (sign != 2) return false;
        sign = 3;
        return true;
    }});
    long comRec = 0;
    const std::string key = comentario("1.1", "-1", 2, "Comentário com texto bastante."_w, &comRec);
    const int area = pontoDoComentario(pv(), key, "SEDE");
    const long record = table::area(area)->recNo();
    // lEditaObs opens the observation dialog without blocking. lFocoEdicao then finds the dialog
    // open for the record, hands it out through dlg, and returns false once the dialog has closed.
    ASSERT_TRUE(pv().lEditaObs(area, nullptr));
    JANELA* dlg = nullptr;
    ASSERT_TRUE(pv().lFocoEdicao(record, Value(), &dlg));
    EXPECT_EQ(dlg->cTexto(), "Registro de Observação da Visita"_w);
    // lSinaliza on the point is refused while the observation dialog holds it.
    EXPECT_FALSE(pv().lSinaliza(area, record, 1)); // the open dialog comes first
    auto memos = dlg->oC3->findChildren<QPlainTextEdit*>();
    ASSERT_EQ(memos.size(), 4); // two comments, the point, the observation
    digita(memos[0], "Comentário corrigido depois da visita."); // the text changed
    digita(memos[3], "Visto na visita ao almoxarifado.");
    std::vector<BOTAOCOMBO*> combos;
    // Nine combos in creation order; index 2 is the first panel's sign.
    procura(dlg, combos);
    ASSERT_EQ(combos.size(), 9u);
    // The scoring check refuses after the sign check: the button shows the new sign.
    copia->pontuacao.validacao = 4;
    clica(dlg->oC3, "Ok");
    EXPECT_TRUE(pv().lFocoEdicao(record, Value()));
    // Value 3 and its label show that the sign check had already run and reached the button before
    // the scoring check refused the save.
    EXPECT_EQ(combos[2]->uValor().number(), 3);
    EXPECT_EQ(combos[2]->cTextoSel(), CPFOMPARAC(3));
    copia->pontuacao.validacao = 0;
    // With the scoring check passing, the second Ok saves; processEvents lets the dialog finish
    // closing.
    clica(dlg->oC3, "Ok");
    QApplication::processEvents();
    EXPECT_FALSE(pv().lFocoEdicao(record, Value()));
    AreaPropria c(ra(), 0);
    c->goTo(comRec);
    // The comment keeps sign 3 and the corrected text, the point keeps the observation, and the
    // point's own PFOM follows to 3.
    EXPECT_EQ(nCampo(*c, "PFOM"), 3);
    EXPECT_EQ(cCampoDecripto(*c, "TEXTO"), "Comentário corrigido depois da visita."_w);
    AreaPropria p(pv(), 0);
    p->goTo(record);
    EXPECT_EQ(cCampoDecripto(*p, "OBS"), "Visto na visita ao almoxarifado."_w);
    EXPECT_EQ(nCampo(*p, "PFOM"), 3); // the point moved with its comment
    pv().lFecha(area);
}

TEST_F(PontosDialogos, ANewSecondCommentJoinsTheOriginsGroupAndNuloVoidsTheOrigin) {
    long origin = 0;
    const std::string key = comentario("1.1", "-1", 3, "Comentário com texto bastante."_w, &origin);
    const int area = pontoDoComentario(pv(), key, "SEDE");
    const long record = table::area(area)->recNo();
    ASSERT_TRUE(pv().lEditaObs(area, nullptr));
    JANELA* dlg = nullptr;
    ASSERT_TRUE(pv().lFocoEdicao(record, Value(), &dlg));
    std::vector<BOTAOCOMBO*> combos;
    procura(dlg, combos);
    ASSERT_EQ(combos.size(), 9u);
    // Indexes 6 and 7 are the second panel's sign and requirement. Typing in memos[1] turns that
    // panel into a new comment.
    combos[6]->uValor(Value(3));
    combos[7]->uValor(Value(1));
    auto memos = dlg->oC3->findChildren<QPlainTextEdit*>();
    digita(memos[1], "Novo comentário escrito na visita.");
    clica(dlg->oC3, "Ok");
    QApplication::processEvents();
    ASSERT_FALSE(pv().lFocoEdicao(record, Value()));
    std::string originGroup;
    {
        AreaPropria c(ra(), 0);
        c->goTo(origin);
        // The origin's group code is read before the Nulo step, to find the group afterwards.
        originGroup = cCampo(*c, "CODGRUPORA");
    }
    // Opened again: the new comment is in the second panel; "Nulo" voids the origin.
    table::area(area)->goTo(record);
    ASSERT_TRUE(pv().lEditaObs(area, nullptr));
    ASSERT_TRUE(pv().lFocoEdicao(record, Value(), &dlg));
    memos = dlg->oC3->findChildren<QPlainTextEdit*>();
    EXPECT_EQ(fromQString(memos[1]->toPlainText()), "Novo comentário escrito na visita."_w);
    QCheckBox* nulo = nullptr;
    for (auto* b : dlg->oC3->findChildren<QCheckBox*>())
        if (b->text() == "Nulo") nulo = b;
    ASSERT_NE(nulo, nullptr);
    // Checking Nulo on the origin's panel and saving sets IGNRA on the origin comment.
    QTest::mouseClick(nulo, Qt::LeftButton);
    clica(dlg->oC3, "Ok");
    QApplication::processEvents();
    EXPECT_FALSE(pv().lFocoEdicao(record, Value()));
    AreaPropria c(ra(), 3);
    // Order 3 finds the origin by its group code. The next record is the new comment, whose group
    // shares the origin's first eight characters.
    ASSERT_TRUE(lBusca(*c, originGroup));
    EXPECT_TRUE(c->fieldGet("IGNRA").logical());
    c->skip();
    ASSERT_FALSE(c->eof());
    EXPECT_EQ(cCampo(*c, "CODGRUPORA").substr(0, 8), originGroup.substr(0, 8));
    EXPECT_EQ(cCampoDecripto(*c, "TEXTO"), "Novo comentário escrito na visita."_w);
    EXPECT_EQ(linhas().size(), 1u); // the point stays
    pv().lFecha(area);
}

TEST_F(PontosDialogos, AnObservationOfFiveLettersIsRefusedAndAMissingOriginTold) {
    // The row of the contact's fields, each as wide as its value, is wider than 800 pixels.
    const Tela1024 tela;
    const std::string key = comentario("1.1", "-1", 3, "Comentário com texto bastante."_w);
    const int area = pontoDoComentario(pv(), key, "SEDE");
    const long record = table::area(area)->recNo();
    ASSERT_TRUE(pv().lEditaObs(area, nullptr));
    JANELA* dlg = nullptr;
    ASSERT_TRUE(pv().lFocoEdicao(record, Value(), &dlg));
    auto memos = dlg->oC3->findChildren<QPlainTextEdit*>();
    // "Curta" has five letters, under the ten an observation needs when it is not empty.
    digita(memos[3], "Curta");
    clica(dlg->oC3, "Ok");
    EXPECT_TRUE(dlg->oC3->isVisible());
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao),
              std::vector<std::string>{
                  "A observação, quando informada, deve ter pelo menos 10 letras."_w});
    // The close box with changes asks first; "no" keeps it open.
    installMessageSink([this](const Mensagem& m) {
        messages_.push_back(m);
        return 0;
    });
    // Closing with unsaved changes asks first. The "no" answer keeps the dialog, as lFocoEdicao
    // still finds it.
    dlg->oC3->close();
    QApplication::processEvents();
    EXPECT_TRUE(pv().lFocoEdicao(record, Value()));
    EXPECT_EQ(shown(Mensagem::Tipo::Confirmacao).back(),
              "Descartar o que foi digitado nesta Observação da Visita?"_w);
    digita(memos[3], "");
    clica(dlg->oC3, "Ok"); // an empty observation is accepted
    QApplication::processEvents();
    EXPECT_FALSE(pv().lFocoEdicao(record, Value()));

    // The origin comment deleted: the dialog is refused.
    {
        // Order 1 finds the comment by its key, and the record is deleted through lGravaRegistro
        // like any other table write.
        AreaPropria c(ra(), 1);
        ASSERT_TRUE(lBusca(*c, key));
        ASSERT_TRUE(lGravaRegistro(ra(), *c, c->recNo(),
                                   [](table::WorkArea& w) { return w.deleteRecord(); }));
    }
    messages_.clear();
    table::area(area)->goTo(record);
    // With its origin comment gone, lEditaObs refuses the point and shows the message below.
    EXPECT_FALSE(pv().lEditaObs(area, nullptr));
    EXPECT_EQ(
        shown(Mensagem::Tipo::Informacao),
        std::vector<std::string>{
            "Não é possível registrar a Observação da Visita agora.\r"
            "Verifique se o PV ou algum Comentário RA correspondente está sendo alterado em outra janela."_w});
    EXPECT_TRUE(pv().lTrava(record)); // nothing left held
    pv().nDestrava(record);
    pv().lFecha(area);
}

TEST_F(PontosDialogos, ARefusedCommentSaveKeepsEveryTextAndSavesOnceLater) {
    const std::string key = comentario("1.1", "-1", 3, "Comentário com texto bastante."_w);
    const int area = pontoDoComentario(pv(), key, "SEDE");
    // Another point of the same comment, held by another copy.
    pontoDoComentario(pv(), key, "FABRICA");
    table::area(area)->setOrder(1);
    table::area(area)->goTop();
    const long record = table::area(area)->recNo();
    const auto done = dir_.path() / "done";
    // Another copy holds slot 2 until the done file appears.
    const int child = outraCopiaSegura(folder(), 2, done);
    ASSERT_TRUE(pv().lEditaObs(area, nullptr));
    JANELA* dlg = nullptr;
    ASSERT_TRUE(pv().lFocoEdicao(record, Value(), &dlg));
    std::vector<BOTAOCOMBO*> combos;
    procura(dlg, combos);
    ASSERT_EQ(combos.size(), 9u); // item, topic, sign, requirement twice; the situation
    combos[1]->uValor(Value(std::string("-2"))); // the origin comment to another topic
    combos[3]->uValor(Value(1));
    combos[6]->uValor(Value(3)); // the new comment's sign and requirement
    combos[7]->uValor(Value(2));
    auto memos = dlg->oC3->findChildren<QPlainTextEdit*>();
    digita(memos[1], "Novo comentário escrito depois da visita.");
    digita(memos[3], "Observado na visita ao almoxarifado.");
    // Counted before Ok, to check afterwards that the retried save writes the new comment only
    // once.
    const long antes = contaComentarios();
    // The save is refused while the other copy holds its point. The dialog stays open with both
    // typed texts and an alert is shown.
    clica(dlg->oC3, "Ok");
    QApplication::processEvents();
    EXPECT_TRUE(pv().lFocoEdicao(record, Value())); // still open
    EXPECT_EQ(fromQString(memos[1]->toPlainText()), "Novo comentário escrito depois da visita."_w);
    EXPECT_EQ(fromQString(memos[3]->toPlainText()), "Observado na visita ao almoxarifado."_w);
    EXPECT_FALSE(shown(Mensagem::Tipo::Alerta).empty());
    // lTrava fails because the dialog holds the point again. If it did succeed, the comma
    // expression releases the lock at once, so the test leaves no lock behind.
    EXPECT_FALSE(pv().lTrava(record) && (pv().nDestrava(record), true)); // held again
    // The done file ends the other copy's hold, so the second Ok saves.
    writeFileBytes(done, "1");
    ASSERT_TRUE(succeeded(child));
    clica(dlg->oC3, "Ok");
    QApplication::processEvents();
    EXPECT_FALSE(pv().lFocoEdicao(record, Value()));
    EXPECT_EQ(contaComentarios(), antes + 1); // one new comment, not two
    AreaPropria c(ra(), 1);
    ASSERT_TRUE(lBusca(*c, key));
    // The origin comment now sits under topic 1.1-2.
    EXPECT_EQ(semBrancosDireita(cCampo(*c, "CODCRIT")), "1.1-2");
    const std::string group = cCampo(*c, "CODGRUPORA").substr(0, 8);
    c->skip();
    ASSERT_FALSE(c->eof());
    EXPECT_EQ(cCampo(*c, "CODGRUPORA").substr(0, 8), group); // joined the origin's group
    // Both points of the comment keep sign 3.
    for (const auto& l : linhas())
        EXPECT_EQ(l.sign, 3);
    pv().lFecha(area);
}

using MesmoExaminador = PontosDialogos;

// An observation or one of its comments saved by another copy of the same examiner after the
// dialog read it (a copy whose write did not wait for the slot): the Ok asks, "Cancelar" keeps
// the dialog with every text and the other copy's text stored, "Sim" replaces it.
TEST_F(MesmoExaminador, AnObservationSavedByTheOtherCopyMeanwhileIsAskedAboutAndTheTextKept) {
    // Each case names the stored field, the table it lives in and the memo typed into.
    struct Caso {
        const char* nome;
        bool comentario; // the panel's team-report comment, else the point's observation
        int memo;        // the box typed into
        const char* campo;
        const char* pergunta;
    };
    const Caso casos[] = {
        {"observation", false, 3, "OBS",
         "A observação foi alterada em outra janela depois que esta janela foi carregada.\r\n"
         "Deseja substituir a observação gravada pela desta janela?"},
        {"team-report comment", true, 0, "TEXTO",
         "O comentário foi alterado em outra janela depois que esta janela foi carregada.\r\n"
         "Deseja substituir o comentário gravado pelo desta janela?"},
    };
    const std::string where = folder();
    // Each question message is answered with the value in *answer, set before each Ok: 2 for
    // Cancelar, 1 for Sim.
    const std::shared_ptr<int> answer = answerQuestions(1);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        long comRec = 0;
        const std::string key =
            comentario("1.1", "-1", 3, "Comentário com texto bastante."_w, &comRec);
        const int area = pontoDoComentario(pv(), key, "SEDE");
        const long record = table::area(area)->recNo();
        // The record compared is the comment's record in the comment case and the point's record
        // otherwise.
        SHAREDDBF& t = c.comentario ? static_cast<SHAREDDBF&>(ra()) : pv();
        const long alvo = c.comentario ? comRec : record;
        // Reads the stored field decrypted, in a new area each time, so it sees the other copy's
        // write.
        auto gravado = [&] {
            AreaPropria a(t, 0);
            a->goTo(alvo);
            return cCampoDecripto(*a, c.campo);
        };
        ASSERT_TRUE(pv().lEditaObs(area, nullptr));
        JANELA* dlg = nullptr;
        ASSERT_TRUE(pv().lFocoEdicao(record, Value(), &dlg));
        auto memos = dlg->oC3->findChildren<QPlainTextEdit*>();
        ASSERT_EQ(memos.size(), 4);
        digita(memos[c.memo], "Texto escrito nesta janela.");
        // The other copy, logged in as the same examiner, saves the record.
        const int child = spawn([&] {
            Copia other(where, kEx);
            criaTabelasVisita(other.base, where, kEx);
            SHAREDDBF& o =
                c.comentario ? static_cast<SHAREDDBF&>(*other.base.oComRa) : pontosDe(other.base);
            AreaPropria a(o, 0);
            return a.ok() && lGravaRegistro(
                                 o, *a, alvo,
                                 [&](table::WorkArea& w) {
                                     return GravaCripto(w, c.campo, "Texto da outra cópia."_w);
                                 },
                                 true);
        });
        ASSERT_TRUE(succeeded(child));
        *answer = 2; // "Cancelar"
        messages_.clear();
        clica(dlg->oC3, "Ok");
        QApplication::processEvents();
        // Asserted, because the following lines use the still-open dialog.
        ASSERT_TRUE(pv().lFocoEdicao(record, Value())); // still open
        EXPECT_EQ(fromQString(memos[c.memo]->toPlainText()), "Texto escrito nesta janela.");
        EXPECT_EQ(gravado(), "Texto da outra cópia."_w);
        // Exactly one question is asked, the one that belongs to the case.
        EXPECT_EQ(shown(Mensagem::Tipo::Pergunta), std::vector<std::string>{fromUtf8(c.pergunta)});
        *answer = 1; // "Sim"
        clica(dlg->oC3, "Ok");
        QApplication::processEvents();
        EXPECT_FALSE(pv().lFocoEdicao(record, Value()));
        EXPECT_EQ(gravado(), "Texto escrito nesta janela.");
        pv().lFecha(area);
    }
}

} // namespace
} // namespace vorlap::test
