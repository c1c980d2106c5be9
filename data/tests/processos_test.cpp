// Two program copies on one evaluation folder: record locks and appends.

#include "data/base/shareddbf.h"
#include "testsupport/data/datafixture.h"

#include <functional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlap::test {
namespace {

class ProcessTest : public DataTest {
protected:
    void cria(SHAREDDBF& t, int user) {
        std::vector<CAMPODBF> fields;
        fields.push_back({"NUMEX", "N", 5, 0});
        fields.push_back({"SEQ", "N", 5, 0});
        t.Cria("COMENT", folder(), std::move(fields), {{"COMENTEX", "str(NUMEX,5)+str(SEQ,5)"}}, {},
               user);
    }
    // `count` records of this examiner, each written in the order of the table objects; the
    // step that failed, or 0.
    int appends(int user, int count) {
        SHAREDDBF t;
        cria(t, user);
        const int area = t.nAbre();
        if (area == 0) return 1;
        table::WorkArea* a = table::area(area);
        for (int i = 1; i <= count; ++i) {
            const long r = t.nNovoRegistro(area);
            if (r == 0) return 2;
            if (!a->fieldPut("NUMEX", Value(user)) || !a->fieldPut("SEQ", Value(i))) return 3;
            if (!a->commit() || !a->unlockRecord(r)) return 4;
            if (t.nDestrava(r) != 1) return 5;
            t.NotificaAtz(area, r, 1);
        }
        t.lFecha(area);
        t.Fim();
        return 0;
    }
};

TEST_F(ProcessTest, ARecordLockedByOneCopyIsRefusedToTheOther) {
    SHAREDDBF mine;
    cria(mine, 11111);
    ASSERT_TRUE(mine.lTrava(3));
    const pid_t child = spawn([&] {
        SHAREDDBF theirs;
        cria(theirs, 22222);
        return !theirs.lTrava(3) && !theirs.lTrava(std::vector<long>{4, 3}) && theirs.lTrava(4);
    });
    ASSERT_TRUE(succeeded(child));
    EXPECT_FALSE(mine.lTrava(4)); // the other copy still holds it
    EXPECT_TRUE(mine.lTrava(5));  // and gave back what its refused list had taken
    EXPECT_EQ(mine.nDestrava(), 2);
}

TEST_F(ProcessTest, AppendsFromBothCopiesLoseNothing) {
    { // the table and its index exist before the two copies start
        SHAREDDBF t;
        cria(t, 1);
    }
    constexpr int kCount = 150;
    const pid_t child = spawn([&] { return appends(22222, kCount) == 0; });
    EXPECT_EQ(appends(11111, kCount), 0);
    ASSERT_TRUE(succeeded(child));

    SHAREDDBF t;
    cria(t, 1);
    const int area = t.nAbre();
    ASSERT_GT(area, 0);
    table::WorkArea* a = table::area(area);
    EXPECT_EQ(a->recCount(), 2 * kCount);
    std::set<std::pair<int, int>> seen;
    for (a->goTop(); !a->eof(); a->skip())
        seen.insert({static_cast<int>(a->fieldGet("NUMEX").number()),
                     static_cast<int>(a->fieldGet("SEQ").number())});
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(2 * kCount));
    EXPECT_EQ(readFileBytes(dir_ / "COMENT.dbl"),
              std::string(static_cast<std::size_t>(2 * kCount) * 4, '\0'));
    t.lFecha(area);
    t.Fim();
}

} // namespace
} // namespace vorlap::test
