// The resource archive as built: every entry the program asks for is there, and every
// criteria set, definition, list and reference table has the shape its readers expect.
#include "platform/expr/expr.h"
#include "platform/table/workarea.h"
#include "support/archive/archive.h"
#include "support/lists.h"
#include "support/valuetext.h"
#include "testsupport/testsupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace vorlap;
using vorlap::test::readFileBytes;
namespace fs = std::filesystem;

namespace {

// The archive extracted once for every test.
class Recursos : public ::testing::Test {
protected:
    // Extracts every entry ("*") of the built archive once for the whole suite. The result is kept
    // so the entry test can assert it, while the other tests read whatever was extracted.
    static void SetUpTestSuite() {
        dir_ = new vorlap::test::TempDir;
        result_ = CIP32_EXTRAI(VORLAP_RECURSOS_CIP, fromPath(dir_->path()), "*", false);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static fs::path file(const std::string& name) { return dir_->path() / name; }
    static std::string text(const std::string& name) { return readFileBytes(file(name)); }
    // A value text file read as its readers do: line breaks removed.
    static Value value(const std::string& name) { return UVALOREXP(MEMOTRAN(text(name), "")); }

    static vorlap::test::TempDir* dir_;
    static CipResult result_;
};
vorlap::test::TempDir* Recursos::dir_ = nullptr;
CipResult Recursos::result_ = kCipOk;

// One criteria record with its code trimmed of trailing blanks and its level and plan truncated to
// int.
struct Record {
    int level = 0;
    int plan = 0;
    std::string code;
    double points = 0;
    std::string name, req, texto, explic;
};

// The records of a table in the order of its code column (blank-padded texts).
std::vector<Record> readCriteria(const fs::path& table) {
    std::vector<Record> out;
    // The selected area is saved and restored, and the table opens in the lowest free area, so
    // reading leaves the caller's areas as they were.
    const int saved = table::selectedArea();
    table::selectArea(table::lowestFreeArea());
    if (!table::useTable(fromPath(table), "CRIT", false, true)) {
        // On a failed open the failure is recorded and an empty list is returned, which the
        // caller's non-empty assertion then also reports.
        ADD_FAILURE() << table::lastOpenError();
        return out;
    }
    table::WorkArea* a = table::currentArea();
    const std::vector<std::string> columns = {"NIVEL", "PLANO", "CODCRIT", "PONTOS",
                                              "NOME",  "REQ",   "TEXTO",   "EXPLIC"};
    // Columns are checked by position against the eight expected names in order; field numbers
    // start at 1.
    for (int i = 0; i < a->fieldCount(); ++i)
        EXPECT_EQ(a->fieldName(i + 1), columns.at(static_cast<std::size_t>(i)));
    for (a->goTop(); !a->eof(); a->skip()) {
        Record r;
        r.level = static_cast<int>(a->fieldGet("NIVEL").number());
        r.plan = static_cast<int>(a->fieldGet("PLANO").number());
        r.code = a->fieldGet("CODCRIT").text();
        // For an all-blank code, find_last_not_of gives npos and npos + 1 wraps to 0, so the whole
        // text is erased.
        r.code.erase(r.code.find_last_not_of(' ') + 1);
        r.points = a->fieldGet("PONTOS").number();
        r.name = a->fieldGet("NOME").text();
        r.req = a->fieldGet("REQ").text();
        r.texto = a->fieldGet("TEXTO").text();
        r.explic = a->fieldGet("EXPLIC").text();
        out.push_back(r);
    }
    table::closeArea(a->number());
    table::selectArea(saved);
    // Codes are compared as the table stores them, blank-padded to seven characters. The stable
    // sort keeps the physical order among equal codes.
    std::stable_sort(out.begin(), out.end(), [](const Record& x, const Record& y) {
        return x.code + std::string(7 - x.code.size(), ' ') <
               y.code + std::string(7 - y.code.size(), ' ');
    });
    return out;
}

// Requirement entries: text "/" class; false when any entry fails to parse.
bool parseReqs(const std::string& req, std::vector<int>& classes) {
    // Parses ';'-separated "text / class" entries into class numbers: PG as 1, EV as 2, CE as 3,
    // anything else as 0. For "Do x / PG; Do y / EV", classes becomes {1, 2} and the result is
    // true.
    classes.clear();
    bool ok = true;
    std::size_t start = 0;
    // The loop runs while start <= size, so an empty text or a trailing ';' yields one empty
    // entry, which has no slash and turns the result false.
    while (start <= req.size()) {
        std::size_t end = req.find(';', start);
        if (end == std::string::npos) end = req.size();
        const std::string entry = req.substr(start, end - start);
        const std::size_t slash = entry.rfind('/');
        // rfind takes the last slash as the separator, so the text part may itself hold slashes.
        // An entry whose text before it is only blanks or line breaks fails. For an all-blank
        // entry, find_first_not_of gives npos, which is never below slash.
        if (slash == std::string::npos || entry.find_first_not_of(" \r\n") >= slash) {
            ok = false;
        } else {
            std::string word = entry.substr(slash + 1);
            word.erase(0, word.find_first_not_of(" \r\n"));
            word.erase(word.find_last_not_of(" \r\n") + 1);
            // An unknown class word is still pushed as 0, so later entries are parsed too, but the
            // overall result becomes false.
            classes.push_back(word == "PG" ? 1 : word == "EV" ? 2 : word == "CE" ? 3 : 0);
            ok = ok && classes.back() != 0;
        }
        // After the last entry, end equals size, so start becomes size + 1 and the loop ends.
        start = end + 1;
    }
    return ok;
}

// True when every LF follows a CR, every CR is followed by an LF, and no byte is 0xC3. The empty
// text passes.
bool isWindowsText(const std::string& t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\n' && (i == 0 || t[i - 1] != '\r')) return false;
        if (t[i] == '\r' && (i + 1 == t.size() || t[i + 1] != '\n')) return false;
        if (static_cast<unsigned char>(t[i]) == 0xC3) // the lead byte of accented UTF-8
            return false;
    }
    return true;
}

TEST_F(Recursos, HoldsEveryEntryTheProgramAsksFor) {
    // A failed extraction stops this test before the per-entry checks run.
    ASSERT_EQ(result_, kCipOk);
    for (const std::string name :
         {"CRITRE.DBF",          "CRITRE.DBT",          "CRITRE.DEF",
          "CRITCCE.DBF",         "CRITCCE.DBT",         "CRITCCE.DEF",
          "CRITPQA1.DBF",        "CRITPQA1.DBT",        "CRITPQA1.DEF",
          "CRITPQA2.DBF",        "CRITPQA2.DBT",        "CRITPQA2.DEF",
          "abrevs.txt",          "FundoVorlane.bmp",    "FundoVorlaneQuenmora.bmp",
          "FundoRE.bmp",         "FundoCCE.bmp",        "FundoPQA.bmp",
          "Vorlane.bmp",         "VorlaneQuenmora.bmp", "Vorlane.ico",
          "VorlaneQuenmora.ico", "Instalador.ico",      "LogoTLD.bmp"})
        EXPECT_TRUE(fs::exists(file(name))) << name;
}

TEST_F(Recursos, IconsHaveTheFormTheInstallerExchanges) {
    // All three icons must have the same byte size, 766.
    for (const std::string name : {"Vorlane.ico", "VorlaneQuenmora.ico", "Instalador.ico"})
        EXPECT_EQ(fs::file_size(file(name)), 766u) << name;
    // The installer's icon must differ from the edition icon in its bytes from offset 126 on, so
    // it cannot be a copy.
    EXPECT_NE(text("Instalador.ico").substr(126), text("Vorlane.ico").substr(126));
}

TEST_F(Recursos, AbbreviationsNeverHideInWordsNorInTheirExpansions) {
    // abrevs.txt evaluates to one array of pairs. Value positions are 1-based, with the
    // abbreviation first and its expansion second.
    const Value list = value("abrevs.txt");
    ASSERT_TRUE(list.isArray());
    ASSERT_FALSE(list.array().empty());
    EXPECT_TRUE(isWindowsText(text("abrevs.txt")));
    for (const Value& pair : list.array()) {
        ASSERT_EQ(pair.size(), 2u);
        const std::string& abbreviation = pair.at(1).text();
        ASSERT_FALSE(abbreviation.empty());
        // Each abbreviation must contain at least one of the characters [ ] # ~, which keeps it
        // from matching inside ordinary words.
        EXPECT_NE(abbreviation.find_first_of("[]#~"), std::string::npos) << abbreviation;
        // No abbreviation may appear inside any expansion, its own included.
        for (const Value& other : list.array())
            EXPECT_EQ(other.at(2).text().find(abbreviation), std::string::npos) << abbreviation;
    }
}

// The fields of a table, and its records as lists of field values in physical order.
struct Table {
    std::vector<std::string> fields;
    std::vector<std::vector<Value>> rows;
};
Table readTable(const fs::path& path) {
    Table t;
    const int saved = table::selectedArea();
    table::selectArea(table::lowestFreeArea());
    if (!table::useTable(fromPath(path), "T", false, true)) {
        ADD_FAILURE() << table::lastOpenError();
        return t;
    }
    table::WorkArea* a = table::currentArea();
    // Each field is recorded as name, a blank, then type and width, such as "CODQ C3", to match
    // the declared column lists.
    for (const table::FieldDef& f : a->structure())
        t.fields.push_back(f.name + " " + f.type + std::to_string(f.width));
    // Each record becomes a row of values fetched by field number from 1 to fieldCount, in
    // physical order.
    for (a->goTop(); !a->eof(); a->skip()) {
        std::vector<Value> row;
        for (int i = 1; i <= a->fieldCount(); ++i)
            row.push_back(a->fieldGet(i));
        t.rows.push_back(row);
    }
    table::closeArea(a->number());
    table::selectArea(saved);
    return t;
}

TEST_F(Recursos, SignCheckPhrasesAreAnArrayOfTexts) {
    // padroes_OM.txt must be Windows text and evaluate to an array of more than five non-empty
    // texts.
    EXPECT_TRUE(isWindowsText(text("padroes_OM.txt")));
    const Value list = value("padroes_OM.txt");
    ASSERT_TRUE(list.isArray());
    ASSERT_GT(list.size(), 5u);
    for (const Value& p : list.array()) {
        ASSERT_TRUE(p.isText());
        EXPECT_FALSE(p.text().empty());
    }
}

// Questions: declared columns; option questions carry parallel option texts and percentages;
// codes unique and in order; each questionnaire begins with a heading and has both kinds.
TEST_F(Recursos, QuestionnairesHaveTheirColumnsAndOptions) {
    for (const std::string name : {"NARG", "NAEX", "NASR", "NAP"}) {
        SCOPED_TRACE(name);
        const Table t = readTable(file(name + ".DBF"));
        EXPECT_EQ(t.fields, (std::vector<std::string>{"CODQ C3", "TIPOQ N1", "TEXTO M10",
                                                      "OPCOES M10", "PERCS M10"}));
        ASSERT_FALSE(t.rows.empty());
        // The first row must be of kind 1.
        EXPECT_EQ(t.rows[0][1].number(), 1);
        std::string previous;
        std::set<int> kinds;
        for (const auto& row : t.rows) {
            const std::string code = row[0].text();
            EXPECT_EQ(code.size(), 3u);
            // Starting from the empty text, each code must sort strictly after the one before, so
            // codes are both unique and ascending.
            EXPECT_LT(previous, code);
            previous = code;
            const int kind = static_cast<int>(row[1].number());
            kinds.insert(kind);
            EXPECT_TRUE(kind >= 1 && kind <= 4);
            EXPECT_FALSE(row[2].text().empty());
            EXPECT_TRUE(isWindowsText(row[2].text()));
            // The OPCOES and PERCS memos are evaluated as value texts.
            const Value options = UVALOREXP(row[3].text()), percs = UVALOREXP(row[4].text());
            if (kind == 2) {
                ASSERT_TRUE(options.isArray());
                ASSERT_TRUE(percs.isArray());
                ASSERT_EQ(options.size(), percs.size());
                ASSERT_GE(options.size(), 2u);
                // Options and percentages are parallel 1-based arrays, and each percentage must
                // lie between 0 and 100.
                for (std::size_t i = 1; i <= options.size(); ++i) {
                    EXPECT_TRUE(options.at(i).isText());
                    EXPECT_TRUE(percs.at(i).isNumber());
                    EXPECT_TRUE(percs.at(i).number() >= 0 && percs.at(i).number() <= 100);
                }
            } else {
                // Every other kind must have an empty OPCOES; PERCS is not checked for them.
                EXPECT_TRUE(row[3].text().empty());
            }
        }
        // Each questionnaire must hold at least one question of kind 2 and one of kind 4.
        EXPECT_TRUE(kinds.count(2) && kinds.count(4));
    }
}

// Help: declared columns, a topic per window, tips, information texts and the maker's record.
TEST_F(Recursos, HelpHasTopicsTipsAndInformation) {
    const Table t = readTable(file("HELP.DBF"));
    EXPECT_EQ(t.fields,
              (std::vector<std::string>{"TIPO N1", "ID C20", "ASSUNTO C80", "TEXTO M10"}));
    // Ids are grouped by kind, so one id may appear under different kinds but never twice within
    // one kind.
    std::map<int, std::set<std::string>> ids;
    for (const auto& row : t.rows) {
        std::string id = row[1].text();
        // Trailing blanks of the 20-character column are trimmed before ids are compared.
        id.erase(id.find_last_not_of(' ') + 1);
        const int kind = static_cast<int>(row[0].number());
        EXPECT_TRUE(ids[kind].insert(id).second) << "repeated " << id;
        EXPECT_EQ(id.find('/'), std::string::npos) << id;
        EXPECT_FALSE(row[2].text().empty());
        EXPECT_FALSE(row[3].text().empty());
        EXPECT_TRUE(isWindowsText(row[3].text()));
    }
    // Kind 1 must hold an entry for each listed window id.
    for (const std::string window :
         {"JanelaPrincipal", "LogIn", "CadastroEXs", "Examinador", "AberturaAvaliacao",
          "AmbienteTrabalho", "Sobre", "ProgressoCip", "CIP util", "DBF util", "PonItem",
          "Integridade", "Restauracao", "VisualizacaoImp", "Ajuda"})
        EXPECT_TRUE(ids[1].count(window)) << window;
    // Kind 2 needs at least five entries, and kind 3 must include SobreTaldrum.
    EXPECT_GE(ids[2].size(), 5u);
    EXPECT_TRUE(ids[3].count("SobreTaldrum"));
}

struct CriteriaSet {
    std::string name;
    double total;
    bool conformity; // the public-management sets carry conformity topics
    // Makes gtest print only the set name for a parameter.
    friend void PrintTo(const CriteriaSet& s, std::ostream* os) { *os << s.name; }
};

// Deriving from Recursos lets these parameterised tests share the suite-wide extraction.
class CriteriaSets : public Recursos, public ::testing::WithParamInterface<CriteriaSet> {};

// The loading rules of the criteria tree, checked on the built table and definition.
TEST_P(CriteriaSets, LoadWithoutAnyErrorOfTheRules) {
    const CriteriaSet& set = GetParam();
    // Definition: {name, {{plan, level, plural, gender, name}...}, results test}.
    EXPECT_TRUE(isWindowsText(text(set.name + ".DEF")));
    const Value def = value(set.name + ".DEF");
    ASSERT_TRUE(def.isArray());
    ASSERT_EQ(def.size(), 3u);
    EXPECT_TRUE(def.at(1).isText());
    ASSERT_TRUE(def.at(2).isArray());
    ASSERT_FALSE(def.at(2).array().empty());
    std::set<int> names;
    for (const Value& e : def.at(2).array()) {
        ASSERT_EQ(e.size(), 5u);
        // The plural flag may be stored as a logical or as a number, where non-zero means plural.
        const bool plural = e.at(3).isLogical() ? e.at(3).logical() : e.at(3).number() != 0;
        // Each level name is keyed as plan × 100 + level × 10 + plural; plan 2, level 3, plural
        // gives 231.
        names.insert(static_cast<int>(e.at(1).number()) * 100 +
                     static_cast<int>(e.at(2).number()) * 10 + (plural ? 1 : 0));
        EXPECT_TRUE(e.at(4).number() == 1 || e.at(4).number() == 2);
        EXPECT_FALSE(e.at(5).text().empty());
    }
    // The third definition entry is expression text that must evaluate to a code block. Called
    // with a code, the block returns true for a results record.
    const auto block = expr::evaluateText(def.at(3).text());
    ASSERT_TRUE(block) << def.at(3).text();
    ASSERT_TRUE(block->isBlock());
    auto isResults = [&](const std::string& code) { return block->call({Value(code)}).logical(); };

    const std::vector<Record> records = readCriteria(file(set.name + ".DBF"));
    ASSERT_FALSE(records.empty());
    std::map<int, std::size_t> lengths;
    std::map<std::string, int> levelOf;
    int scoring = 0, reqLevel = 0, maxLevel = 0;
    double total = 0;
    std::map<std::string, int> topicsOf;
    int resultsItems = 0, processItems = 0;
    for (const Record& r : records) {
        SCOPED_TRACE(r.code);
        ASSERT_GE(r.level, 1);
        maxLevel = std::max(maxLevel, r.level);
        EXPECT_TRUE(r.plan == 0 || r.plan == 1 || r.plan == 2);
        EXPECT_TRUE(set.conformity || r.plan != 2);
        // One code length per level; the parent is the code cut to the level above.
        if (!lengths.count(r.level)) lengths[r.level] = r.code.size();
        // Each level's stored length comes from its first record in code order.
        EXPECT_EQ(r.code.size(), lengths[r.level]);
        if (r.level > 1) {
            // The parent must already be recorded, which relies on the code order from
            // readCriteria putting parents ahead of their children.
            const std::string parent = r.code.substr(0, lengths[r.level - 1]);
            ASSERT_TRUE(levelOf.count(parent)) << "parent " << parent;
            EXPECT_EQ(levelOf[parent], r.level - 1);
            // maxLevel is updated before this line, so a record at the deepest level seen so far,
            // below level 2, counts as a topic of its parent.
            if (r.level == maxLevel && r.level > 2) ++topicsOf[parent];
        }
        levelOf[r.code] = r.level;
        // The first record with points fixes the scoring level, and points on any other level
        // fail.
        if (r.points != 0) {
            if (scoring == 0) scoring = r.level;
            EXPECT_EQ(r.level, scoring) << "points off the scoring level";
        }
        // Every record at the scoring level adds its points to the total and must have positive
        // points. The definition's block then counts it as a results item or a process item.
        if (scoring != 0 && r.level == scoring) {
            total += r.points;
            EXPECT_GT(r.points, 0);
            (isResults(r.code) ? resultsItems : processItems)++;
        }
        const bool process = !isResults(r.code);
        // The first record with requirements fixes the requirement level. From then on, a process
        // record at that level without requirements fails.
        if (r.req.empty()) {
            EXPECT_FALSE(reqLevel != 0 && process && r.level == reqLevel) << "missing requirements";
        } else {
            EXPECT_TRUE(process) << "requirements on a results record";
            if (reqLevel == 0) reqLevel = r.level;
            EXPECT_EQ(r.level, reqLevel);
            std::vector<int> classes;
            EXPECT_TRUE(parseReqs(r.req, classes)) << r.req;
            // Each requirement text must parse and hold at least one entry of each of the classes
            // 1, 2 and 3.
            for (int c : {1, 2, 3})
                EXPECT_NE(std::find(classes.begin(), classes.end(), c), classes.end()) << r.req;
        }
        for (const std::string* t : {&r.name, &r.texto, &r.explic, &r.req})
            EXPECT_TRUE(isWindowsText(*t)) << *t;
        // Only requirement texts may keep the '[' of unexpanded abbreviations.
        for (const std::string* t : {&r.name, &r.texto, &r.explic}) // only requirements expand
            EXPECT_EQ(t->find('['), std::string::npos) << *t;
        EXPECT_FALSE(r.name.empty() && r.texto.empty());
    }
    // In every set, scoring is at level 2, the deepest level is 3, and requirements sit on level 3
    // too.
    EXPECT_EQ(scoring, 2);
    EXPECT_EQ(maxLevel, 3);
    EXPECT_EQ(reqLevel, maxLevel);
    EXPECT_EQ(total, set.total);
    EXPECT_GT(resultsItems, 0);
    EXPECT_GT(processItems, 0);
    // Every item has topics; one has a single topic (no wildcard), several two or more.
    int single = 0, several = 0;
    // Items at the scoring level are split by topic count: each set needs at least one
    // single-topic item and at least two with several.
    for (const auto& [code, level] : levelOf)
        if (level == scoring) {
            EXPECT_GT(topicsOf[code], 0) << code;
            (topicsOf[code] == 1 ? single : several)++;
        }
    EXPECT_GT(single, 0);
    EXPECT_GT(several, 1);
    // Level names for every level, singular and plural, and for each plan in use.
    std::set<int> plans = {0};
    // Plan 0 is always included, and other plans are added as records use them.
    for (const Record& r : records)
        if (r.plan) plans.insert(r.plan);
    // A level name may be found under the plan's own key or, failing that, under the plan-0 key
    // level × 10 + plural.
    for (int level = 1; level <= maxLevel; ++level)
        for (int plural : {0, 1})
            for (int plan : plans)
                EXPECT_TRUE(names.count(plan * 100 + level * 10 + plural) ||
                            names.count(level * 10 + plural))
                    << "level " << level << " plural " << plural << " plan " << plan;
    // Topics of both plans exist only where the set asks for the conformity plan.
    EXPECT_EQ(plans.count(2) == 1, set.conformity);
}

// Each set comes with its expected point total and whether its records may use plan 2; the name
// becomes the test suffix.
INSTANTIATE_TEST_SUITE_P(Sets, CriteriaSets,
                         ::testing::Values(CriteriaSet{"CRITRE", 500, false},
                                           CriteriaSet{"CRITCCE", 250, false},
                                           CriteriaSet{"CRITPQA1", 250, true},
                                           CriteriaSet{"CRITPQA2", 500, true}),
                         [](const auto& info) { return info.param.name; });

} // namespace
