// The cycle questionnaires: the options read from the question table, the edit cell over the
// answers (heading rows, options, the empty option, unchanged saves, a moved answer), the
// colleague evaluated, and an answer held by another program copy when the window closes.

#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/textos/avcicpergdbf.h"
#include "data/textos/avcicrespdbf.h"
#include "editors/avalciclo.h"
#include "testsupport/data/xbasefixture.h"
#include "testsupport/editors/escolheopcao.h"
#include "toolkit/bitmap.h"
#include "toolkit/combo.h"
#include "toolkit/controles.h"
#include "toolkit/popup.h"
#include "toolkit/tabela.h"
#include "visita_fixture.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <map>

namespace vorlap::test {
namespace {

using namespace dados;

TEST(OpcoesAvalCiclo, OnlyWhatIsConsistentIsOffered) {
    struct Caso {
        std::string opcoes, percs;
        std::vector<std::string> textos;
        std::vector<double> valores;
    };
    std::string muitas = "{", percs = "{";
    for (int i = 1; i <= 120; ++i) {
        muitas += (i > 1 ? ",\"o" : "\"o") + std::to_string(i) + "\"";
        percs += (i > 1 ? "," : "") + std::to_string(i);
    }
    muitas += "}";
    percs += "}";
    const Caso casos[] = {
        {"{\"Bom\", \"Fraco\"}", "{100, 0}", {"", "Bom", "Fraco"}, {-1, 100, 0}},
        {"{\"Sim\", \"Talvez\", \"Não\"}"_w,
         "{100, 50}",
         {"", "Sim", "Talvez", "Não"_w},
         {-1, 100, 50, -1}},
        {"{\"A\", \"B\"}", "{\"x\", 20}", {"", "A", "B"}, {-1, -1, 20}},
        {"{\"A\"}", "não é lista"_w, {"", "A"}, {-1, -1}},
        {"Bom, Fraco", "{100, 0}", {""}, {-1}},
        {"", "", {""}, {-1}},
        {"{\"A\", 3}", "{1, 2}", {"", "A", ""}, {-1, 1, 2}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.opcoes);
        std::vector<std::string> t;
        std::vector<double> v;
        LEOPCOES(c.opcoes, c.percs, t, v);
        EXPECT_EQ(t, c.textos);
        EXPECT_EQ(v, c.valores);
    }
    std::vector<std::string> t;
    std::vector<double> v;
    LEOPCOES(muitas, percs, t, v);
    EXPECT_EQ(t.size(), 100u);
    EXPECT_EQ(v.size(), 100u);
    EXPECT_EQ(t.back(), "o99");
    EXPECT_EQ(v.back(), 99);
}

class AvalCiclo : public VisitaTest {
protected:
    static constexpr int kCand = NCANDSIS;
    void SetUp() override {
        VisitaTest::SetUp();
        OPARMSIS->cIniRG = "RG";
        escreve();
        ASSERT_TRUE(
            base().oExam->lAtzExam(kEx, -1, "EU", "Eu mesmo", "", "", "", true, 0, 0, "", 0));
        for (auto [p, r, name] : {std::tuple{&base().oARGperg, &base().oARGresp, "QARG"},
                                  std::tuple{&base().oAEXperg, &base().oAEXresp, "QAEX"}}) {
            *p = std::make_unique<AVCICPERGDBF>();
            (*p)->Cria("QTST", kEx);
            *r = std::make_unique<AVCICRESPDBF>();
            (*r)->Cria(&base(), p->get(), folder(), std::string(name) + "-RESP", kEx);
            (*p)->DefineResp(r->get());
        }
        ASSERT_TRUE(resp().lChkRegs(kCand, kEx));
        notificacoes = 0;
        acao = resp().nAcaoNotificacao([this](int, long, int) { ++notificacoes; });
    }
    void TearDown() override {
        resp().RemoveAcaoNotificacao(acao);
        for (int k = 1; k <= 4; ++k)
            if (JANELA* w = oJanelaAvalCiclo(k)) {
                answers = {1, 1, 1};
                w->lFim();
            }
        VisitaTest::TearDown();
    }
    AVCICRESPDBF& resp() { return *base().oARGresp; }
    void escreve() {
        const std::string path = fromPath(dir_.path() / "QTST.DBF");
        ASSERT_TRUE(table::createTable(path, {{"CODQ", 'C', 3, 0},
                                              {"TIPOQ", 'N', 1, 0},
                                              {"TEXTO", 'M', 10, 0},
                                              {"OPCOES", 'M', 10, 0},
                                              {"PERCS", 'M', 10, 0}}));
        AreaSelecionada keep;
        table::selectArea(table::lowestFreeArea());
        ASSERT_TRUE(table::useTable(path, "ESCRITA", true, false));
        table::WorkArea* a = table::currentArea();
        const std::vector<std::vector<std::string>> qs = {
            {"001", "1", "Grupo pontuado", "", ""},
            {"002", "2", "Primeira", "{\"Bom\", \"Fraco\"}", "{100, 0}"},
            {"003", "4", "Aberta", "", ""},
            {"004", "3", "Grupo sem pontos", "", ""},
            {"005", "2", "Segunda", "{\"Bom\", \"Fraco\"}", "{100, 0}"},
            {"006", "2", "Terceira", "{\"Bom\", \"Fraco\"}", "{100, 0}"}};
        for (const auto& q : qs)
            ASSERT_TRUE(a->appendBlank() && a->fieldPut("CODQ", q[0]) &&
                        a->fieldPut("TIPOQ", std::stoi(q[1])) &&
                        a->fieldPut("TEXTO", Value::memo(q[2])) &&
                        a->fieldPut("OPCOES", Value::memo(q[3])) &&
                        a->fieldPut("PERCS", Value::memo(q[4])));
        ASSERT_TRUE(a->commit());
        table::closeArea(a->number());
    }
    // Moves the list to the question and the cell to its answer.
    bool vai(CELULAAVALCICLO* c, const std::string& code) {
        AreaSelecionada keep;
        table::WorkArea* q = table::area(c->nAreaPerg);
        if (!lBuscaNaOrdem(*q, 1, code, 3)) return false;
        table::WorkArea* r = table::area(c->nAreaResp);
        const long record = r && !r->eof() ? r->recNo() : 0;
        return c->Conteudo(record);
    }
    struct Resposta {
        int opcao;
        double perc;
        std::string texto;
        bool operator==(const Resposta&) const = default;
    };
    Resposta resposta(const std::string& code, int examiner = kEx, AVCICRESPDBF* t = nullptr) {
        AreaPropria a(t ? *t : resp(), 1);
        if (!lBusca(*a, cChaveResposta(kCand, examiner, code))) return {-9, -9, "(ausente)"};
        return {static_cast<int>(nCampo(*a, "OPCAO")), nCampo(*a, "PERC"),
                cCampoDecripto(*a, "TEXTO")};
    }
    static void digita(CAIXAEDICAOMEMO* m, const std::string& utf8) {
        auto* e = qobject_cast<QPlainTextEdit*>(m->oC3.data());
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        for (const QChar c : QString::fromUtf8(utf8.c_str()))
            QTest::sendKeyEvent(QTest::KeyAction::Click, e, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    int notificacoes = 0;
    int acao = 0;
};

TEST_F(AvalCiclo, OtherActivitiesAndAnAEXTeamOfOneOpenNothing) {
    REGAVALCICLO(2650);
    REGAVALCICLO(2600);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(oJanelaAvalCiclo(k), nullptr);
    EXPECT_TRUE(messages_.empty());
    REGAVALCICLO(2620);
    EXPECT_EQ(oJanelaAvalCiclo(2), nullptr);
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao),
              std::vector<std::string>{
                  "Não existe nenhum outro Examinador na equipe para ser avaliado!"_w});
    // Not left marked open: with a colleague it opens.
    ASSERT_TRUE(base().oExam->lAtzExam(30, -1, "OU", "Outro", "", "", "", true, 0, 0, "", 0));
    REGAVALCICLO(2620);
    ASSERT_NE(oJanelaAvalCiclo(2), nullptr);
    EXPECT_EQ(titulo(oJanelaAvalCiclo(2)),
              "Avaliação de Desempenho dos "_w + CTRADUZTOKEN("Examinadores"));
    EXPECT_EQ(nExAvaliado(), 30);
}

TEST_F(AvalCiclo, HeadingsOptionsTheEmptyOptionAndUnchangedSaves) {
    REGAVALCICLO(2610);
    JANELA* w = oJanelaAvalCiclo(1);
    ASSERT_NE(w, nullptr);
    CELULAAVALCICLO* c = oCelulaAvalCiclo(1);
    // A heading: nothing to edit, and saving succeeds as a no-op.
    ASSERT_TRUE(vai(c, "001"));
    EXPECT_EQ(c->nReg, 0);
    EXPECT_FALSE(c->oBotSalvar->lHabilitado());
    EXPECT_FALSE(c->oGetObs->oC3->isVisibleTo(w->oC3));
    EXPECT_FALSE(c->oCbxOpcao->oC3->isVisibleTo(w->oC3));
    EXPECT_TRUE(c->lSalva());
    // An option question.
    ASSERT_TRUE(vai(c, "002"));
    EXPECT_GT(c->nReg, 0);
    EXPECT_TRUE(c->lTravado);
    EXPECT_EQ(c->oCbxOpcao->acOpcoes, (std::vector<std::string>{"", "Bom", "Fraco"}));
    EXPECT_EQ(c->oGetTexto->cTexto(), "002 - Primeira");
    c->oCbxOpcao->uValor(Value(1.0));
    digita(c->oGetObs, "Ótima apresentação, clara e objetiva.");
    ASSERT_TRUE(c->lSalva());
    EXPECT_EQ(resposta("002"), (Resposta{1, 100, "Ótima apresentação, clara e objetiva."_w}));
    EXPECT_EQ(notificacoes, 1);
    // Unchanged: nothing written, nothing told.
    ASSERT_TRUE(c->lSalva());
    EXPECT_EQ(notificacoes, 1);
    // The empty option: 0 and -1.
    c->oCbxOpcao->uValor(Value(0.0));
    ASSERT_TRUE(c->lSalva());
    EXPECT_EQ(resposta("002"), (Resposta{0, -1, "Ótima apresentação, clara e objetiva."_w}));
    // The comment is stored enciphered.
    {
        AreaPropria a(resp(), 1);
        ASSERT_TRUE(lBusca(*a, cChaveResposta(kCand, kEx, "002")));
        EXPECT_EQ(cCampo(*a, "TEXTO").find("apresenta"), std::string::npos);
    }
    // Another reader of the table sees the empty option's -1 and the text only enciphered.
    {
        const LeituraXBase x = leXBase(fromPath(dir_.path() / "QARG-RESP.dbf"), "CODQ PERC TEXTO");
        bool visto = false;
        for (const auto& r : x.records) {
            ASSERT_EQ(r.size(), 4u) << x.fields;
            if (r[0] != "0" || r[1] != "002") continue;
            visto = true;
            EXPECT_EQ(std::stod(r[2]), -1.0) << r[2];
            EXPECT_EQ(r[3], CCRIPTO("Ótima apresentação, clara e objetiva."_w));
        }
        EXPECT_TRUE(visto) << x.fields;
    }
    // A comment question: no option; moving on saves the answer shown.
    ASSERT_TRUE(vai(c, "003"));
    EXPECT_FALSE(c->oCbxOpcao->oC3->isVisibleTo(w->oC3));
    digita(c->oGetObs, "Sem observações.");
    ASSERT_TRUE(vai(c, "004"));
    EXPECT_EQ(resposta("003"), (Resposta{0, -1, "Sem observações."_w}));
    // The form button saves first and opens the form of the activity.
    clica(w, "Form. ARG");
    EXPECT_EQ(forms, std::vector<std::string>{"FORMAVAL/3100/-"});
}

TEST_F(AvalCiclo, AnAnswerMovedElsewhereIsSoughtByItsKeyOrAdded) {
    REGAVALCICLO(2610);
    CELULAAVALCICLO* c = oCelulaAvalCiclo(1);
    ASSERT_TRUE(vai(c, "002"));
    const long record = c->nReg;
    // Another pass deletes the row from under the cell.
    {
        AreaPropria a(resp(), 0);
        ASSERT_TRUE(lGravaRegistro(
            resp(), *a, record, [](table::WorkArea& x) { return x.deleteRecord(); }, true));
    }
    c->oCbxOpcao->uValor(Value(2.0));
    ASSERT_TRUE(c->lSalva());
    EXPECT_NE(c->nReg, record);
    EXPECT_EQ(resposta("002"), (Resposta{2, 0, ""}));
    for (const auto& m : messages_) // (the small offscreen screen may warn of the size)
        if (m.texto.find("truncada") == std::string::npos) ADD_FAILURE() << m.texto;
}

TEST_F(AvalCiclo, ChangingTheColleagueSavesTheAnswerShownFirst) {
    for (int n : {30, 40})
        ASSERT_TRUE(base().oExam->lAtzExam(n, -1, "X" + std::to_string(n), "Colega", "", "", "",
                                           true, 0, 0, "", 0));
    AVCICRESPDBF& aex = *base().oAEXresp;
    ASSERT_TRUE(aex.lChkRegs(kCand, 30));
    ASSERT_TRUE(aex.lChkRegs(kCand, 40));
    REGAVALCICLO(2620, 40);
    EXPECT_EQ(nExAvaliado(), 40);
    CELULAAVALCICLO* c = oCelulaAvalCiclo(2);
    ASSERT_TRUE(vai(c, "002"));
    c->oCbxOpcao->uValor(Value(2.0));
    ASSERT_TRUE(LTROCAEXAVALIADO(30));
    EXPECT_EQ(nExAvaliado(), 30);
    EXPECT_EQ(resposta("002", 40, &aex), (Resposta{2, 0, ""}));
    EXPECT_EQ(resposta("002", 30, &aex), (Resposta{0, -1, ""}));
    EXPECT_FALSE(LTROCAEXAVALIADO(kEx)); // oneself is not offered
    clica(oJanelaAvalCiclo(2), "Form. AEX");
    EXPECT_EQ(forms, std::vector<std::string>{"FORMAVEX/-/30"});
}

// The box of the colleague under evaluation shows the whole of the longest name offered.
TEST_F(AvalCiclo, TheColleaguesBoxIsWideEnoughForEveryName) {
    ASSERT_TRUE(base().oExam->lAtzExam(11111, -1, "AA", "Ana Avaliadora de Desempenho", "", "", "",
                                       true, 0, 0, "", 0));
    ASSERT_TRUE(base().oExam->lAtzExam(30, -1, "CO", "Colega", "", "", "", true, 0, 0, "", 0));
    REGAVALCICLO(2620);
    JANELA* w = oJanelaAvalCiclo(2);
    ASSERT_NE(w, nullptr);
    QComboBox* box = nullptr;
    for (QComboBox* b : w->oC3->findChildren<QComboBox*>())
        for (int i = 0; i < b->count(); ++i)
            if (b->itemText(i).contains("Ana Avaliadora")) box = b;
    ASSERT_NE(box, nullptr);
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.rect = box->rect();
    const QRect field =
        box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
    for (int i = 0; i < box->count(); ++i)
        EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(box->itemText(i)))
            << box->itemText(i).toStdString();
}

// An answer written past the cell's lock (an older copy of the program, a rebuild that dropped
// the lock file) is never overwritten silently: the save asks, and "Cancelar" keeps the text.
TEST_F(AvalCiclo, AnAnswerWrittenPastTheCellsLockIsAskedAboutAndTheTypedTextKept) {
    REGAVALCICLO(2610);
    CELULAAVALCICLO* c = oCelulaAvalCiclo(1);
    ASSERT_TRUE(vai(c, "003"));
    ASSERT_TRUE(c->lTravado);
    {
        AreaPropria a(resp(), 1);
        ASSERT_TRUE(lBusca(*a, cChaveResposta(kCand, kEx, "003")));
        ASSERT_TRUE(lGravaRegistro(
            resp(), *a, a->recNo(),
            [](table::WorkArea& w) { return GravaCripto(w, "TEXTO", "Texto de outra cópia."_w); },
            true));
    }
    digita(c->oGetObs, "Texto desta janela.");
    messages_.clear();
    answers = {2}; // "Cancelar"
    EXPECT_FALSE(c->lSalva());
    EXPECT_EQ(shown(Mensagem::Tipo::Pergunta),
              std::vector<std::string>{"A resposta foi alterada em outra janela depois que esta "_w
                                       "janela foi carregada.\r\nDeseja substituir a resposta "_w
                                       "gravada pela desta janela?"});
    EXPECT_EQ(c->cObsEditada(), "Texto desta janela.");
    EXPECT_EQ(resposta("003").texto, "Texto de outra cópia."_w);
    answers = {1}; // "Sim"
    EXPECT_TRUE(c->lSalva());
    EXPECT_EQ(resposta("003").texto, "Texto desta janela.");
}

using MesmoExaminador = AvalCiclo;

// Two program copies of the same examiner on one folder. Copy A (this process) shows an answer
// in its cell, holding its lock, and types. Copy B, a real child process, opens the evaluation
// and edits the same answer in a cell of its own: the opening leaves A's lock alone, so B's cell
// loads the answer without it and B's save is refused and told; A's save then stores A's text.
// A write of B that goes past the lock (a copy that does not ask for it) is never overwritten
// silently either: A's save asks, "Cancelar" keeps the typed text and B's text stored, "Sim"
// replaces it.
TEST_F(MesmoExaminador, TheOtherCopysOpeningAndSaveNeverTakeTheAnswerACellHolds) {
    REGAVALCICLO(2610);
    CELULAAVALCICLO* c = oCelulaAvalCiclo(1);
    ASSERT_TRUE(vai(c, "003"));
    const long record = c->nReg;
    ASSERT_GT(record, 0);
    ASSERT_TRUE(c->lTravado);
    digita(c->oGetObs, "Texto digitado na cópia A.");
    const std::string where = folder();
    // B's opening: the evaluation's tables and the answers, under the same examiner.
    struct CopiaB {
        Copia copia;
        AVCICRESPDBF respostas;
        explicit CopiaB(const std::string& where) : copia(where, kEx) {
            respostas.Cria(&copia.base, nullptr, where, "QARG-RESP", kEx);
        }
        ~CopiaB() { respostas.Fim(); }
    };

    const auto relato = dir_.path() / "relato";
    const int b = spawn([&] {
        std::string r;
        {
            CopiaB other(where);
            const int area = other.respostas.nAbre();
            AreaSelecionada keep;
            if (!lBuscaNaOrdem(*table::area(c->nAreaPerg), 1, "003", 3)) return false;
            auto* cb =
                (new CELULAAVALCICLO)
                    ->Cria(oJanelaAvalCiclo(1), nullptr, c->nAreaPerg, area, &other.respostas);
            messages_.clear();
            if (!cb->Conteudo(record) || cb->nReg != record) r += "not loaded; ";
            if (cb->lTravado) r += "lock taken; ";
            digita(cb->oGetObs, "Texto digitado na cópia B.");
            r += cb->lSalva() ? "saved" : "refused";
            for (const Mensagem& m : messages_)
                r += " | " + m.texto;
            cb->Fim();
            other.respostas.lFecha(area);
        } // B's closing
        writeFileBytes(relato, r);
        return true;
    });
    ASSERT_TRUE(succeeded(b));
    EXPECT_EQ(readFileBytes(relato),
              "refused | Não foi possível salvar o parecer e o comentário para a questão."_w);
    EXPECT_EQ(resposta("003").texto, "");
    {
        // A's lock outlived B's opening and closing.
        const table::FileHandle fd = resp().nAbreTrava();
        EXPECT_EQ(resp().nGetTrava(fd, record), kEx);
    }
    messages_.clear();
    EXPECT_TRUE(c->lSalva());
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(resposta("003").texto, "Texto digitado na cópia A."_w);

    // B writes past the lock A holds.
    digita(c->oGetObs, "Segundo texto da cópia A.");
    const int past = spawn([&] {
        CopiaB other(where);
        AreaPropria a(other.respostas, 0);
        return a.ok() && lGravaRegistro(
                             other.respostas, *a, record,
                             [](table::WorkArea& w) {
                                 return GravaCripto(w, "TEXTO", "Texto gravado pela cópia B."_w);
                             },
                             true);
    });
    ASSERT_TRUE(succeeded(past));
    answers = {2}; // "Cancelar"
    messages_.clear();
    EXPECT_FALSE(c->lSalva());
    EXPECT_EQ(shown(Mensagem::Tipo::Pergunta),
              std::vector<std::string>{"A resposta foi alterada em outra janela depois que esta "_w
                                       "janela foi carregada.\r\nDeseja substituir a resposta "_w
                                       "gravada pela desta janela?"});
    EXPECT_EQ(c->cObsEditada(), "Segundo texto da cópia A."_w);
    EXPECT_EQ(resposta("003").texto, "Texto gravado pela cópia B."_w);
    answers = {1}; // "Sim"
    EXPECT_TRUE(c->lSalva());
    EXPECT_EQ(resposta("003").texto, "Segundo texto da cópia A."_w);
}

TEST_F(AvalCiclo, AnAnswerHeldByAnotherCopyIsNeverLostAtClosing) {
    REGAVALCICLO(2610);
    JANELA* w = oJanelaAvalCiclo(1);
    CELULAAVALCICLO* c = oCelulaAvalCiclo(1);
    long record = 0;
    {
        AreaPropria a(resp(), 1);
        ASSERT_TRUE(lBusca(*a, cChaveResposta(kCand, kEx, "003")));
        record = a->recNo();
    }
    const auto done = dir_.path() / "fim";
    const auto go = dir_.path() / "segura";
    const std::string where = folder();
    const int child = spawn([&] {
        AVCICRESPDBF t;
        t.Cria(nullptr, nullptr, where, "QARG-RESP", 13);
        const bool held = t.lTrava(record);
        writeFileBytes(go, "1");
        waitForFile(done);
        t.nDestrava(record);
        t.Fim();
        return held;
    });
    waitForFile(go);
    ASSERT_TRUE(vai(c, "003"));
    EXPECT_FALSE(c->lTravado);
    digita(c->oGetObs, "Comentário que não pode se perder.");
    // The row cannot move, and closing asks; "Não" keeps the window and the text.
    EXPECT_FALSE(vai(c, "004"));
    answers = {1, 0};
    messages_.clear();
    w->lFim();
    ASSERT_EQ(oJanelaAvalCiclo(1), w);
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao),
              std::vector<std::string>{
                  "Não foi possível salvar o parecer e o comentário para a questão."_w});
    EXPECT_EQ(
        shown(Mensagem::Tipo::Confirmacao),
        std::vector<std::string>{"Descartar o parecer e o comentário digitados nesta questão?"_w});
    EXPECT_EQ(c->cObsEditada(), "Comentário que não pode se perder."_w);
    // Freed by the other copy: closing saves.
    writeFileBytes(done, "1");
    EXPECT_TRUE(succeeded(child));
    answers.clear();
    w->lFim();
    EXPECT_EQ(oJanelaAvalCiclo(1), nullptr);
    EXPECT_EQ(resposta("003"), (Resposta{0, -1, "Comentário que não pode se perder."_w}));
}

} // namespace
} // namespace vorlap::test

