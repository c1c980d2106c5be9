// Rebuilding a table by copy: what the copy keeps, and that a failing disk or a crash at any
// file operation of the copy and of the swap never loses the table.

#include "data/base/shareddbf.h"
#include "testsupport/data/datafixture.h"
#include "testsupport/faults.h"

#include <sys/wait.h>
#include <unistd.h>

namespace vorlap::test {
namespace {

using Kind = FileFaults::Kind;

// The structure prepara builds the old table with. Each entry gives name, type letter, width and
// decimals, the same order the rebuild test copies into a FieldDef: a 3-character code, a 5-wide
// number with one decimal, and a memo.
std::vector<CAMPODBF> oldFields() {
    std::vector<CAMPODBF> f;
    f.push_back({"CODIGO", "C", 3, 0});
    f.push_back({"VALOR", "N", 5, 1});
    f.push_back({"TEXTO", "M", 10, 0});
    return f;
}

// A new column, and a computed one that is never stored.
std::vector<CAMPODBF> widerFields() {
    auto f = oldFields();
    f.push_back({"NOVO", "C", 5, 0});
    // Type V stays out of the stored structure. The new-column test expects four stored fields out
    // of these five, and the computed-column test expects the file bytes to be unchanged.
    f.push_back({"CALC", "V", 0, 0});
    return f;
}

// The memo column dropped.
std::vector<CAMPODBF> narrowerFields() {
    auto f = oldFields();
    // TEXTO is the last entry of oldFields, so this drops exactly the memo column.
    f.pop_back();
    return f;
}

// One live record as the tests compare it. The defaulted == compares all three members, so the
// value read back must equal the literal exactly.
struct Row {
    std::string code;
    double value;
    std::string memo; // "-" where the table has no memo column
    friend bool operator==(const Row&, const Row&) = default;
};

// What prepara writes, minus the deleted record "002".
const std::vector<Row> kLive = {{"001", 1.5, "um"}, {"003", 3, "três"}, {"004", 4, ""}};

// gtest finds this PrintTo by argument-dependent lookup and uses it to print a Row in failure
// messages.
void PrintTo(const Row& r, std::ostream* os) {
    *os << r.code << "/" << r.value << "/" << r.memo;
}

class MigrationTest : public DataTest {
protected:
    // Each test works in its own subfolder, so the tables and lock files of different tests never
    // meet.
    std::string sub(const std::string& name) {
        const std::string path = file(name);
        std::filesystem::create_directories(toPath(path));
        return path;
    }
    // Defines ITENS in dir with one index, ITENSCOD on CODIGO. When ITENS already exists there
    // with a different stored structure, this call is what rebuilds the table in these tests. user
    // tells apart whose lock is taken: 7 writes the data, 9 leaves the stray lock.
    static void cria(SHAREDDBF& t, const std::string& dir, std::vector<CAMPODBF> fields,
                     int user = 7) {
        t.Cria("ITENS", dir, std::move(fields), {{"ITENSCOD", "CODIGO"}}, {}, user);
    }
    // The old table: four records, the second one deleted, and a record lock left behind.
    static void prepara(const std::string& dir) {
        SHAREDDBF t;
        cria(t, dir, oldFields());
        const int area = t.nAbre();
        ASSERT_GT(area, 0);
        table::WorkArea* a = table::area(area);
        const std::vector<Row> rows = {
            {"001", 1.5, "um"}, {"002", 2, "dois"}, {"003", 3, "três"_w}, {"004", 4, ""}};
        for (const auto& r : rows) {
            // Appends a record; a number above zero is its record number and the record to fill.
            const long n = t.nNovoRegistro(area);
            ASSERT_GT(n, 0);
            ASSERT_TRUE(a->fieldPut("CODIGO", Value(r.code)));
            ASSERT_TRUE(a->fieldPut("VALOR", Value(r.value)));
            if (!r.memo.empty()) {
                ASSERT_TRUE(a->fieldPut("TEXTO", Value(r.memo)));
            }
            if (r.code == "002") {
                ASSERT_TRUE(a->deleteRecord());
            }
            // The record is committed before its lock is released, so the only lock left in
            // ITENS.dbl is the one taken below.
            ASSERT_TRUE(a->commit());
            a->unlockRecord(n);
            t.nDestrava(n);
        }
        t.lFecha(area);
        t.Fim();
        // Another examiner's lock, for the rebuild to drop.
        SHAREDDBF other;
        cria(other, dir, oldFields(), 9);
        // The lock on record 3 under user 9 is what the first test expects to find in ITENS.dbl
        // before the rebuild and to see gone after it.
        ASSERT_TRUE(other.lTrava(3));
    }
    // The live records as the engine reads them, in record order.
    static std::vector<Row> live(const std::string& dir) {
        std::vector<Row> out;
        // The caller's selected area is saved here and restored at the end. The table is opened in
        // the lowest free area, so reading never disturbs an area a test still holds.
        const int saved = table::selectedArea();
        table::selectArea(table::lowestFreeArea());
        if (!table::useTable(dir + "/ITENS.dbf", "LEITURA", false, true)) {
            ADD_FAILURE() << table::lastOpenError();
            return out;
        }
        table::WorkArea* a = table::currentArea();
        // The expected rows leave out "002", so this walk must not yield the deleted record.
        for (a->goTop(); !a->eof(); a->skip()) {
            // A position of 0 means the table has no TEXTO column. "-" then stands in the row,
            // matching what withoutMemo builds.
            const int memo = a->fieldPos("TEXTO");
            std::string text = memo ? a->fieldGet(memo).text() : "-";
            // Memo text can come back with trailing blanks. They are stripped so that record "004"
            // compares equal to its empty memo.
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            out.push_back({a->fieldGet("CODIGO").text(), a->fieldGet("VALOR").number(), text});
        }
        table::closeArea(a->number());
        table::selectArea(saved);
        return out;
    }
    static std::vector<Row> withoutMemo(std::vector<Row> rows) {
        for (auto& r : rows)
            r.memo = "-";
        return rows;
    }
    // The second live row gets the same memo literal prepara wrote. withoutMemo overwrites every
    // memo, so kLive's own literal only matters where memos are compared.
    static std::vector<Row> liveRows() {
        auto rows = kLive;
        rows[1].memo = "três"_w;
        return rows;
    }
};

TEST_F(MigrationTest, NewColumnKeepsTheLiveRecordsAndDropsTheLocks) {
    const std::string dir = sub("a");
    prepara(dir);
    ASSERT_TRUE(exists("a/ITENS.dbl"));
    SHAREDDBF t;
    cria(t, dir, widerFields());
    EXPECT_EQ(live(dir), liveRows());
    auto structure = table::readStructure(dir + "/ITENS.dbf");
    ASSERT_TRUE(structure);
    EXPECT_EQ(structure->size(), 4u);
    EXPECT_EQ(structure->back(), (table::FieldDef{"NOVO", 'C', 5, 0}));
    // An empty lock file shows the rebuild dropped user 9's lock on record 3.
    EXPECT_EQ(readFileBytes(dir_ / "a" / "ITENS.dbl"), ""); // the other examiner's lock is gone
    EXPECT_TRUE(exists("a/ITENSCOD.ntx"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "a" / "ITENS.dbt"));
    // Neither the passing copy (Tmp1 with its memo) nor the staged pair (.dbn, .dtn) may outlive a
    // successful rebuild.
    for (const char* leftover : {"a/Tmp1.dbf", "a/Tmp1.dbt", "a/ITENS.dbn", "a/ITENS.dtn"})
        EXPECT_FALSE(exists(leftover)) << leftover;
    const int area = t.nAbre();
    ASSERT_GT(area, 0);
    // The added 5-wide character column reads back as five blanks in the kept records.
    EXPECT_TRUE(table::area(area)->fieldGet("NOVO").text() == "     ");
    // A seek on the rebuilt ITENSCOD index proves the index was rebuilt along with the data.
    EXPECT_TRUE(table::area(area)->seek(std::string_view("003")));
    t.lFecha(area);
    t.Fim();
    EXPECT_TRUE(messages_.empty());
}

TEST_F(MigrationTest, DroppedMemoColumnTakesTheMemoFileAway) {
    const std::string dir = sub("b");
    prepara(dir);
    SHAREDDBF t;
    cria(t, dir, narrowerFields());
    EXPECT_EQ(live(dir), withoutMemo(kLive));
    EXPECT_FALSE(exists("b/ITENS.dbt"));
}

TEST_F(MigrationTest, ComputedColumnChangesNothingOnDisk) {
    const std::string dir = sub("c");
    prepara(dir);
    // A byte-for-byte comparison of the file, not just its structure, is what shows that nothing
    // was rewritten.
    const std::string before = readFileBytes(dir_ / "c" / "ITENS.dbf");
    auto fields = oldFields();
    fields.push_back({"CALC", "V", 0, 0});
    SHAREDDBF t;
    cria(t, dir, fields);
    EXPECT_EQ(readFileBytes(dir_ / "c" / "ITENS.dbf"), before);
    EXPECT_TRUE(exists("c/ITENS.dbl")); // no rebuild: the locks are still there
}

TEST_F(MigrationTest, PackWithoutNewStructureAndRefusalWhileInUse) {
    const std::string dir = sub("d");
    prepara(dir);
    SHAREDDBF t;
    cria(t, dir, oldFields());
    const int area = t.nAbre();
    // lEnxuga refuses while any area, even one opened through the same object, holds the table. It
    // packs only once that area is closed.
    EXPECT_FALSE(t.lEnxuga()); // its own area holds the table
    t.lFecha(area);
    EXPECT_TRUE(t.lEnxuga());
    EXPECT_EQ(live(dir), liveRows());
    auto count = table::readStructure(dir + "/ITENS.dbf");
    ASSERT_TRUE(count);
    t.Fim();
}

TEST_F(MigrationTest, TakenPassingNamesAreSkipped) {
    const std::string dir = sub("e");
    prepara(dir);
    // Another program copy's rebuild holds Tmp1; an ended one left a memo of Tmp2.
    ASSERT_TRUE(writeFileBytes(dir_ / "e" / "Tmp1.dbf", "theirs"));
    ASSERT_TRUE(writeFileBytes(dir_ / "e" / "Tmp2.dbt", "theirs"));
    SHAREDDBF t;
    cria(t, dir, widerFields());
    EXPECT_EQ(live(dir), liveRows());
    EXPECT_EQ(readFileBytes(dir_ / "e" / "Tmp1.dbf"), "theirs");
    EXPECT_EQ(readFileBytes(dir_ / "e" / "Tmp2.dbt"), "theirs");
}

TEST_F(MigrationTest, NoOneElseCanOpenTheTableAtAnyStepOfTheRebuild) {
    const std::string dir = sub("f");
    prepara(dir);
    SHAREDDBF t;
    cria(t, dir, oldFields());
    // At every file operation, whatever file the name stands for then is held exclusively: a
    // shared opening (a descriptor of its own, as another program copy has) is refused.
    long steps = 0, open = 0;
    bool inside = false;
    // The hook runs at every file operation of the rebuild. It tries to take a shared read lock on
    // the open-lock byte of ITENS.dbf through a descriptor of its own, and any success is counted
    // in open. The inside flag keeps the hook's own openFile from re-entering it.
    auto previous = table::setFileFaultHook([&](table::FileOp, std::string_view) {
        if (inside) return 0;
        inside = true;
        ++steps;
        table::FileHandle fd(table::openFile(dir + "/ITENS.dbf", table::OpenMode::ReadWrite));
        if (fd.valid() &&
            table::lockByte(fd.fd(), table::kOpenLockByte, table::LockKind::Read, false))
            ++open;
        inside = false;
        return 0;
    });
    auto target = widerFields();
    // The computed column is removed by hand, because lEnxuga is given the stored structure
    // directly.
    target.pop_back(); // the computed column
    std::vector<table::FieldDef> structure;
    for (const auto& f : target)
        structure.push_back({f.cNome, f.cTipo[0], f.nTam, f.nDec});
    EXPECT_TRUE(t.lEnxuga(structure));
    table::setFileFaultHook(std::move(previous));
    // More than ten steps confirms the hook really observed the rebuild, so open == 0 is not true
    // merely because nothing ran.
    EXPECT_GT(steps, 10);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(live(dir), liveRows());
}

// Every file operation of a rebuild, failing in turn: the table is never lost. Right after the
// failure the old table is whole unless the new pair was committed; the next opening puts a
// committed pair in place and rebuilds again what was not.
class FailingDiskTest : public MigrationTest,
                        public ::testing::WithParamInterface<std::tuple<Kind, bool>> {};

TEST_P(FailingDiskTest, EveryFileOperationOfTheRebuildFailingLeavesTheTableWhole) {
    const auto [kind, wider] = GetParam();
    const auto target = wider ? widerFields() : narrowerFields();
    const auto expected = wider ? liveRows() : withoutMemo(kLive);
    std::vector<table::FieldDef> structure;
    {
        // A throwaway table defined with target yields the stored structure exactly as the table
        // object builds it.
        SHAREDDBF probe;
        probe.Cria("X", sub("probe"), target, {}, {}, 0);
        structure = probe.estrutura();
    }
    long operations = 0;
    {
        const std::string dir = sub("count");
        prepara(dir);
        SHAREDDBF t;
        cria(t, dir, oldFields());
        // An uninjected run with the counter only counts the file operations, giving the range of
        // k below.
        FileFaults counter;
        ASSERT_TRUE(t.lEnxuga(structure));
        operations = counter.count();
    }
    ASSERT_GT(operations, 5);
    // Each k fails the k-th operation in a fresh folder, so no case sees another case's leftovers.
    for (long k = 1; k <= operations; ++k) {
        SCOPED_TRACE("operation " + std::to_string(k));
        const std::string dir = sub("k" + std::to_string(k));
        prepara(dir);
        if (kind == Kind::Crash) {
            // A crash runs in a child made by spawn, so it ends only the child. The parent then
            // reopens whatever the child left on disk.
            const pid_t child = spawn([&, crashing = kind] {
                SHAREDDBF t;
                cria(t, dir, oldFields());
                FileFaults crash(k, crashing);
                t.lEnxuga(structure);
                return !crash.fired();
            });
            ASSERT_TRUE(succeeded(child));
        } else {
            SHAREDDBF t;
            cria(t, dir, oldFields());
            bool done = false;
            {
                FileFaults failing(k, kind);
                done = t.lEnxuga(structure);
                EXPECT_TRUE(failing.fired());
            }
            // Once ITENS.dbn exists, the new pair may be committed without being in place yet, so
            // the old files are read directly only when it does not exist. Either way the reading
            // must be the old rows or the expected new ones.
            if (!exists("k" + std::to_string(k) + "/ITENS.dbn")) {
                const auto now = live(dir);
                EXPECT_TRUE(now == liveRows() || now == expected) << "rebuilt: " << done;
            }
            t.Fim();
        }
        SHAREDDBF again;
        // Reopening with the target structure must finish a committed pair or rebuild again,
        // leaving no staged file behind.
        cria(again, dir, target);
        EXPECT_EQ(live(dir), expected);
        for (const char* staged : {"/ITENS.dbn", "/ITENS.dtn"})
            EXPECT_FALSE(table::fileExists(dir + staged)) << staged;
        const int area = again.nAbre();
        ASSERT_GT(area, 0);
        EXPECT_TRUE(table::area(area)->seek(std::string_view("004")));
        again.lFecha(area);
        again.Fim();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailingDiskTest,
                         ::testing::Combine(::testing::Values(Kind::IoError, Kind::DiskFull,
                                                              Kind::Crash),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Kind, bool>>& info) {
                             // Test names join the kind and the direction, for example
                             // IoErrorWider or CrashNarrower.
                             const Kind kind = std::get<0>(info.param);
                             return std::string(kind == Kind::IoError    ? "IoError"
                                                : kind == Kind::DiskFull ? "DiskFull"
                                                                         : "Crash") +
                                    (std::get<1>(info.param) ? "Wider" : "Narrower");
                         });

} // namespace
} // namespace vorlap::test
