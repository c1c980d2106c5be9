// The questionnaires: the answerable questions, the answers' set-up, the grid cells through
// the relation from the questions to the answers, and the check of the option questions.

#include "data/base/registros.h"
#include "data/textos/avcicpergdbf.h"
#include "data/textos/avcicrespdbf.h"
#include "support/archive/recursos.h"
#include "support/colour.h"
#include "support/files.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "testsupport/data/avaliacaofixture.h"
#include "testsupport/data/falhafatal.h"
#include "testsupport/faults.h"
#include "testsupport/testsupport.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace vorlap::test {
namespace {

// One row of the questions table as escreve writes it: the code, the numeric type, and the text,
// options and percentages stored as memo texts. Options and percentages are brace lists, or empty
// for questions without options.
struct Questao {
    std::string cod;
    int tipo;
    std::string texto, opcoes, percs;
};

// Each test gets a temporary resource folder that holds QTST, with a question object and an answer
// object tied to each other. Answer rows are keyed by candidate, examiner and question code.
class Questionarios : public AvaliacaoTest {
protected:
    void SetUp() override {
        AvaliacaoTest::SetUp();
        // The folder is kept so TearDown can point the resources back to it once the temporary
        // folder is gone.
        saved_ = CDIRRECURSOS();
        setResourceFolder(fromPath(res_.path()));
        // Two option questions (002, 003) carry option and percentage lists. Types 1 and 3 are not
        // answerable, as the first test shows, and 005 (type 4) has no options. "Não" needs the
        // `_w` text conversion.
        escreve({{"001", 1, "Grupo pontuado", "", ""},
                 {"002", 2, "Primeira", "{\"Bom\", \"Fraco\"}", "{100, 0}"},
                 {"003", 2, "Segunda", "{\"Sim\", \"Não\", \"Talvez\"}"_w, "{100, 0, 50}"},
                 {"004", 3, "Grupo sem pontos", "", ""},
                 {"005", 4, "Aberta", "", ""}});
        // The questions are created first because the answer object takes a pointer to them at its
        // creation. DefineResp then links the questions back to the answers.
        perg = std::make_unique<AVCICPERGDBF>();
        perg->Cria("QTST", kDono);
        resp = std::make_unique<AVCICRESPDBF>();
        resp->Cria(&base, perg.get(), folder(), "QTST-RESP", kDono);
        perg->DefineResp(resp.get());
    }
    // Both objects end before the folder is restored and before the base fixture tears down.
    void TearDown() override {
        perg->Fim();
        resp->Fim();
        setResourceFolder(saved_);
        AvaliacaoTest::TearDown();
    }
    // The name defaults to QTST. A second table, QTS2, is written under its own name in the
    // options test.
    void escreve(const std::vector<Questao>& qs, const std::string& name = "QTST") {
        const std::string path = fromPath(res_.path() / (name + ".DBF"));
        ASSERT_TRUE(table::createTable(path, {{"CODQ", 'C', 3, 0},
                                              {"TIPOQ", 'N', 1, 0},
                                              {"TEXTO", 'M', 10, 0},
                                              {"OPCOES", 'M', 10, 0},
                                              {"PERCS", 'M', 10, 0}}));
        // The table is written in the lowest free area so the selected area stays as it was. The
        // selection is restored at the end.
        const int saved = table::selectedArea();
        table::selectArea(table::lowestFreeArea());
        ASSERT_TRUE(table::useTable(path, "ESCRITA", true, false));
        table::WorkArea* a = table::currentArea();
        // Written out of code order: the questions are read in code order.
        for (auto it = qs.rbegin(); it != qs.rend(); ++it)
            ASSERT_TRUE(a->appendBlank() && a->fieldPut("CODQ", it->cod) &&
                        a->fieldPut("TIPOQ", it->tipo) &&
                        a->fieldPut("TEXTO", Value::memo(it->texto)) &&
                        a->fieldPut("OPCOES", Value::memo(it->opcoes)) &&
                        a->fieldPut("PERCS", Value::memo(it->percs)));
        // The rows are committed before the area closes.
        ASSERT_TRUE(a->commit());
        table::closeArea(a->number());
        table::selectArea(saved);
    }
    // The answer rows in key order as "candidate/examiner/code/option/perc".
    std::vector<std::string> respostas() {
        std::vector<std::string> out;
        // The rows are read in key order, so candidate and examiner numbers come before the code,
        // e.g. examiner 7 before 100.
        dados::AreaPropria a(*resp, 1);
        for (a->goTop(); !a->eof(); a->skip())
            out.push_back(std::to_string(static_cast<int>(dados::nCampo(*a, "NUMCAND"))) + "/" +
                          std::to_string(static_cast<int>(dados::nCampo(*a, "NUMEX"))) + "/" +
                          dados::cCampo(*a, "CODQ") + "/" +
                          std::to_string(static_cast<int>(dados::nCampo(*a, "OPCAO"))) + "/" +
                          std::to_string(static_cast<int>(dados::nCampo(*a, "PERC"))));
        return out;
    }
    // Writes an answer row straight through the engine.
    void responde(int cand, int ex, const std::string& code, int option, const std::string& obs) {
        // An existing row for the key is reused and only its option and observation change.
        // Otherwise a row is appended with the key fields, so a second call for the same question
        // overwrites the option.
        dados::AreaPropria a(*resp, 1, true);
        ASSERT_TRUE(a.ok());
        if (!dados::lBusca(*a, cChaveResposta(cand, ex, code))) {
            ASSERT_TRUE(a->appendBlank() && a->fieldPut("NUMCAND", cand) &&
                        a->fieldPut("NUMEX", ex) && a->fieldPut("CODQ", code));
        }
        // The observation goes through GravaCripto rather than a plain fieldPut.
        ASSERT_TRUE(a->fieldPut("OPCAO", option) && dados::GravaCripto(*a, "TEXTO", obs) &&
                    a->commit());
    }

