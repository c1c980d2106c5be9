// The table script runner: a script's tables, its answers, and where it stops.
#include "platform/table/workarea.h"
#include "shell/tabelatexto.h"
#include "support/textutil.h"
#include "testsupport/testsupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vorlap;
using vorlap::test::TempDir;
using vorlap::test::writeFileBytes;
namespace fs = std::filesystem;

namespace {

// Lines joined with CR LF, as the scripts are written.
std::string script(std::initializer_list<std::string> lines) {
    // Every line, the last included, ends in CR LF: {"a", "b"} gives "a\r\nb\r\n", and an empty
    // list gives "".
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

// ok holds CRIADBF's return value, and answer holds every line it reported, in order.
struct ScriptRun {
    bool ok = false;
    std::vector<std::string> answer;
};

// Writes the text into the folder under the given name and runs CRIADBF on it; the tests find the
// table it makes in that same folder.
ScriptRun runScript(const TempDir& dir, const std::string& text,
                    const std::string& file = "s.txt") {
    writeFileBytes(dir / file, text);
    ScriptRun r;
    r.ok = CRIADBF([&](const std::string& l) { r.answer.push_back(l); }, fromPath(dir / file));
    return r;
}

// The records of a table: each a list of field values.
std::vector<std::vector<Value>> rows(const fs::path& table) {
    // Opens the table in the lowest free area and selects the caller's area again afterwards, so
    // reading a table leaves the selection as it found it; a table that fails to open gives no
    // rows.
    std::vector<std::vector<Value>> out;
    const int saved = table::selectedArea();
    table::selectArea(table::lowestFreeArea());
    if (!table::useTable(fromPath(table), "T", false, true)) return out;
    table::WorkArea* a = table::currentArea();
    for (a->goTop(); !a->eof(); a->skip()) {
        std::vector<Value> row;
        // Field numbers run from 1 to fieldCount.
        for (int i = 1; i <= a->fieldCount(); ++i)
            row.push_back(a->fieldGet(i));
        out.push_back(row);
    }
    table::closeArea(a->number());
    table::selectArea(saved);
    return out;
}

TEST(TableScript, BuildsTheTableWithItsMemosAndCipheredFields) {
    TempDir dir;
    // Field names and types are upper-cased ("valor n 5 1" is reported as VALOR N). XM and XC
    // fields are stored through CCRIPTO. The "#REG" after #FIMSCRIPT is never read, so only two
    // records exist.
    const ScriptRun r = runScript(dir, script({"* table of examples",
                                               "#dbf exemplo",
                                               "CODIGO C 3",
                                               "valor n 5 1",
                                               "NOTA XM 10",
                                               "SIGLA XC 5",
                                               "ATIVO L 1",
                                               "DIA D 8",
                                               "TEXTO M 10",
                                               "#FIMDBF",
                                               "",
                                               "#REG",
                                               "CODIGO 001",
                                               "VALOR 12.5",
                                               "NOTA #MEMO",
                                               "first line",
                                               "* not a comment here",
                                               "",
                                               "#FIMMEMO",
                                               "SIGLA ab",
                                               "ATIVO .t.",
                                               "DIA 31/12/2005",
                                               "TEXTO   dois  espaços"_w,
                                               "#REG",
                                               "ATIVO sim",
                                               "#FIMSCRIPT",
                                               "#REG"}));
    EXPECT_TRUE(r.ok);
    ASSERT_TRUE(fs::exists(dir / "EXEMPLO.DBF")); // upper-cased name
    EXPECT_EQ(r.answer.back(), "Término normal com #FIMSCRIPT"_w);
    // answer[1] and answer[2] report the first two fields, one per line, as name, tab and (type,
    // length, decimals).
    EXPECT_EQ(r.answer[1], "    CODIGO\t(C, 3, 0)");
    EXPECT_EQ(r.answer[2], "    VALOR\t(N, 5, 1)");
    const auto table = rows(dir / "EXEMPLO.DBF");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0][0].text(), "001");
    EXPECT_EQ(table[0][1].number(), 12.5);
    // The memo keeps its "*" line as text, each line ending in CR LF, and the blank line before
    // #FIMMEMO is not part of it.
    EXPECT_EQ(table[0][2].text(), CCRIPTO("first line\r\n* not a comment here\r\n"));
    // The value "ab" of the 5-wide SIGLA field is stored as "   ab" before ciphering.
    EXPECT_EQ(table[0][3].text(), CCRIPTO("   ab"));
    EXPECT_TRUE(table[0][4].logical());
    // Leading spaces of the value are dropped while the double space inside it stays.
    EXPECT_EQ(table[0][6].text(), "dois  espaços"_w);
    // A logical field is true for ".t." and false for "sim".
    EXPECT_FALSE(table[1][4].logical());
}

