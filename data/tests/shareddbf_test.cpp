// The table base: declaration, areas, record locks, temporary indexes, notification, edits and
// the leak report, and the block registry.

#include "data/base/blocos.h"
#include "data/base/registros.h"
#include "data/base/shareddbf.h"
#include "platform/expr/expr.h"
#include "platform/table/ntx.h"
#include "testsupport/data/datafixture.h"
#include "testsupport/faults.h"
#include "testsupport/indexcheck.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <thread>
#include <unistd.h>

namespace vorlap::test {
namespace {

using table::FieldDef;

std::vector<CAMPODBF> itemFields() {
    std::vector<CAMPODBF> f;
    f.push_back({"CODIGO", "C", 3, 0});
    f.push_back({"VALOR", "N", 5, 1});
    f.push_back({"TEXTO", "M", 10, 0});
    return f;
}

class SharedDbfTest : public DataTest {
protected:
    // A table object "ITENS" indexed on CODIGO.
    void cria(SHAREDDBF& t, int user, std::vector<CAMPODBF> fields = itemFields()) {
        t.Cria("ITENS", folder(), std::move(fields), {{"ITENSCOD", "CODIGO"}},
               {{"Por código"_w, {"CODIGO", "NADA"}}}, user);
    }
    // Appends one record through an area, in the write order of the table objects.
    static long inclui(SHAREDDBF& t, int area, const std::string& code, double value) {
        const long r = t.nNovoRegistro(area);
        EXPECT_GT(r, 0);
        table::WorkArea* a = table::area(area);
        EXPECT_TRUE(a->fieldPut("CODIGO", Value(code))) << a->lastError();
        EXPECT_TRUE(a->fieldPut("VALOR", Value(value))) << a->lastError();
        EXPECT_TRUE(a->commit());
        a->unlockRecord(r);
        EXPECT_EQ(t.nDestrava(r), 1);
        return r;
    }
    std::string lockBytes() { return readFileBytes(dir_ / "ITENS.dbl"); }
};

TEST_F(SharedDbfTest, CreatesTheTableItsIndexesAndReadsTheDeclaration) {
    SHAREDDBF t;
    cria(t, 12345);
    EXPECT_TRUE(exists("ITENS.dbf"));
    EXPECT_TRUE(exists("ITENS.dbt"));
    EXPECT_TRUE(exists("ITENSCOD.ntx"));
    EXPECT_EQ(t.cNome, "ITENS.dbf");
    EXPECT_EQ(t.anChaveOrd(1), (std::vector<int>{1, 0}));
    EXPECT_EQ(t.cDescOrd(1), "Por código"_w);
    EXPECT_EQ(t.cDescOrd(2), "");
    EXPECT_EQ(t.cExpNtx(1), "CODIGO");
    EXPECT_EQ(t.cExpNtx(0), "");
    EXPECT_TRUE(t.anChaveOrd(3).empty());

    const int area = t.nAbre();
    ASSERT_GT(area, 0);
    EXPECT_EQ(CALIASAREA(), "AREA_" + std::to_string(area));
    EXPECT_EQ(t.nArea(), area);
    EXPECT_EQ(table::area(area)->order(), 1);
    EXPECT_FALSE(table::area(area)->exclusive());
    inclui(t, area, "002", 2);
    inclui(t, area, "001", 1);
    table::area(area)->goTop();
    EXPECT_EQ(table::area(area)->fieldGet("CODIGO").text(), "001");
    EXPECT_FALSE(t.lFecha(area + 1));
    EXPECT_TRUE(t.lFecha(area));
    t.Fim();
    EXPECT_TRUE(messages_.empty()) << messages_.front().texto;
}

TEST_F(SharedDbfTest, UserZeroAlwaysOpensExclusivelyAndNeverTouchesTheLockFile) {
    SHAREDDBF t;
    cria(t, 0);
    const int area = t.nAbre(false, true);
    ASSERT_GT(area, 0);
    EXPECT_TRUE(table::area(area)->exclusive());
    EXPECT_FALSE(table::area(area)->readOnly());
    EXPECT_EQ(t.nAbre(), 0); // the first area holds it
    t.lFecha(area);
    t.Fim();
    EXPECT_FALSE(exists("ITENS.dbl"));
    EXPECT_TRUE(messages_.empty());
}

// Whatever the file held before (whole free slots, a slot cut short at its end, nothing), the
// lock grows it by free slots and the slot taken; a full disk leaves the record free.
TEST_F(SharedDbfTest, LockOfRecord120GrowsTheFileWithFreeSlots) {
    const struct {
        const char* name;
        int before; // bytes in the file, -1 for no file
        bool diskFull;
    } cases[] = {
        {"whole slots", 40, false},
        {"a slot cut short", 478, false},
        {"no file", -1, false},
        {"a full disk", 40, true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(dir_ / "ITENS.dbl");
        if (c.before >= 0) {
            ASSERT_TRUE(writeFileBytes(dir_ / "ITENS.dbl",
                                       std::string(static_cast<std::size_t>(c.before), '\0')));
        }
        SHAREDDBF t;
        cria(t, 12345);
        {
            std::optional<FileFaults> full;
            if (c.diskFull) full.emplace(1, FileFaults::Kind::DiskFull, table::FileOp::Write);
            EXPECT_EQ(t.lTrava(120), !c.diskFull) << c.name;
        }
        const std::string bytes = lockBytes();
        if (c.diskFull) {
            EXPECT_TRUE(bytes.size() < 480 || bytes.substr(476) == std::string(4, '\0')) << c.name;
            EXPECT_TRUE(t.lTrava(120)) << c.name;
        }
        const std::string now = lockBytes();
        ASSERT_EQ(now.size(), 480u) << c.name;
        EXPECT_EQ(now.substr(476), std::string("\x39\x30\x00\x00", 4)) << c.name;
        EXPECT_EQ(now.substr(0, 476), std::string(476, '\0')) << c.name;
        EXPECT_EQ(t.nDestrava(120), 1) << c.name;
        EXPECT_EQ(lockBytes(), std::string(480, '\0')) << c.name; // never shrinks
        t.Fim();
    }
}

TEST_F(SharedDbfTest, LocksAreAllOrNothingAndOwnLocksCountAsTaken) {
    SHAREDDBF mine, other;
    cria(mine, 1);
    cria(other, 2);
    ASSERT_TRUE(other.lTrava(7));
    struct Case {
        std::vector<long> records;
        bool locked;
    };
    const Case cases[] = {
        {{5, 7}, false}, // 7 is the other examiner's: 5 is left free again
        {{7, 5}, false}, {{5, 6}, true}, {{5}, false}, // already this user's own
        {{8, 8}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mine.lTrava(c.records), c.locked) << c.records.front();
    const std::string bytes = lockBytes();
    ASSERT_GE(bytes.size(), 32u);
    EXPECT_EQ(bytes.substr(16, 12), std::string("\x01\0\0\0\x01\0\0\0\x02\0\0\0", 12));
    EXPECT_EQ(bytes.substr(28, 4), std::string(4, '\0')); // slot 8 given back
}

TEST_F(SharedDbfTest, UnlockReleasesOnlyTheUsersOwnSlots) {
    SHAREDDBF mine, other;
    cria(mine, 1);
    cria(other, 2);
    ASSERT_TRUE(mine.lTrava(std::vector<long>{1, 2, 4}));
    ASSERT_TRUE(other.lTrava(3));
    EXPECT_EQ(mine.nDestrava(std::vector<long>{3, 4, 99}), 1);
    EXPECT_EQ(mine.nDestrava(), 2);
    EXPECT_EQ(mine.nDestrava(), 0);
    EXPECT_FALSE(mine.lTrava(3));
    // A new object of the same user frees what an earlier run, ended without closing, left
    // behind; while another object of that user lives, its slots stay.
    {
        SHAREDDBF ended;
        cria(ended, 1);
        ASSERT_TRUE(ended.lTrava(5));
    }
    {
        SHAREDDBF beside;
        cria(beside, 1);
        EXPECT_FALSE(other.lTrava(5));
    }
    mine.Fim();
    SHAREDDBF again;
    cria(again, 1);
    EXPECT_TRUE(other.lTrava(5));
}

// A change of a record's fields, not committed, reaches the table before the record's slot goes:
// the next editor, who takes the slot, never finds the record as it was before a change that is
// still to be written over it.
TEST_F(SharedDbfTest, ARecordsChangeReachesTheTableBeforeItsSlotGoes) {
    SHAREDDBF t;
    cria(t, 12);
    const int area = t.nAbre();
    ASSERT_GT(area, 0);
    inclui(t, area, "A01", 1.5);
    inclui(t, area, "A02", 2.5);
    const auto stored = [&](long record) {
        const std::string bytes = readFileBytes(dir_ / "ITENS.dbf");
        const auto header = static_cast<std::size_t>(
            table::getU16(reinterpret_cast<const unsigned char*>(bytes.data()) + 8));
        return bytes.substr(header + static_cast<std::size_t>(record - 1) * 19 + 1, 8);
    };
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "every slot let go" : "the record's slot let go");
        table::WorkArea* a = table::area(area);
        const long r = all ? 2 : 1;
        ASSERT_TRUE(t.lTrava(r));
        ASSERT_TRUE(a->goTo(r) && a->lockRecord(r));
        ASSERT_TRUE(a->fieldPut("CODIGO", Value(all ? "B02" : "B01")));
        ASSERT_TRUE(a->fieldPut("VALOR", Value(9.5)));
        EXPECT_EQ(stored(r), all ? "A02  2.5" : "A01  1.5") << "still in the area's buffer";
        EXPECT_EQ(all ? t.nDestrava() : t.nDestrava(r), 1);
        EXPECT_EQ(stored(r), all ? "B02  9.5" : "B01  9.5");
        a->unlockRecord(r);
    }
    t.lFecha(area);
}

TEST_F(SharedDbfTest, ABusyLockFileIsWaitedForAndTheOperationGoesThrough) {
    SHAREDDBF t;
    cria(t, 1);
    ASSERT_TRUE(t.lTrava(1));
    // Another operation holds the lock file for a while, then lets it go.
    table::FileHandle held(table::openFile(file("ITENS.dbl"), table::OpenMode::ReadWrite));
    ASSERT_TRUE(table::lockByte(held.fd(), table::kOpenLockByte, table::LockKind::Write, false));
    std::thread release([&held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        held.reset();
    });
    EXPECT_TRUE(t.lTrava(2));
    release.join();
    EXPECT_EQ(t.nDestrava(), 2);
}

TEST_F(SharedDbfTest, ABatchKeepsTheLockFileOpenAndHoldsItForEachOperationAlone) {
    SHAREDDBF mine, other;
    cria(mine, 1);
    cria(other, 2);
    const int area = mine.nAbre();
    ASSERT_GT(area, 0);
    {
        SHAREDDBF::TravasAbertas batch(mine);
        ASSERT_TRUE(mine.lTrava(1));
        // Between its operations the batch holds nothing: the file is free at once, and the
        // other user's operations see the slots as the batch wrote them.
        {
            table::FileHandle probe(table::openFile(file("ITENS.dbl"), table::OpenMode::ReadWrite));
            EXPECT_TRUE(
                table::lockByte(probe.fd(), table::kOpenLockByte, table::LockKind::Write, false));
        }
        EXPECT_FALSE(other.lTrava(1));
        EXPECT_TRUE(other.lTrava(2));
        EXPECT_FALSE(mine.lTrava(2));
        // An operation of the batch waits for one that holds the file, as any other does.
        table::FileHandle held(table::openFile(file("ITENS.dbl"), table::OpenMode::ReadWrite));
        ASSERT_TRUE(
            table::lockByte(held.fd(), table::kOpenLockByte, table::LockKind::Write, false));
        std::thread release([&held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            held.reset();
        });
        EXPECT_TRUE(mine.lTrava(3));
        release.join();
        EXPECT_EQ(mine.nDestrava(std::vector<long>{1, 2, 3}), 2);
        // Without an area of the object the file may be taken away (here by a reindexing):
        // the next operation works on the file that the name stands for.
        mine.lFecha(area);
        ASSERT_TRUE(mine.lReindexa());
        ASSERT_FALSE(exists("ITENS.dbl"));
        ASSERT_TRUE(mine.lTrava(4));
        EXPECT_FALSE(other.lTrava(4));
        EXPECT_EQ(mine.nDestrava(4), 1);
        EXPECT_TRUE(other.lTrava(4));
    }
    EXPECT_EQ(other.nDestrava(), 1);
}

TEST_F(SharedDbfTest, ASavedPositionPastTheLastRecordIsPutBackPastTheLastRecord) {
    SHAREDDBF t;
    cria(t, 1);
    const int area = t.nAbre();
    for (const char* code : {"002", "001"})
        inclui(t, area, code, 1);
    table::WorkArea* a = table::area(area);
    a->goBottom();
    a->skip();
    ASSERT_TRUE(a->eof());
    dados::PosicaoSalva pos(*a);
    // Meanwhile another area appends a record that comes last in the order.
    const int beside = t.nAbre();
    inclui(t, beside, "003", 1);
    t.lFecha(beside);
    table::selectArea(area);
    a->goTo(1);
    pos.restaura();
    EXPECT_TRUE(a->eof());
    EXPECT_FALSE(a->bof());
    EXPECT_FALSE(a->found());
    EXPECT_EQ(a->recNo(), 4);
    // The step back from there reaches the last record of the order, the new one.
    ASSERT_TRUE(a->skip(-1));
    EXPECT_EQ(a->fieldGet("CODIGO").text(), "003");
    t.lFecha(area);
}

TEST_F(SharedDbfTest, FimReleasesAndReportsWhatWasLeft) {
    SHAREDDBF t;
    cria(t, 7);
    ASSERT_GT(t.nAbre(), 0);
    ASSERT_GT(t.nAbre(), 0);
    ASSERT_TRUE(t.lTrava(std::vector<long>{1, 2, 3}));
    t.NovaEdicao(1, Value("x"), nullptr);
    t.Fim();
    ASSERT_EQ(shown(Mensagem::Tipo::Erro).size(), 1u);
    EXPECT_EQ(shown(Mensagem::Tipo::Erro)[0],
              "ITENS.dbf:Fim()\r3 registros travados\r1 registros em edição\r2 áreas abertas"_w);
    EXPECT_TRUE(t.anArea.empty());
    EXPECT_EQ(lockBytes(), std::string(12, '\0'));
}

TEST_F(SharedDbfTest, ChangeActionsTakeFreeSlotsAndSeeOnlyOwnAreas) {
    SHAREDDBF t;
    cria(t, 1);
    const int area = t.nAbre();
    std::vector<std::string> calls;
    const int a = t.nAcaoNotificacao([&](int ar, long r, int k) {
        calls.push_back("a" + std::to_string(ar) + std::to_string(r) + std::to_string(k));
    });
    const int b = t.nAcaoNotificacao([&](int, long, int) { calls.push_back("b"); });
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    t.RemoveAcaoNotificacao(1);
    t.RemoveAcaoNotificacao(0);
    t.RemoveAcaoNotificacao(3);
    EXPECT_EQ(t.nAcaoNotificacao([&](int, long, int) { calls.push_back("c"); }), 1);
    t.NotificaAtz(area, 4, 2);
    t.NotificaAtz(area + 1, 4, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "b"}));
    t.Fim();
}

