// The four criteria sets as shipped, opened through the criteria tree from the built resource
// archive: each loads without a message, with the expected shape, and its requirement texts
// have their abbreviations expanded at the first opening.

#include "data/criterios/critdbf.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/shellservices.h"
#include "testsupport/testsupport.h"
#include "toolkit/mensagens.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace vorlap;
namespace fs = std::filesystem;

namespace {

// The expected shape of one shipped set: the number of codes returned by acCodCrit(0, 1), the item
// count, the topic count without wildcard entries, the total points and the plan count, as the
// test compares them.
struct Conjunto {
    const char* name;
    int criteria, items, topics;
    double points;
    int plans;
};

class CritSets : public ::testing::TestWithParam<Conjunto> {
protected:
    void SetUp() override {
        // The built archive goes into a temporary program folder and the resource folder points at
        // its Recursos subfolder, so each parameter works on fresh copies.
        fs::copy_file(VORLAP_RECURSOS_CIP, program_ / "Recursos.cip");
        ShellServices s;
        s.programFolder = [this] { return fromPath(program_.path()); };
        // Every error, warning, information and fatal error lands in messages_, so the test can
        // require that loading raised none; fatal ones carry a "FATAL " prefix.
        s.error = s.warning =
            s.information = [this](const std::string& m) { messages_.push_back(m); };
        s.fatalError = [this](const VorError& e) { messages_.push_back("FATAL " + e.descricao); };
        installShellServices(s);
        // Saved so TearDown can put the previous resource folder back.
        savedFolder_ = CDIRRECURSOS();
        setResourceFolder(fromPath(program_ / "Recursos"));
        previousSink_ = installMessageSink([this](const Mensagem& m) {
            messages_.push_back(m.texto);
            return 1;
        });
    }
    void TearDown() override {
        // Undoes SetUp in reverse order, then closes every table area and selects area 1, so the
        // next parameter starts from the same area state.
        installMessageSink(std::move(previousSink_));
        setResourceFolder(savedFolder_);
        installShellServices({});
        table::closeAllAreas();
        table::selectArea(1);
    }

    vorlap::test::TempDir program_;
    std::vector<std::string> messages_;
    std::string savedFolder_;
    MessageSink previousSink_;
};

TEST_P(CritSets, LoadsWithTheExpectedShape) {
    const Conjunto& k = GetParam();
    CRITDBF c;
    c.Cria(nullptr, 1, k.name, "CODCRIT", true);
    // The streamed front() is evaluated only when the expectation fails, which means only when
    // messages_ is non-empty.
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    EXPECT_EQ(c.nNivMax, 3);
    EXPECT_EQ(c.nNivPont, 2);
    EXPECT_EQ(c.acCodCrit(0, 1).size(), static_cast<std::size_t>(k.criteria));
    const auto items = c.acCodCrit(0, -1);
    EXPECT_EQ(items.size(), static_cast<std::size_t>(k.items));
    const auto topics = c.acCodCrit(0, -3);
    std::size_t real = 0;
    // Codes ending in '*' are wildcard entries and are left out of the topic count.
    for (const auto& t : topics)
        if (t.back() != '*') ++real;
    EXPECT_EQ(real, static_cast<std::size_t>(k.topics));
    EXPECT_EQ(c.nTotalPontos(), k.points);
    EXPECT_EQ(c.nPlanos(), k.plans);
    EXPECT_FALSE(c.cNomeConjCrit().empty());
    // A wildcard after the topics of every item that has two or more, and nowhere else.
    for (const auto& item : items) {
        std::size_t count = 0;
        bool wildcard = false;
        for (const auto& t : topics) {
            if (c.cSuperCodCrit(t) != item) continue;
            if (t.back() == '*')
                wildcard = true;
            else
                ++count;
        }
        EXPECT_EQ(wildcard, count >= 2) << item;
        if (wildcard) {
            // The wildcard code is built from the item, the first character of the first topic's
            // sub-code, and '*'; that code must have a name.
            EXPECT_EQ(c.cNomeCrit(item + c.cSubCodCrit(topics.front()).substr(0, 1) + "*").empty(),
                      false)
                << item;
        }
    }
    // Every topic of a process item has requirements that parse.
    int total = 0;
    for (const auto& item : items) {
        int a = 0, b = 0, d = 0;
        c.QtdReqsItem(item, a, b, d);
        total += a + b + d;
        // Items of type 2 must have no requirements of any of the three counts.
        if (c.nTipoCrit(item) == 2) {
            EXPECT_EQ(a + b + d, 0) << item;
        }
    }
    // lUsaReqs must be set exactly when some item has at least one requirement.
    EXPECT_EQ(total > 0, c.lUsaReqs);
    c.Fim();

    // No abbreviation is left in the table after the first opening, and a second opening
    // leaves the memo file as it was.
    const fs::path folder = program_ / "Recursos";
    const std::string table = table::tableFileName(fromPath(folder / k.name));
    // The memo snapshot is taken after the first opening, so the second opening must leave it
    // unchanged byte for byte.
    const std::string memoBefore = vorlap::test::readFileBytes(table::memoFileName(table));
    table::selectArea(table::lowestFreeArea());
    // The table is reopened directly so the stored REQ texts are inspected, not the texts the
    // criteria tree hands out.
    ASSERT_TRUE(table::useTable(table, "CRIT", false, true));
    table::WorkArea* a = table::currentArea();
    for (a->goTop(); !a->eof(); a->skip()) {
        EXPECT_EQ(a->fieldGet("REQ").text().find('['), std::string::npos)
            << a->fieldGet("CODCRIT").text();
    }
    table::closeArea(a->number());
    CRITDBF again;
    again.Cria(nullptr, 1, k.name, "CODCRIT", true);
    again.Fim();
    EXPECT_EQ(vorlap::test::readFileBytes(table::memoFileName(table)), memoBefore);
    EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// The set name doubles as the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Shipped, CritSets,
                         ::testing::Values(Conjunto{"CRITRE", 8, 25, 47, 500, 1},
                                           Conjunto{"CRITCCE", 8, 15, 29, 250, 1},
                                           Conjunto{"CRITPQA1", 8, 16, 29, 250, 2},
                                           Conjunto{"CRITPQA2", 8, 18, 33, 500, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