TEST(TableScript, NameWithExtensionGetsNoSecondOne) {
    TempDir dir;
    // A name that already ends in ".dbf" is upper-cased without another extension; a script with
    // no records still gives an empty table.
    EXPECT_TRUE(runScript(dir, script({"#DBF Tab.dbf", "A C 1", "#FIMDBF"})).ok);
    EXPECT_TRUE(fs::exists(dir / "TAB.DBF"));
    EXPECT_EQ(rows(dir / "TAB.DBF").size(), 0u);
}

TEST(TableScript, StopsWithItsErrorLine) {
    struct Case {
        std::string text;
        std::string last;
    };
    const std::vector<Case> cases = {
        {"", "Erro: Arquivo texto vazio"},
        {script({"* only", "TABELA X"}), "Erro: Arquivo texto não começa com #DBF"_w},
        {script({"#DBF"}), "Erro: Falta nome para tabela DBF após #DBF"_w},
        {script({"#DBF T1", "A C 3"}), "Erro: Fim do arquivo texto antes de #FIMDBF"},
        {script({"#DBF T2", "A Q 3", "#FIMDBF"}), "Erro: Definição inválida para campo A"_w},
        {script({"#DBF T3", "A C 0", "#FIMDBF"}), "Erro: Definição inválida para campo A"_w},
        {script({"#DBF T4", "#FIMDBF"}), "Erro: Nenhum campo definido para tabela DBF"},
        {script({"#DBF T5", "A C 3", "#FIMDBF", "#REG", "B x"}),
         "Erro: B não é nome de campo válido"_w},
        {script({"#DBF T6", "A M 10", "#FIMDBF", "#REG", "A #MEMO", "x"}),
         "Erro: Fim do arquivo texto antes de #FIMMEMO"},
    };
    // Each case runs in a fresh folder, so a table made by one case cannot trigger the "already
    // exists" error in another.
    for (const Case& c : cases) {
        TempDir dir;
        const ScriptRun r = runScript(dir, c.text);
        EXPECT_FALSE(r.ok) << c.last;
        ASSERT_FALSE(r.answer.empty()) << c.last;
        EXPECT_EQ(r.answer.back(), c.last);
    }
}

TEST(TableScript, SecondRunLeavesTheFirstTableAndAnErrorKeepsEarlierRecords) {
    TempDir dir;
    const std::string text =
        script({"#DBF T", "A C 3", "#FIMDBF", "#REG", "A 1", "#REG", "A 2", "Z 3", "#REG", "A 4"});
    const ScriptRun first = runScript(dir, text);
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(rows(dir / "T.DBF").size(), 2u);
    // The second run is refused because T.DBF exists, and the table from the first run keeps its
    // two records.
    const ScriptRun second = runScript(dir, text);
    EXPECT_EQ(second.answer.back(), "Erro: Arquivo " + fromPath(dir / "T.DBF") + " já existe"_w);
    EXPECT_EQ(rows(dir / "T.DBF").size(), 2u);
}