TEST_F(SharedDbfTest, EditsAreFoundByRecordAndKey) {
    SHAREDDBF t;
    cria(t, 1);
    auto* editor = reinterpret_cast<JANELA*>(0); // no window: only the bookkeeping is seen
    t.NovaEdicao(5, Value(1), editor);
    t.NovaEdicao(5, Value(2), editor);
    t.NovaEdicao(6, Value(), editor);
    JANELA* found = reinterpret_cast<JANELA*>(&t);
    EXPECT_FALSE(t.lFocoEdicao(5, Value(2), &found)); // only the first entry of a record counts
    EXPECT_EQ(found, reinterpret_cast<JANELA*>(&t));
    EXPECT_TRUE(t.lFocoEdicao(5, Value(1), &found));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(t.lFocoEdicao(6, Value(""))); // two empty keys are equal
    EXPECT_FALSE(t.lFocoEdicao(7, Value()));
    t.FimEdicao(5);
    EXPECT_TRUE(t.lFocoEdicao(5, Value(2)));
    t.FimEdicao(5);
    t.FimEdicao(6);
    EXPECT_TRUE(t.aaInfoEdicao.empty());
}

TEST_F(SharedDbfTest, SearchTextAndSortExpressionOfColumns) {
    std::vector<CAMPODBF> f = itemFields();
    f[0].cExp = "CODIGO";
    f[0].bStr = [](const Array&) { return Value("AB"); };
    f[1].cExp = "str(VALOR,5,1)";
    f[1].bStr = [](const Array&) { return Value("C"); };
    f.push_back({"CALC", "V", 0, 0});
    f.back().bVal = [](const Array&) { return Value(42); };
    f.back().nLarg = 2.5;
    SHAREDDBF t;
    cria(t, 1, f);
    EXPECT_EQ(t.cStringSel({1, 2}), "\xfe"
                                    "AB\xfe"
                                    "C\xfe");
    EXPECT_EQ(t.cStringSel({1, 2}).size(), 6u);
    EXPECT_EQ(t.cExpressao({1, 2}), "CODIGO+str(VALOR,5,1)");
    EXPECT_EQ(t.anIndCampo({"CALC", "NADA"}), (std::vector<int>{4, 0}));
    EXPECT_EQ(t.anIndCampo(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(t.auValor({4})[0].number(), 42);
    EXPECT_EQ(t.nLargura(4, 2), 5);
    EXPECT_EQ(t.estrutura().size(), 3u); // the computed column is never stored
}

TEST_F(SharedDbfTest, TemporaryIndexIsKeptCurrentByEveryArea) {
    SHAREDDBF t;
    cria(t, 1);
    const int one = t.nAbre();
    const int two = t.nAbre();
    inclui(t, one, "001", 1);
    inclui(t, one, "002", 5);
    inclui(t, one, "003", 7);
    table::area(one)->goTo(1); // fails the condition: the new order starts at its top
    ASSERT_TRUE(t.NtxTemp(one, "CODIGO", "VALOR > 2", true));
    EXPECT_TRUE(exists("Temp" + std::to_string(one) + ".ntx"));
    table::WorkArea* a = table::area(one);
    EXPECT_EQ(a->order(), 2);
    EXPECT_EQ(a->fieldGet("CODIGO").text(), "003");

    // A record written through the other area enters this area's order.
    inclui(t, two, "004", 9);
    std::vector<std::string> seen;
    for (a->goTop(); !a->eof(); a->skip())
        seen.push_back(a->fieldGet("CODIGO").text());
    EXPECT_EQ(seen, (std::vector<std::string>{"004", "003", "002"}));
    EXPECT_EQ(table::area(two)->orderCount(), 2);

    t.FimNtxTemp(one);
    EXPECT_FALSE(exists("Temp" + std::to_string(one) + ".ntx"));
    EXPECT_EQ(table::area(two)->orderCount(), 1);
    t.lFecha(two);
    t.lFecha(one);
    t.Fim();
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SharedDbfTest, TemporaryIndexOverManyRecordsShowsTheWaitWindow) {
    SHAREDDBF t;
    cria(t, 0);
    const int area = t.nAbre();
    table::WorkArea* a = table::area(area);
    for (int i = 0; i < 301; ++i) {
        ASSERT_TRUE(a->appendBlank());
        ASSERT_TRUE(a->fieldPut("VALOR", Value(i % 7)));
    }
    ASSERT_TRUE(t.NtxTemp(area, "str(VALOR,5,1)"));
    EXPECT_EQ(shown(Mensagem::Tipo::Aguarde),
              std::vector<std::string>{"Selecionando e ordenando registros..."});
    a->goTop();
    EXPECT_EQ(a->fieldGet("VALOR").number(), 0);
    t.lFecha(area);
    t.Fim();
}

TEST_F(SharedDbfTest, TemporaryIndexNamesAreNotSharedBetweenProgramCopies) {
    SHAREDDBF t;
    cria(t, 1);
    const int area = t.nAbre();
    inclui(t, area, "001", 1);
    const std::string name = "Temp" + std::to_string(area) + ".ntx";
    // Another program copy holds Temp<area>.ntx for its own area of that number.
    ASSERT_TRUE(writeFileBytes(dir_ / name, "theirs"));
    table::FileHandle theirs(table::openFile(file(name), table::OpenMode::ReadWrite));
    ASSERT_TRUE(table::lockByte(theirs.fd(), table::kOpenLockByte, table::LockKind::Write, false));
    ASSERT_TRUE(t.NtxTemp(area, "CODIGO"));
    EXPECT_EQ(readFileBytes(dir_ / name), "theirs");
    EXPECT_EQ(t.acNomeTemp[0], file("Temp" + std::to_string(area) + "_2.ntx"));
    t.FimNtxTemp(area);
    EXPECT_FALSE(exists("Temp" + std::to_string(area) + "_2.ntx"));

    // A file that an ended copy left behind holds no lock and is taken over.
    theirs.reset();
    ASSERT_TRUE(t.NtxTemp(area, "CODIGO"));
    EXPECT_EQ(t.acNomeTemp[0], file(name));
    t.Fim();
    EXPECT_FALSE(exists(name));
}

TEST_F(SharedDbfTest, NewRecordTakesTheSlotItIsAppendedIn) {
    SHAREDDBF t, other;
    cria(t, 1);
    cria(other, 2);
    const int area = t.nAbre();
    inclui(t, area, "001", 1);
    // Another examiner holds the slot of the next record: nothing is appended.
    ASSERT_TRUE(other.lTrava(2));
    EXPECT_EQ(t.nNovoRegistro(area), 0);
    EXPECT_EQ(table::area(area)->recCount(), 1);
    other.nDestrava();
    const long r = t.nNovoRegistro(area);
    EXPECT_EQ(r, 2);
    EXPECT_TRUE(table::area(area)->isLocked(2));
    EXPECT_FALSE(other.lTrava(2));
    table::area(area)->unlockRecord(2);
    EXPECT_EQ(t.nDestrava(2), 1);
    t.Fim();
}

// Born holding its fields: the index finds it by them, and a value that does not fit its
// field appends nothing and leaves the slot free.
TEST_F(SharedDbfTest, NewRecordIsBornHoldingItsFields) {
    SHAREDDBF t, other;
    cria(t, 1);
    cria(other, 2);
    const int area = t.nAbre();
    table::WorkArea* a = table::area(area);
    const long r = t.nNovoRegistro(area, {{a->fieldPos("CODIGO"), Value(std::string("007"))},
                                          {a->fieldPos("VALOR"), Value(12.5)}});
    ASSERT_EQ(r, 1);
    EXPECT_TRUE(a->isLocked(1));
    EXPECT_FALSE(other.lTrava(1));
    ASSERT_TRUE(a->commit());
    a->unlockRecord(r);
    EXPECT_EQ(t.nDestrava(r), 1);
    a->setOrder(1);
    ASSERT_TRUE(a->seek(std::string_view("007")));
    EXPECT_EQ(a->recNo(), 1);
    EXPECT_DOUBLE_EQ(a->fieldGet("VALOR").number(), 12.5);
    EXPECT_EQ(t.nNovoRegistro(area, {{a->fieldPos("VALOR"), Value(1234567.0)}}), 0);
    EXPECT_EQ(a->recCount(), 1);
    EXPECT_TRUE(other.lTrava(2));
    other.nDestrava();
    t.Fim();
    other.Fim();
}

// The slots that an ended run of a user left are freed when the user's next object is made;
// a lock file too short to hold a slot is left as it is.
TEST_F(SharedDbfTest, LeftSlotsAreFreedAtCreationAndAShortFileIsLeftAlone) {
    {
        SHAREDDBF t;
        cria(t, 3);
    }
    const struct {
        std::string before, after;
    } cases[] = {
        {std::string("\3\0\0\0\5\0\0\0\3\0\0\0", 12), std::string("\0\0\0\0\5\0\0\0\0\0\0\0", 12)},
        {std::string("\3\0", 2), std::string("\3\0", 2)},
        {std::string(), std::string()},
    };
    for (const auto& c : cases) {
        writeFileBytes(dir_ / "ITENS.dbl", c.before);
        SHAREDDBF t;
        cria(t, 3);
        EXPECT_EQ(lockBytes(), c.after) << c.before.size();
        t.Fim();
    }
}

// An object that asked for no lock leaves the lock file alone at Fim: slots of its user written
// meanwhile (another copy's, ended without freeing them) stay, with nothing reported, until
// the user's next Cria frees them. One that asked for a lock frees its user's slots at Fim.
TEST_F(SharedDbfTest, FimLooksAtTheLockFileOnlyAfterALock) {
    const std::string left("\0\0\0\0\3\0\0\0", 8);
    for (const bool locks : {false, true}) {
        SCOPED_TRACE(locks);
        SHAREDDBF t;
        cria(t, 3);
        writeFileBytes(dir_ / "ITENS.dbl", left);
        if (locks) {
            ASSERT_TRUE(t.lTrava(1));
            EXPECT_EQ(t.nDestrava(1), 1);
        }
        t.Fim();
        EXPECT_EQ(lockBytes(), locks ? std::string(8, '\0') : left);
        EXPECT_EQ(shown(Mensagem::Tipo::Erro).size(), locks ? 1u : 0u);
        messages_.clear();
    }
    SHAREDDBF again;
    writeFileBytes(dir_ / "ITENS.dbl", left);
    cria(again, 3);
    EXPECT_EQ(lockBytes(), std::string(8, '\0'));
    again.Fim();
}

// Under one listing of the folder for a burst of openings: a pair that a rebuild staged before
// the listing is put in place by the next creation, and a name the listing holds that is gone
// since is looked for again (the table opens); a pair that a rebuild of this process stages
// after a listing (its next step failing) is found by the next creation under the same listing,
// and so is one staged by hand once the listing is old.
TEST_F(SharedDbfTest, StagedPairsAreFoundThroughOneListingOfTheFolder) {
    std::string stagedTable, stagedMemo;
    {
        SHAREDDBF t;
        cria(t, 1);
        const int area = t.nAbre();
        inclui(t, area, "001", 1);
        t.lFecha(area);
        stagedTable = readFileBytes(dir_ / "ITENS.dbf");
        stagedMemo = readFileBytes(dir_ / "ITENS.dbt");
        const int again = t.nAbre();
        inclui(t, again, "002", 2);
        t.lFecha(again);
        t.Fim();
    }
    // The records of the table as an object made now opens it; -1 when it cannot.
    auto records = [this] {
        SHAREDDBF u;
        cria(u, 1);
        const int area = u.nAbre();
        const long count = area > 0 ? table::area(area)->recCount() : -1;
        if (area > 0) u.lFecha(area);
        u.Fim();
        return count;
    };
    writeFileBytes(dir_ / "ITENS.dbn", stagedTable);
    writeFileBytes(dir_ / "ITENS.dtn", stagedMemo);
    {
        const SHAREDDBF::VistaPastas vista;
        EXPECT_EQ(records(), 1);
        EXPECT_FALSE(exists("ITENS.dbn"));
        EXPECT_FALSE(exists("ITENS.dtn"));
        EXPECT_EQ(records(), 1);
    }
    {
        const SHAREDDBF::VistaPastas vista;
        SHAREDDBF w;
        cria(w, 1);
        std::vector<FieldDef> wider = w.estrutura();
        wider.push_back({"NOVO", 'C', 2, 0});
        {
            // The third rename, the memo's into place, fails: the pair stays staged.
            FileFaults failing(3, FileFaults::Kind::IoError, table::FileOp::Rename);
            EXPECT_FALSE(w.lEnxuga(wider));
            EXPECT_TRUE(failing.fired());
        }
        w.Fim();
        ASSERT_TRUE(exists("ITENS.dbn"));
        EXPECT_EQ(records(), 1);
        EXPECT_FALSE(exists("ITENS.dbn"));
    }
    {
        // A listing serves for 50 ms: a pair staged after it (as by another copy ended before
        // putting it in place) is found once the listing is older.
        const SHAREDDBF::VistaPastas vista;
        EXPECT_EQ(records(), 1);
        writeFileBytes(dir_ / "ITENS.dbn", stagedTable);
        writeFileBytes(dir_ / "ITENS.dtn", stagedMemo);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        EXPECT_EQ(records(), 1);
        EXPECT_FALSE(exists("ITENS.dbn"));
    }
    EXPECT_TRUE(shown(Mensagem::Tipo::Erro).empty());
}

// An index file gone since the object was made is built again by the next opening, over the
// records the table holds; while another area holds the table it cannot be, and nothing opens.
TEST_F(SharedDbfTest, AMissingIndexIsBuiltAgainByTheNextOpening) {
    SHAREDDBF t;
    cria(t, 1);
    const int first = t.nAbre();
    for (const char* code : {"005", "002"})
        inclui(t, first, code, 1);
    std::filesystem::remove(dir_ / "ITENSCOD.ntx");
    EXPECT_EQ(t.nAbre(), 0);
    EXPECT_EQ(t.anArea, std::vector<int>{first});
    t.lFecha(first);
    const int area = t.nAbre();
    ASSERT_GT(area, 0);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "ITENSCOD.ntx"));
    table::WorkArea* a = table::area(area);
    EXPECT_EQ(a->order(), 1);
    ASSERT_TRUE(a->seek(std::string_view("002")));
    EXPECT_EQ(a->recNo(), 2);
    t.lFecha(area);
    t.Fim();
    EXPECT_TRUE(shown(Mensagem::Tipo::Erro).empty());
}