namespace vorlap::test {
namespace {

TEST_F(AvalCiclo, AnOptionPickedAndAnotherRowClickedAtOnceGoToTheQuestionsShown) {
    REGAVALCICLO(2610);
    CELULAAVALCICLO* c = oCelulaAvalCiclo(1);
    ASSERT_NE(c, nullptr);
    TABELA* grade = c->oBrw->oDlb;
    // The window made taller by the user, so that the list shows every question.
    QWidget* form = oJanelaAvalCiclo(1)->oC3;
    form->resize(form->width(), form->height() + 200);
    QApplication::processEvents();
    ASSERT_GE(grade->nPrimLinTela + grade->nLinsTela - 1, 6);
    const auto linha = [grade](int row) {
        return QPoint(grade->anColX[0] + 4, grade->nAltBotao + 2 +
                                                (row - grade->nPrimLinTela) * grade->nAltLinha +
                                                grade->nAltLinha / 2);
    };
    const auto codigo = [](int row) { return "00" + std::to_string(row); };
    // The option questions are rows 2, 5 and 6: on each, an option, and at once a click on
    // the next one.
    const int rows[] = {2, 5, 6};
    std::map<std::string, int> esperado;
    QTest::mouseClick(grade->oC3, Qt::LeftButton, {}, linha(2));
    QApplication::processEvents();
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(grade->nLinAtual, rows[round % 3]);
        ASSERT_EQ(c->cCodQ, codigo(grade->nLinAtual));
        ASSERT_EQ(c->oGetTexto->cTexto().substr(0, 3), c->cCodQ);
        const int option = 1 + (round / 3) % 2;
        escolheOpcao(c, option);
        esperado[c->cCodQ] = option;
        QTest::mouseClick(grade->oC3, Qt::LeftButton, {}, linha(rows[(round + 1) % 3]));
        QApplication::processEvents();
    }
    ASSERT_TRUE(c->lSalva());
    for (const auto& [code, option] : esperado)
        EXPECT_EQ(resposta(code).opcao, option) << code;
}

} // namespace
} // namespace vorlap::test