TEST(TableScript, FieldBeforeAnyRecordStops) {
    TempDir dir;
    // A field line before any #REG stops the run, yet the table already created stays, with no
    // records.
    const ScriptRun r = runScript(dir, script({"#DBF T", "A C 3", "#FIMDBF", "A x"}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(rows(dir / "T.DBF").size(), 0u);
}

TEST(TableScript, NextWord) {
    // CPROXPAL returns the first word after the leading spaces and removes it from the text
    // together with the spaces that follow it: "   um  dois tres" gives "um" and leaves "dois
    // tres".
    std::string text = "   um  dois tres";
    EXPECT_EQ(CPROXPAL(text), "um");
    EXPECT_EQ(text, "dois tres");
    // Text of spaces alone gives an empty word and leaves the text empty.
    text = "  ";
    EXPECT_EQ(CPROXPAL(text), "");
    EXPECT_EQ(text, "");
}

TEST(TableScript, ATableOrMemoFileOfThatNameInAnyCaseIsLeftAlone) {
    const std::string text = script({"#DBF T", "A C 3", "N M 10", "#FIMDBF", "#REG", "A 1"});
    // An existing table or memo file blocks the run whatever the case of its name, and "t.dbt"
    // counts as "T.DBT".
    for (const char* existing : {"t.dbf", "T.DBT", "t.dbt"}) {
        TempDir dir;
        writeFileBytes(dir / existing, "not a table");
        const ScriptRun r = runScript(dir, text);
        EXPECT_FALSE(r.ok) << existing;
        ASSERT_FALSE(r.answer.empty());
        // The error names the upper-case file that was found, table or memo.
        const char* named = std::string(existing).ends_with("dbf") ? "T.DBF" : "T.DBT";
        EXPECT_EQ(r.answer.back(), "Erro: Arquivo " + fromPath(dir / named) + " já existe"_w);
        EXPECT_EQ(vorlap::test::readFileBytes(dir / existing), "not a table");
        EXPECT_FALSE(fs::exists(dir / "T.DBF")) << existing;
        // Nothing passing is left behind.
        int files = 0;
        // Counting every directory entry shows the refused run left no partial or temporary file.
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
            ++files;
        EXPECT_EQ(files, 2) << existing; // the script and the existing file
    }
}

TEST(TableScript, TwoCopiesRunningOneScriptLeaveOneTable) {
    // The race is repeated five times so that different interleavings of the two copies are tried.
    for (int round = 0; round < 5; ++round) {
        TempDir dir;
        std::string text = "#DBF PAR\r\nA C 3\r\nN M 10\r\n#FIMDBF\r\n";
        for (int i = 0; i < 50; ++i)
            text += "#REG\r\nA " + std::to_string(i) + "\r\nN #MEMO\r\nnota\r\n#FIMMEMO\r\n";
        writeFileBytes(dir / "s.txt", text);
        const fs::path go = dir / "go";
        auto child = [&](const char* out) {
            // Each child waits for the "go" file, runs the script and writes its last answer line
            // to its own file; the child's result is whether that write succeeded.
            return vorlap::test::spawn([&dir, &go, out] {
                vorlap::test::waitForFile(go);
                std::string last;
                CRIADBF([&](const std::string& l) { last = l; }, fromPath(dir / "s.txt"));
                return writeFileBytes(dir / out, last);
            });
        };
        const int a = child("a.out");
        const int b = child("b.out");
        // Creating "go" releases both children at about the same time.
        writeFileBytes(go, "");
        EXPECT_TRUE(vorlap::test::succeeded(a));
        EXPECT_TRUE(vorlap::test::succeeded(b));
        const std::string answers[2] = {vorlap::test::readFileBytes(dir / "a.out"),
                                        vorlap::test::readFileBytes(dir / "b.out")};
        const std::string exists = "Erro: Arquivo " + fromPath(dir / "PAR.DBF") + " já existe"_w;
        const std::string memoExists =
            "Erro: Arquivo " + fromPath(dir / "PAR.DBT") + " já existe"_w;
        int normal = 0, refused = 0;
        for (const std::string& s : answers) {
            normal += s == "Término normal"_w;
            // The losing copy may be refused on either the table or the memo file, depending on
            // which one the winner had created first.
            refused += s == exists || s == memoExists;
        }
        EXPECT_EQ(normal, 1) << answers[0] << " / " << answers[1];
        EXPECT_EQ(refused, 1) << answers[0] << " / " << answers[1];
        // The surviving table holds every record of the script, so the refused copy did not write
        // into it.
        EXPECT_EQ(rows(dir / "PAR.DBF").size(), 50u);
        int files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
            ++files;
        EXPECT_EQ(files, 6); // script, go, two answers, table and memo
    }
}

} // namespace