TEST_F(SharedDbfTest, ZapEmptiesTableAndIndexes) {
    SHAREDDBF t;
    cria(t, 1);
    int area = t.nAbre();
    inclui(t, area, "001", 1);
    inclui(t, area, "002", 2);
    EXPECT_FALSE(t.lZap()); // an area of its own holds it
    t.lFecha(area);
    EXPECT_TRUE(t.lZap());
    area = t.nAbre();
    EXPECT_EQ(table::area(area)->recCount(), 0);
    inclui(t, area, "003", 3);
    table::area(area)->goTop();
    EXPECT_EQ(table::area(area)->fieldGet("CODIGO").text(), "003");
    table::area(area)->skip();
    EXPECT_TRUE(table::area(area)->eof());
    t.Fim();
}

// Pieces of work in a series share one opening of the table, which the series' end lets go;
// an exclusive operation of the object inside the series is not held up by it.
TEST_F(SharedDbfTest, ASeriesOfPiecesOfWorkOpensTheTableOnce) {
    SHAREDDBF t;
    cria(t, 1);
    {
        const int area = t.nAbre();
        inclui(t, area, "001", 1);
        t.lFecha(area);
    }
    const std::string path = (dir_ / "ITENS.dbf").string();
    // Whether the table is open anywhere: an exclusive opening of it is refused then.
    auto aberta = [&] {
        const int saved = table::selectedArea();
        const int n = table::lowestFreeArea();
        table::selectArea(n);
        const bool opened = table::useTable(path, "LIVRE", true, false);
        if (opened) table::closeArea(n);
        table::selectArea(saved);
        return !opened;
    };
    {
        dados::AreaPropria a(t);
        ASSERT_TRUE(a.ok());
    }
    EXPECT_FALSE(aberta()) << "without a series a piece's area closes";
    {
        SHAREDDBF::Serie serie(t);
        int first = 0;
        {
            dados::AreaPropria a(t);
            ASSERT_TRUE(a.ok());
            first = a.numero();
            a->skip(); // the next piece finds it back at the top
        }
        EXPECT_TRUE(aberta()) << "kept for the next piece";
        {
            dados::AreaPropria a(t);
            ASSERT_TRUE(a.ok());
            EXPECT_EQ(a.numero(), first);
            EXPECT_EQ(a->recNo(), 1);
            EXPECT_EQ(a->fieldGet("CODIGO").text(), "001");
        }
        // The object's own exclusive work closes what it kept.
        EXPECT_TRUE(t.lReindexa());
        EXPECT_FALSE(aberta());
        {
            dados::AreaPropria a(t);
            ASSERT_TRUE(a.ok());
        }
        EXPECT_TRUE(aberta());
    }
    EXPECT_FALSE(aberta()) << "the series' end lets the table go";
    t.Fim();
    EXPECT_TRUE(shown(Mensagem::Tipo::Erro).empty());
}