    TempDir res_;
    std::string saved_;
    std::unique_ptr<AVCICPERGDBF> perg;
    std::unique_ptr<AVCICRESPDBF> resp;
};

TEST_F(Questionarios, TheAnswerableQuestionsInCodeOrder) {
    EXPECT_EQ(perg->acCodQresp(), (std::vector<std::string>{"002", "003", "005"}));
    // The types run parallel to the codes: 1 and 3 are left out, leaving 2, 2, 4.
    EXPECT_EQ(perg->anTipoQitem, (std::vector<int>{2, 2, 4}));
}

// Each answerable question gets one row with option 0 and percentage -1. kDono shows as 100.
TEST_F(Questionarios, SetUpAppendsMissingRowsAndDeletesLaterDuplicates) {
    ASSERT_TRUE(resp->lChkRegs(-1, kDono));
    EXPECT_EQ(respostas(),
              (std::vector<std::string>{"-1/100/002/0/-1", "-1/100/003/0/-1", "-1/100/005/0/-1"}));
    // A duplicate of 003 with an option chosen comes after the first in key order.
    {
        // The duplicate 003 row chosen with option 2 is added, and 005 is deleted. The next set-up
        // keeps the first 003 row with option 0, drops the duplicate and appends 005 again.
        dados::AreaPropria a(*resp, 1, true);
        ASSERT_TRUE(a->appendBlank() && a->fieldPut("NUMCAND", -1) && a->fieldPut("NUMEX", kDono) &&
                    a->fieldPut("CODQ", "003") && a->fieldPut("OPCAO", 2) &&
                    a->fieldPut("PERC", 0) && a->commit());
        ASSERT_TRUE(dados::lBusca(*a, cChaveResposta(-1, kDono, "005")));
        ASSERT_TRUE(a->deleteRecord() && a->commit());
    }
    ASSERT_TRUE(resp->lChkRegs(-1, kDono));
    EXPECT_EQ(respostas(),
              (std::vector<std::string>{"-1/100/002/0/-1", "-1/100/003/0/-1", "-1/100/005/0/-1"}));
    // Only examiner kDono has rows, so examiner 7 has no answer for 005.
    EXPECT_TRUE(resp->lTemResp(-1, kDono, "005"));
    EXPECT_FALSE(resp->lTemResp(-1, 7, "005"));
}

// With no arguments, a set of rows is made for each registered examiner. Examiner 7 sorts before
// 100.
TEST_F(Questionarios, WithoutAPairEveryExaminerOfTheTeam) {
    examinador(kDono, "DN");
    examinador(7, "AB");
    ASSERT_TRUE(resp->lChkRegs());
    EXPECT_EQ(respostas(),
              (std::vector<std::string>{"-1/7/002/0/-1", "-1/7/003/0/-1", "-1/7/005/0/-1",
                                        "-1/100/002/0/-1", "-1/100/003/0/-1", "-1/100/005/0/-1"}));
}

// While the table is held open, set-up answers false and writes nothing, as the empty read after
// closing shows.
TEST_F(Questionarios, SetUpAnswersFalseWhenTheTableIsHeldOpen) {
    const int held = resp->nAbre();
    ASSERT_GT(held, 0);
    EXPECT_FALSE(resp->lChkRegs(-1, kDono));
    resp->lFecha(held);
    EXPECT_TRUE(respostas().empty());
}

TEST_F(Questionarios, TheCellsThroughTheRelation) {
    responde(-1, 7, "002", 1, "bom trabalho");
    responde(-1, 7, "003", 3, "");
    responde(-1, 8, "002", 2, "");
    // Question 003 has three options, so option 4 fits none of them.
    responde(-1, 8, "003", 4, ""); // out of range
    responde(-1, 8, "005", 0, "aberta de 8");
    const int q = perg->nAbre();
    const int r = resp->nAbre();
    ASSERT_GT(q, 0);
    ASSERT_GT(r, 0);
    table::WorkArea* qa = table::area(q);
    // Order 1 lets lBusca find the question by its code.
    qa->setOrder(1);
    // No relation yet: the option cell of an option question is empty.
    ASSERT_TRUE(dados::lBusca(*qa, "002"));
    table::selectArea(q);
    // The selected area is changed so the test can check that Relaciona gives it back.
    EXPECT_EQ(perg->uColOpcao(), Value(std::string()));
    const int selected = table::selectedArea();
    perg->Relaciona(q, r, -1, 7);
    EXPECT_EQ(table::selectedArea(), selected);
    auto celulas = [&] {
        std::vector<std::pair<Value, Value>> out;
        for (qa->goTop(); !qa->eof(); qa->skip())
            out.emplace_back(perg->uColOpcao(), perg->uColObs());
        return out;
    };
    // Group rows (001, 004) show blue in both cells, and the open question 005 shows grey in its
    // option cell. For examiner 7, option 1 of 002 gives "Bom" and option 3 of 003 gives "Talvez".
    const Value azul(static_cast<double>(NRGB(64, 64, 255)));
    const Value cinza(static_cast<double>(NRGB(192, 192, 192)));
    const Value vazio{std::string()};
    using C = std::vector<std::pair<Value, Value>>;
    EXPECT_EQ(celulas(), (C{{azul, azul},
                            {Value(std::string("Bom")), Value(std::string("bom trabalho"))},
                            {Value(std::string("Talvez")), vazio},
                            {azul, azul},
                            {cinza, vazio}}));
    // Another examiner: every question follows, without a second relation.
    perg->Relaciona(q, r, -1, 8);
    // For examiner 8, option 2 gives "Fraco", option 4 gives an empty cell, and the observation of
    // 005 is shown.
    EXPECT_EQ(celulas(), (C{{azul, azul},
                            {Value(std::string("Fraco")), vazio},
                            {vazio, vazio},
                            {azul, azul},
                            {cinza, Value(std::string("aberta de 8"))}}));
    // The relation remembers both area numbers. A call with zeros clears it, and the option cell
    // is empty again.
    EXPECT_EQ(perg->nAreaRel, q);
    EXPECT_EQ(perg->nAreaResp, r);
    perg->Relaciona(0, 0, 0, 0);
    EXPECT_EQ(perg->nAreaRel, 0);
    ASSERT_TRUE(dados::lBusca(*qa, "002"));
    EXPECT_EQ(perg->uColOpcao(), vazio);
    perg->lFecha(q);
    resp->lFecha(r);
}

// A question with option 0 counts as unanswered even when it has an observation. The open question
// does not count, and examiner 8 has no rows at all.
TEST_F(Questionarios, OnlyTheOptionQuestionsMustBeAnswered) {
    EXPECT_FALSE(perg->lAvalObrigOk(-1, 7));
    responde(-1, 7, "002", 1, "");
    responde(-1, 7, "003", 0, "sem opção"_w);
    EXPECT_FALSE(perg->lAvalObrigOk(-1, 7));
    responde(-1, 7, "003", 2, "");
    EXPECT_TRUE(perg->lAvalObrigOk(-1, 7)); // the open question 005 has no row at all
    EXPECT_FALSE(perg->lAvalObrigOk(-1, 8));
}

TEST_F(Questionarios, OptionTextsAreReadNeverEvaluated) {
    // The first options text mixes a string with Eval(x), and the second is not a list. PERCS
    // holds fewer values than options.
    escreve({{"001", 2, "Q", "{\"A\", Eval(x)}", "{1}"}, {"002", 2, "Q", "lixo(", ""}}, "QTS2");
    AVCICPERGDBF p;
    p.Cria("QTS2", kDono);
    const int q = p.nAbre();
    table::WorkArea* qa = table::area(q);
    qa->goTop();
    const auto opcoes = AVCICPERGDBF::acOpcoes(*qa);
    ASSERT_FALSE(opcoes.empty());
    // Only the quoted string is taken. A text that cannot be read as a list yields no options.
    EXPECT_EQ(opcoes[0], "A");
    qa->skip();
    EXPECT_TRUE(AVCICPERGDBF::acOpcoes(*qa).empty());
    p.lFecha(q);
    p.Fim();
}

// A missing questions file leaves no codes and creates no file in either letter case.
TEST_F(Questionarios, AMissingQuestionsFileIsNotCreatedEmpty) {
    AVCICPERGDBF p;
    p.Cria("QNADA", kDono);
    EXPECT_TRUE(p.acCodQresp().empty());
    EXPECT_FALSE(table::fileExists(fromPath(res_.path() / "QNADA.DBF")));
    EXPECT_FALSE(table::fileExists(fromPath(res_.path() / "QNADA.dbf")));
    p.Fim();
}

// A questions file that cannot be read, whatever the cause (a folder in its place, a read that
// fails with an input/output error), takes the three attempts, each extracting it again from the
// program's archive, and then the one report that names it: never a questionnaire silently
// without questions.
TEST_F(Questionarios, AQuestionsFileThatCannotBeReadTakesTheThreeAttempts) {
    namespace fs = std::filesystem;
    const TempDir programa;
    std::vector<std::string> tabela;
    for (const auto& e : fs::directory_iterator(res_.path())) {
        const std::string ext = CMAIUSCULAS(e.path().extension().string());
        if (e.path().stem() == "QTST" && (ext == ".DBF" || ext == ".DBT"))
            tabela.push_back(fromPath(e.path()));
    }
    // The archive must hold exactly the table and its memo file, so a new extraction restores
    // both.
    ASSERT_EQ(tabela.size(), 2u);
    ASSERT_TRUE(CipWriteFilesDirect(fromPath(programa.path() / "Recursos.cip"), tabela));
    const struct {
        const char* caso;
        bool pasta; // a folder where the file belongs; else every read of the file fails
    } casos[] = {{"a folder", true}, {"a read that fails", false}};
    const fs::path log = programa.path() / "fatal.txt";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The log is removed first so each case reads only its own report.
        fs::remove(log);
        if (c.pasta) {
            fs::remove(res_.path() / "QTST.DBF");
            fs::create_directories(res_.path() / "QTST.DBF" / "dentro");
        }
        // The check runs in a child process, since the fatal handler ends the process. Success of
        // the child is the expected outcome.
        const int pid = spawn([&] {
            registraFalhasFataisEm(log, fromPath(programa.path()));
            std::optional<ReadFaults> falha;
            if (!c.pasta)
                falha.emplace([](std::string_view path) {
                    return path.size() >= 9 && path.substr(path.size() - 9) == "/QTST.DBF";
                });
            AVCICPERGDBF p;
            p.Cria("QTST", kDono);
            return false; // the fatal handler never returns
        });
        EXPECT_TRUE(succeeded(pid));
        // The report names the message, the file and the 3 attempts.
        EXPECT_EQ(readFileBytes(log), "Falha de processamento de arquivo DBF|QTST.DBF|3\n");
        // The folder is removed so the following case does not meet it.
        if (c.pasta) fs::remove_all(res_.path() / "QTST.DBF");
    }
}

} // namespace
} // namespace vorlap::test