TEST_F(SharedDbfTest, ReindexRebuildsIndexesAndDropsTheLocks) {
    SHAREDDBF t;
    cria(t, 1);
    int area = t.nAbre();
    inclui(t, area, "002", 2);
    inclui(t, area, "001", 1);
    t.lFecha(area);
    ASSERT_TRUE(t.lTrava(1));
    ASSERT_TRUE(writeFileBytes(dir_ / "ITENSCOD.ntx", "garbage"));
    // An index that cannot be read is taken as a torn one: the table opens, and the index is
    // neither read nor written past until it is built again.
    area = t.nAbre();
    ASSERT_GT(area, 0);
    EXPECT_FALSE(table::area(area)->seek(Value("001")));
    EXPECT_FALSE(table::area(area)->lastError().empty());
    t.lFecha(area);
    EXPECT_TRUE(t.lReindexa());
    EXPECT_FALSE(exists("ITENS.dbl"));
    area = t.nAbre();
    ASSERT_GT(area, 0);
    table::area(area)->goTop();
    EXPECT_EQ(table::area(area)->fieldGet("CODIGO").text(), "001");
    t.Fim();
}

// An index found damaged while in use (here an entry lost and the damage marked, as the engine
// does when it meets it) is used as it is while another copy has the table, and built again as
// the integrity pass does at the first opening without other users.
TEST_F(SharedDbfTest, AnIndexMarkedDamagedIsRebuiltAtTheNextLoneOpening) {
    const std::string index = fromPath(dir_ / "ITENSCOD.ntx");
    {
        SHAREDDBF t;
        cria(t, 1);
        const int area = t.nAbre();
        inclui(t, area, "002", 2);
        inclui(t, area, "001", 1);
        t.lFecha(area);
        t.Fim();
    }
    SHAREDDBF other;
    cria(other, 2);
    const int held = other.nAbre(); // another copy has the table open
    ASSERT_GT(held, 0);
    {
        auto f = table::NtxFile::open(index, false);
        ASSERT_TRUE(f);
        const auto removed = (*f)->remove("002", 1);
        ASSERT_TRUE(removed && *removed);
        (*f)->markDamaged("an entry lost");
    }
    EXPECT_TRUE(table::indexWantsRebuild(index));
    {
        SHAREDDBF t;
        cria(t, 1);
        EXPECT_TRUE(table::indexWantsRebuild(index));
        t.Fim();
    }
    other.lFecha(held);
    other.Fim();
    SHAREDDBF t;
    cria(t, 1);
    EXPECT_FALSE(table::indexWantsRebuild(index));
    const int area = t.nAbre();
    ASSERT_GT(area, 0);
    EXPECT_EQ(indexDisagreement(*table::area(area), index), "");
    table::area(area)->goTop();
    EXPECT_EQ(table::area(area)->fieldGet("CODIGO").text(), "001");
    t.lFecha(area);
    t.Fim();
}

TEST_F(SharedDbfTest, FilesAreDeletedOnlyUnderTheExclusiveOpening) {
    SHAREDDBF t, user;
    cria(t, 1);
    cria(user, 2);
    const int area = user.nAbre(); // another window (or program copy) has the table open
    ASSERT_GT(area, 0);
    ASSERT_TRUE(user.lTrava(3));
    EXPECT_FALSE(t.lMataNtx());
    EXPECT_FALSE(t.lReindexa());
    EXPECT_FALSE(t.lZap());
    EXPECT_FALSE(t.lEnxuga());
    EXPECT_TRUE(exists("ITENSCOD.ntx"));
    EXPECT_EQ(lockBytes(), std::string(8, '\0') + std::string("\x02\0\0\0", 4));
    inclui(user, area, "001", 1); // its writes still reach the files it has open
    user.lFecha(area);
    EXPECT_TRUE(t.lMataNtx());
    EXPECT_FALSE(exists("ITENSCOD.ntx"));
    EXPECT_FALSE(exists("ITENS.dbl"));
}

TEST_F(SharedDbfTest, IndexKeyThroughARegisteredBlockSeesTheRecordBeingWritten) {
    // The key reverses the code: a key no plain expression of this language can write.
    const int block = NREGBLOCO([](const Array&) {
        std::string code = expr::currentContext()->fieldGet(1).text();
        return Value(std::string(code.rbegin(), code.rend()));
    });
    SHAREDDBF t;
    t.Cria("ITENS", folder(), itemFields(), {{"ITENSINV", CCHAMABLOCO(block)}}, {}, 1);
    const int other = table::lowestFreeArea();
    ASSERT_TRUE(table::selectArea(other)); // another table selected meanwhile
    ASSERT_TRUE(table::createTable(file("OUTRA"), {{"X", 'C', 3, 0}}));
    ASSERT_TRUE(table::useTable(file("OUTRA")));
    const int area = t.nAbre();
    table::selectArea(other);
    inclui(t, area, "021", 1);
    inclui(t, area, "012", 2);
    table::WorkArea* a = table::area(area);
    a->goTop();
    EXPECT_EQ(a->fieldGet("CODIGO").text(), "021"); // "120" before "210"
    EXPECT_TRUE(a->seek(std::string_view("210")));
    EXPECT_EQ(a->fieldGet("CODIGO").text(), "012");
    t.lFecha(area);
    t.Fim();
    ELIMBLOCO(block);
}

TEST(BlockRegistry, NumbersAreReusedAndCallableFromTexts) {
    const int a = NREGBLOCO([](const Array& args) { return Value(args[0].number() * 2); });
    const int b = NREGBLOCO([](const Array&) { return Value("b"); });
    EXPECT_NE(a, b);
    EXPECT_EQ(UEVALBLOCO(a, Value(21)).number(), 42);
    ELIMBLOCO(a);
    EXPECT_TRUE(UEVALBLOCO(a).isNil());
    const int c = NREGBLOCO([](const Array&) { return Value("c"); });
    EXPECT_EQ(c, a);
    auto v = expr::evaluateText(CCHAMABLOCO(c) + "+uEvalBloco(" + std::to_string(b) + ", 1)");
    ASSERT_TRUE(v) << v.error().message;
    EXPECT_EQ(v->text(), "cb");
    ELIMBLOCO(b);
    ELIMBLOCO(c);
    ELIMBLOCO(0);
    ELIMBLOCO(10000);
}

} // namespace
} // namespace vorlap::test
