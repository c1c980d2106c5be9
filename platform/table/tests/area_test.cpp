// Work areas: numbering and aliases, navigation with deleted records hidden, seeks, orders and
// their upkeep, relations, bulk operations, record locks between areas.

#include "platform/table/valuefunctions.h"
#include "support/numtext.h"
#include "tablefixture.h"
#include "testsupport/indexcheck.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>
#include <utility>

namespace vorlap::table::test {
namespace {

using vorlap::test::readFileBytes;

std::string code(WorkArea* a) {
    std::string s = a->fieldGet(1).text();
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The codes of the visible records in the active order, top to bottom.
std::string walk(WorkArea* a) {
    std::string out;
    for (a->goTop(); !a->eof(); a->skip())
        out += code(a) + ",";
    return out;
}

// ... and bottom to top.
std::string walkBack(WorkArea* a) {
    std::string out;
    for (a->goBottom(); !a->bof(); a->skip(-1)) {
        out += code(a) + ",";
        if (a->eof()) break;
    }
    return out;
}

class AreaTest : public TableTest {
protected:
    // CODE C 4, NAME C 10, QTY N 5, OK L: the records b, d, a, c, e (a deleted).
    WorkArea* sample(bool exclusive = false) {
        WorkArea* a = createAndOpen(
            "items",
            {{"CODE", 'C', 4, 0}, {"NAME", 'C', 10, 0}, {"QTY", 'N', 5, 0}, {"OK", 'L', 1, 0}},
            exclusive);
        const char* codes[] = {"b", "d", "a", "c", "e"};
        const double qty[] = {20, -5, 7, 0, -12};
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(a->appendBlank());
            EXPECT_TRUE(a->fieldPut("CODE", Value(codes[i])));
            EXPECT_TRUE(a->fieldPut("NAME", Value(std::string("name ") + codes[i])));
            EXPECT_TRUE(a->fieldPut("QTY", Value(qty[i])));
            EXPECT_TRUE(a->fieldPut("OK", Value(i % 2 == 0)));
        }
        a->goTo(3);
        EXPECT_TRUE(a->deleteRecord());
        a->unlockAll();
        return a;
    }
    // The sample indexed on CODE ("items.ntx"), open with that index in area 1 and again, as
    // "OTHER", in area 2: two areas of one process on one table; null when a step fails.
    std::pair<WorkArea*, WorkArea*> sampleInTwoAreas() {
        WorkArea* a = sample();
        if (!a->createIndex(file("items"), "CODE") ||
            a->openIndex(file("items")) != IndexStatus::Ok)
            return {};
        selectArea(2);
        if (!useTable(file("items"), "OTHER")) return {};
        WorkArea* b = currentArea();
        if (b->openIndex(file("items")) != IndexStatus::Ok) return {};
        return {a, b};
    }
};

TEST_F(AreaTest, NumbersAreasFromOneAndFindsAliases) {
    EXPECT_EQ(lowestFreeArea(), 1);
    WorkArea* a = sample();
    EXPECT_EQ(a->number(), 1);
    EXPECT_EQ(lowestFreeArea(), 2);
    selectArea(2);
    EXPECT_TRUE(useTable(file("items"), "AREA_2"));
    EXPECT_EQ(area("area_2")->number(), 2);
    EXPECT_EQ(area("ITEMS"), a);
    selectArea(3);
    EXPECT_FALSE(useTable(file("items"), "area_2"));
    EXPECT_TRUE(netErr());
    EXPECT_FALSE(useTable(file("missing")));
    EXPECT_TRUE(netErr());
    EXPECT_TRUE(closeArea(1));
    EXPECT_EQ(lowestFreeArea(), 1);
    EXPECT_FALSE(closeArea(1));
}

TEST_F(AreaTest, NavigatesPhysicallyPastDeletedRecords) {
    WorkArea* a = sample();
    EXPECT_EQ(a->recCount(), 5);
    EXPECT_EQ(walk(a), "b,d,c,e,");
    EXPECT_EQ(walkBack(a), "e,c,d,b,");
    a->goTop();
    EXPECT_FALSE(a->bof());
    EXPECT_FALSE(a->skip(-1));
    EXPECT_TRUE(a->bof());
    EXPECT_EQ(a->recNo(), 1);
    a->goTo(2);
    EXPECT_TRUE(a->skip(1));
    EXPECT_EQ(a->recNo(), 4);
    EXPECT_FALSE(a->skip(5));
    EXPECT_TRUE(a->eof());
    EXPECT_EQ(a->recNo(), 6);
    // The phantom record: every field blank.
    EXPECT_EQ(a->fieldGet(1).text(), "    ");
    EXPECT_EQ(a->fieldGet(3).number(), 0);
    EXPECT_FALSE(a->fieldPut(1, Value("x")));
    EXPECT_TRUE(a->skip(-1));
    EXPECT_EQ(a->recNo(), 5);
    // A deleted record is reached by number only.
    EXPECT_TRUE(a->goTo(3));
    EXPECT_TRUE(a->deleted());
    EXPECT_FALSE(a->goTo(9));
    EXPECT_TRUE(a->eof());
}

TEST_F(AreaTest, CreatesAndOpensIndexesAndSeeks) {
    WorkArea* a = sample();
    ASSERT_TRUE(a->createIndex(file("bycode"), "CODE"));
    ASSERT_TRUE(a->createIndex(file("byqty.NTX"), "QTY"));
    EXPECT_EQ(a->openIndex(file("BYCODE"), "code"), IndexStatus::Ok);
    EXPECT_EQ(a->order(), 1);
    EXPECT_EQ(a->openIndex(file("byqty")), IndexStatus::Ok);
    EXPECT_EQ(a->order(), 1);
    EXPECT_EQ(walk(a), "b,c,d,e,");
    EXPECT_EQ(walkBack(a), "e,d,c,b,");
    ASSERT_TRUE(a->setOrder(2));
    EXPECT_EQ(walk(a), "e,d,c,b,"); // -12, -5, 0, 20
    ASSERT_TRUE(a->setOrder(0));
    EXPECT_EQ(walk(a), "b,d,c,e,");
    ASSERT_TRUE(a->setOrder(1));

    struct Case {
        const char* key;
        bool soft;
        bool found;
        const char* at; // nullptr: end of table
    } cases[] = {
        {"c", false, true, "c"}, {"c   ", false, true, "c"}, {"a", false, false, nullptr},
        {"a", true, false, "b"}, {"bb", true, false, "c"},   {"z", true, false, nullptr},
        {"", false, true, "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a->seek(std::string_view(c.key), c.soft), c.found) << c.key;
        EXPECT_EQ(a->found(), c.found) << c.key;
        if (c.at) {
            EXPECT_FALSE(a->eof()) << c.key;
            EXPECT_EQ(code(a), c.at) << c.key;
        } else {
            EXPECT_TRUE(a->eof()) << c.key;
        }
    }
    ASSERT_TRUE(a->setOrder(2));
    EXPECT_TRUE(a->seek(Value(-5)));
    EXPECT_EQ(code(a), "d");
    EXPECT_FALSE(a->seek(Value(-6), true));
    EXPECT_EQ(code(a), "d");
    // From a record, skips follow the order.
    EXPECT_TRUE(a->skip(2));
    EXPECT_EQ(code(a), "b");
    EXPECT_TRUE(a->skip(-3));
    EXPECT_EQ(code(a), "e");
}

TEST_F(AreaTest, KeepsEveryOpenIndexOfTheTableCurrent) {
    WorkArea* a = sample();
    ASSERT_TRUE(a->createIndex(file("bycode"), "CODE"));
    ASSERT_TRUE(a->createIndex(file("byname"), "NAME+CODE"));
    ASSERT_EQ(a->openIndex(file("bycode")), IndexStatus::Ok);
    selectArea(2);
    ASSERT_TRUE(useTable(file("items"), "OTHER"));
    WorkArea* b = currentArea();
    ASSERT_EQ(b->openIndex(file("byname")), IndexStatus::Ok);
    ASSERT_EQ(b->openIndex(file("bycode")), IndexStatus::Ok);

    // Written through area 1 (which does not have byname open), seen in area 2's order.
    ASSERT_TRUE(a->seek(std::string_view("d")));
    ASSERT_TRUE(a->lockRecord());
    ASSERT_TRUE(a->fieldPut("CODE", Value("aa")));
    ASSERT_TRUE(a->fieldPut("NAME", Value("zzz")));
    ASSERT_TRUE(a->appendBlank());
    ASSERT_TRUE(a->fieldPut("CODE", Value("f")));
    ASSERT_TRUE(a->fieldPut("NAME", Value("name 0")));
    a->unlockAll();
    EXPECT_EQ(walk(a), "aa,b,c,e,f,");
    EXPECT_EQ(walk(b), "f,b,c,e,aa,");
    ASSERT_TRUE(b->setOrder(2));
    EXPECT_EQ(walk(b), "aa,b,c,e,f,");
    // Written through area 2 while area 1 stands on a record: area 1 moves on in the new order.
    ASSERT_TRUE(a->seek(std::string_view("c")));
    ASSERT_TRUE(b->seek(std::string_view("b")));
    ASSERT_TRUE(b->lockRecord());
    ASSERT_TRUE(b->fieldPut("CODE", Value("d")));
    b->unlockAll();
    EXPECT_TRUE(a->skip());
    EXPECT_EQ(code(a), "d");
    EXPECT_TRUE(a->skip(-2));
    EXPECT_EQ(code(a), "aa");
}

TEST_F(AreaTest, RecordIsWholeOnlyWhileNobodyWritesIt) {
    WorkArea* a = sample();
    ASSERT_TRUE(a->goTop());
    EXPECT_TRUE(a->recordWhole());
    selectArea(2);
    ASSERT_TRUE(useTable(file("items"), "OTHER"));
    WorkArea* b = currentArea();
    ASSERT_TRUE(b->goTo(a->recNo()));
    ASSERT_TRUE(b->lockRecord()); // another area starts writing the record
    EXPECT_FALSE(a->recordWhole());
    EXPECT_TRUE(b->recordWhole()); // its own lock does not count
    ASSERT_TRUE(b->fieldPut("NAME", Value("changed")));
    b->unlockAll();
    EXPECT_FALSE(a->recordWhole()); // the file no longer holds what area 1 read
    ASSERT_TRUE(a->goTo(a->recNo()));
    EXPECT_TRUE(a->recordWhole());
    ASSERT_TRUE(a->goBottom());
    a->skip();
    ASSERT_TRUE(a->eof());
    EXPECT_FALSE(a->recordWhole()); // at the end there is no record
}

TEST_F(AreaTest, AWriteThroughOneAreaIsSeenByTheOtherAreasOfTheProcess) {
    WorkArea* a = sample();
    selectArea(2);
    ASSERT_TRUE(useTable(file("items"), "OTHER"));
    WorkArea* b = currentArea();
    selectArea(3);
    ASSERT_TRUE(useTable(file("items"), "THIRD"));
    WorkArea* c = currentArea();
    // Areas 2 and 3 stand on record 2 and have read it; area 1 writes it.
    ASSERT_TRUE(b->goTo(2));
    ASSERT_TRUE(c->goTo(4));
    EXPECT_EQ(code(b), "d");
    EXPECT_EQ(code(c), "c");
    struct Write {
        const char* what;
        std::function<bool(WorkArea*)> write;
        std::string code;
        std::string name;
        bool deleted;
    };
    const std::vector<Write> writes{
        {"one field", [](WorkArea* w) { return w->fieldPut("NAME", Value("one")); }, "d", "one",
         false},
        {"two fields",
         [](WorkArea* w) {
             return w->fieldPuts({{1, Value("dd")}, {2, Value("two")}});
         },
         "dd", "two", false},
        {"the deletion mark", [](WorkArea* w) { return w->deleteRecord(); }, "dd", "two", true},
        {"the deletion mark taken off", [](WorkArea* w) { return w->recall(); }, "dd", "two",
         false},
    };
    for (const auto& w : writes) {
        ASSERT_TRUE(a->goTo(2) && a->lockRecord()) << w.what;
        ASSERT_TRUE(w.write(a)) << w.what << ": " << a->lastError();
        a->unlockAll();
        EXPECT_EQ(b->recNo(), 2) << w.what;
        EXPECT_EQ(code(b), w.code) << w.what;
        EXPECT_EQ(b->fieldGet("NAME").text(), w.name + std::string(10 - w.name.size(), ' '))
            << w.what;
        EXPECT_EQ(b->deleted(), w.deleted) << w.what;
        // An area standing on another record keeps it as it read it.
        EXPECT_EQ(code(c), "c") << w.what;
    }
}

TEST_F(AreaTest, AWalkUnderAHoldSeesWhatAnotherAreaOfTheProcessWrites) {
    const auto [a, b] = sampleInTwoAreas();
    ASSERT_TRUE(a && b);
    const WorkArea::ReadHold hold(a);
    EXPECT_EQ(walk(a), "b,c,d,e,");
    // Enough new keys to split the index's root while the hold keeps its pages.
    for (int i = 0; i < 300; ++i)
        appendTexts(b, {"n" + std::to_string(100 + i)});
    ASSERT_TRUE(a->seek(std::string_view("n399")));
    EXPECT_EQ(a->recNo(), 305);
    long seen = 0;
    for (a->goTop(); !a->eof(); a->skip())
        ++seen;
    EXPECT_EQ(seen, 304);
}

// While the process keeps a table's update lock (here an append lock of one area), the steps of
// another area keep the index pages they read from one step to the next: a key written meanwhile
// through the first area, splitting pages, is still found by the next step.
TEST_F(AreaTest, StepsUnderTheProcessLockSeeWhatAnotherAreaWritesMeanwhile) {
    const auto [a, b] = sampleInTwoAreas();
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->lockAppend());
    EXPECT_FALSE(b->seek(std::string_view("x")));
    EXPECT_TRUE(b->seek(std::string_view("c")));
    EXPECT_EQ(b->fieldGet("NAME").text(), "name c    ");
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(a->appendWith({{1, Value("x" + std::to_string(10 + i))}})) << a->lastError();
        ASSERT_TRUE(a->commit());
        ASSERT_TRUE(b->seek(std::string_view("x" + std::to_string(10 + i)))) << i;
        EXPECT_EQ(b->recNo(), 6 + i);
    }
    a->unlockAppend();
    a->unlockAll();
    EXPECT_TRUE(b->seek(std::string_view("x69")));
    EXPECT_EQ(walk(b).size(), std::string("b,c,d,e,").size() + 60 * 4);
}

// Under one taking of the lock two areas of one table change its index in turn, each over
// pages the other has just read or written: each finds the other's entries at once, counts
// the other's appends, and the index agrees with its table at the end.
TEST_F(AreaTest, TwoAreasChangingTheIndexInTurnUnderOneLockKeepItWhole) {
    const auto [a, b] = sampleInTwoAreas();
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->lockAppend());
    for (int i = 0; i < 120; ++i) {
        WorkArea* writer = i % 2 ? b : a;
        WorkArea* reader = i % 2 ? a : b;
        const std::string key = "y" + std::to_string(100 + i);
        ASSERT_TRUE(writer->appendWith({{1, Value(key)}})) << writer->lastError();
        ASSERT_TRUE(writer->commit());
        EXPECT_EQ(reader->recCount(), writer->recCount()) << i;
        ASSERT_TRUE(reader->seek(std::string_view(key))) << i;
        EXPECT_EQ(reader->recNo(), writer->recNo()) << i;
        if (i % 10 != 9) continue;
        // The reader moves an entry the writer made ten steps before.
        const std::string earlier = "y" + std::to_string(100 + i - 9);
        const std::string moved = "z" + std::to_string(100 + i - 9);
        ASSERT_TRUE(reader->seek(std::string_view(earlier))) << i;
        ASSERT_TRUE(reader->lockRecord());
        ASSERT_TRUE(reader->fieldPut(1, Value(moved))) << reader->lastError();
        ASSERT_TRUE(reader->commit());
        ASSERT_TRUE(reader->unlockRecord(reader->recNo()));
        EXPECT_FALSE(writer->seek(std::string_view(earlier))) << i;
        ASSERT_TRUE(writer->seek(std::string_view(moved))) << i;
    }
    a->unlockAppend();
    a->unlockAll();
    b->unlockAll();
    EXPECT_EQ(vorlap::test::indexDisagreement(*a, file("items.ntx")), "");
    EXPECT_EQ(walk(b).size(), std::string("b,c,d,e,").size() + 120 * 5);
}

// Alone, an index that cannot be read is built again before anything reads it: on the key and
// condition its header names (a cut kept the header and lost the pages it points at), or on the
// declared key when the header is gone too.
TEST_F(AreaTest, AloneAnIndexThatCannotBeReadIsBuiltAgain) {
    WorkArea* a = sample();
    IndexOptions ok;
    ok.condition = "OK";
    ok.descending = true;
    ASSERT_TRUE(a->createIndex(file("byname"), "NAME", ok));
    ASSERT_TRUE(a->createIndex(file("bycode"), "CODE"));
    a->unlockAll();
    closeAllAreas();
    // The root pointed past the end of the file; the other file garbage.
    {
        FileHandle f(openFile(file("byname.ntx"), OpenMode::ReadWrite));
        unsigned char root[4];
        putU32(root, 64 * 1024);
        ASSERT_TRUE(f.valid() && writeAt(f.fd(), root, 4, 4));
    }
    ASSERT_TRUE(vorlap::test::writeFileBytes(dir_ / "bycode.ntx", "garbage"));
    std::vector<std::string> reports;
    const auto previous = setIndexProblemReporter(
        [&](const std::string& message, IndexReport) { reports.push_back(message); });
    selectArea(1);
    ASSERT_TRUE(useTable(file("items"), "", true));
    a = currentArea();
    ASSERT_EQ(a->openIndex(file("byname")), IndexStatus::Ok) << a->lastError();
    EXPECT_EQ(a->orderKey(1), "NAME");
    EXPECT_EQ(walk(a), "e,b,") << "descending, only the records of OK";
    ASSERT_EQ(a->openIndex(file("bycode"), "CODE"), IndexStatus::Ok) << a->lastError();
    a->setOrder(2);
    EXPECT_EQ(walk(a), "b,c,d,e,");
    EXPECT_EQ(reports.size(), 2u);
    setIndexProblemReporter(previous);
}

TEST_F(AreaTest, ReportsMissingDamagedAndForeignIndexes) {
    WorkArea* a = sample();
    ASSERT_TRUE(a->createIndex(file("bycode"), "CODE"));
    EXPECT_EQ(a->openIndex(file("nothere")), IndexStatus::Missing);
    EXPECT_EQ(a->openIndex(file("bycode"), "NAME"), IndexStatus::KeyDiffers);
    ASSERT_TRUE(vorlap::test::writeFileBytes(dir_ / "bycode.ntx", "garbage"));
    // Alone (an exclusive area) a file that cannot be read is no order; beside other users it
    // is taken as a torn one: among the area's orders, and never read.
    closeAllAreas();
    selectArea(1);
    ASSERT_TRUE(useTable(file("items"), "", true));
    a = currentArea();
    EXPECT_EQ(a->openIndex(file("bycode")), IndexStatus::Damaged);
    EXPECT_FALSE(a->lastError().empty());
    EXPECT_EQ(a->orderCount(), 0);
    closeAllAreas();
    selectArea(1);
    ASSERT_TRUE(useTable(file("items")));
    a = currentArea();
    EXPECT_EQ(a->openIndex(file("bycode")), IndexStatus::Ok);
    EXPECT_EQ(a->orderCount(), 1);
    EXPECT_FALSE(a->seek(Value("b")));
    EXPECT_FALSE(a->lastError().empty());
    a->clearIndexes();
    // Rebuilding over the damaged file repairs it.
    ASSERT_TRUE(a->createIndex(file("bycode"), "CODE"));
    EXPECT_EQ(a->openIndex(file("bycode"), " code "), IndexStatus::Ok);
    EXPECT_EQ(walk(a), "b,c,d,e,");
}

TEST_F(AreaTest, NeverBuildsAnIndexOverAFileThatIsOpen) {
    WorkArea* a = sample(true);
    ASSERT_TRUE(a->createIndex(file("bycode"), "CODE"));
    ASSERT_EQ(a->openIndex(file("bycode")), IndexStatus::Ok);
    // The exclusive area keeps changed pages of the open index back.
    ASSERT_TRUE(a->goTo(1));
    ASSERT_TRUE(a->fieldPut("CODE", Value("f")));
    const std::string table = readFileBytes(dir_ / "items.dbf");
    for (const char* target : {"bycode", "BYCODE.NTX", "items.dbf"}) {
        auto made = a->createIndex(file(target), "NAME");
        EXPECT_FALSE(made) << target;
        if (!made) {
            EXPECT_NE(made.error().message.find("open"), std::string::npos) << target;
        }
    }
    EXPECT_EQ(readFileBytes(dir_ / "items.dbf").size(), table.size());
    EXPECT_EQ(walk(a), "c,d,e,f,");
    closeAllAreas();
    selectArea(1);
    ASSERT_TRUE(useTable(file("items")));
    a = currentArea();
    ASSERT_EQ(a->openIndex(file("bycode"), "CODE"), IndexStatus::Ok);
    EXPECT_EQ(walk(a), "c,d,e,f,");
}

TEST_F(AreaTest, BuildsConditionalDescendingIndexes) {
    WorkArea* a = sample();
    IndexOptions options;
    options.condition = "OK";
    options.descending = true;
    ASSERT_TRUE(a->createIndex(file("Temp1"), "CODE", options));
    ASSERT_EQ(a->openIndex(file("Temp1")), IndexStatus::Ok);
    EXPECT_EQ(walk(a), "e,b,"); // c and d fail the condition, a is deleted
    EXPECT_EQ(walkBack(a), "b,e,");
    EXPECT_TRUE(a->seek(std::string_view("b")));
    EXPECT_FALSE(a->seek(std::string_view("c"), true));
    EXPECT_EQ(code(a), "b");
    // A record that comes to satisfy the condition enters the index, and leaves it again.
    a->setOrder(0);
    a->goTo(4);
    ASSERT_TRUE(a->lockRecord());
    ASSERT_TRUE(a->fieldPut("OK", Value(true)));
    a->setOrder(1);
    EXPECT_EQ(walk(a), "e,c,b,");
    a->goTo(4);
    ASSERT_TRUE(a->fieldPut("OK", Value(false)));
    EXPECT_EQ(walk(a), "e,b,");
}

TEST_F(AreaTest, BuildsAnIndexWhileAConditionHolds) {
    WorkArea* a = sample();
    ASSERT_TRUE(a->createIndex(file("bycode"), "CODE"));
    ASSERT_EQ(a->openIndex(file("bycode")), IndexStatus::Ok);
    ASSERT_TRUE(a->seek(std::string_view("c")));
    IndexOptions options;
    options.whileText = "OK";
    options.descending = true;
    ASSERT_TRUE(a->createIndex(file("part"), "CODE", options));
    // c fails OK at once: nothing indexed; from b: b holds, c does not.
    ASSERT_EQ(a->openIndex(file("part")), IndexStatus::Ok);
    a->setOrder(2);
    EXPECT_EQ(walk(a), "");
    a->setOrder(1);
    ASSERT_TRUE(a->seek(std::string_view("b")));
    ASSERT_TRUE(a->createIndex(file("part2"), "CODE", options));
    ASSERT_EQ(a->openIndex(file("part2")), IndexStatus::Ok);
    a->setOrder(3);
    EXPECT_EQ(walk(a), "b,");
}

TEST_F(AreaTest, RelatesAChildAreaOnAKey) {
    WorkArea* parent = sample();
    selectArea(2);
    WorkArea* child = createAndOpen("names", {{"CODE", 'C', 4, 0}, {"LABEL", 'C', 8, 0}});
    for (const char* c : {"c", "b", "e"})
        appendTexts(child, {c, std::string("label ") + c});
    ASSERT_TRUE(child->createIndex(file("names"), "CODE"));
    ASSERT_EQ(child->openIndex(file("names")), IndexStatus::Ok);
    ASSERT_TRUE(parent->setRelation(child->number(), "CODE"));
    std::string seen;
    for (parent->goTop(); !parent->eof(); parent->skip())
        seen += code(parent) + "=" + (child->eof() ? "-" : child->fieldGet(2).text()) + ";";
    EXPECT_EQ(seen, "b=label b ;d=-;c=label c ;e=label e ;");
    EXPECT_TRUE(child->eof()); // the parent's phantom leaves the child on its own
    parent->clearRelations();

    // A code block relation reads whatever it likes when it is evaluated.
    std::string wanted = "e";
    parent->goTop();
    ASSERT_TRUE(
        parent->setRelation(child->number(), Block([&](const Array&) { return Value(wanted); })));
    EXPECT_EQ(code(child), "e");
    wanted = "c";
    parent->goTo(1);
    EXPECT_EQ(code(child), "c");
    EXPECT_FALSE(parent->setRelation(parent->number(), "CODE"));
    EXPECT_FALSE(parent->setRelation(9, "CODE"));
}

TEST_F(AreaTest, AppendsFromAnotherTableByFieldName) {
    WorkArea* source = sample();
    ASSERT_TRUE(source->goTo(2));
    ASSERT_TRUE(source->lockRecord());
    ASSERT_TRUE(source->fieldPut("QTY", Value(12345)));
    source->unlockAll();
    selectArea(2);
    WorkArea* target = createAndOpen("copy", {{"NAME", 'C', 6, 0},
                                              {"QTY", 'N', 3, 0},
                                              {"CODE", 'N', 4, 0},
                                              {"EXTRA", 'C', 2, 0},
                                              {"OK", 'L', 1, 0}});
    ASSERT_TRUE(target->createIndex(file("copy"), "NAME"));
    ASSERT_EQ(target->openIndex(file("copy")), IndexStatus::Ok);
    auto all = target->appendFrom(file("items"));
    ASSERT_TRUE(all) << all.error().message;
    EXPECT_EQ(*all, 4); // a is deleted
    target->setOrder(0);
    target->goTop();
    EXPECT_EQ(target->fieldGet(1).text(), "name b");
    EXPECT_EQ(target->fieldGet(2).number(), 20);
    EXPECT_EQ(target->rawField(3), "    "); // a text does not become a number
    EXPECT_EQ(target->rawField(4), "  ");
    EXPECT_TRUE(target->fieldGet(5).logical());
    target->skip();
    EXPECT_EQ(target->rawField(2), "   "); // 12345 does not fit: blank, not asterisks
    auto some = target->appendFrom(file("items"), "OK");
    ASSERT_TRUE(some);
    EXPECT_EQ(*some, 2); // b and e
    EXPECT_EQ(target->recCount(), 6);
    target->setOrder(1);
    std::string names;
    for (target->goTop(); !target->eof(); target->skip())
        names += target->fieldGet(1).text().substr(5) + ",";
    EXPECT_EQ(names, "b,b,c,d,e,e,");
    EXPECT_FALSE(target->appendFrom(file("missing")));
}

TEST_F(AreaTest, AppendsFromATableHeldExclusivelyInAnotherArea) {
    WorkArea* source = sample();
    closeAllAreas();
    selectArea(1);
    ASSERT_TRUE(useTable(file("items"), "", true));
    source = currentArea();
    ASSERT_TRUE(source->goTo(3));
    selectArea(2);
    WorkArea* target = createAndOpen("copy", {{"NAME", 'C', 6, 0}}, true);
    auto copied = target->appendFrom(*source);
    ASSERT_TRUE(copied) << copied.error().message;
    EXPECT_EQ(*copied, 4);         // a is deleted
    EXPECT_EQ(source->recNo(), 3); // the source keeps its place
    EXPECT_FALSE(target->appendFrom(*target));
    EXPECT_TRUE(target->commit());
    EXPECT_EQ(target->recCount(), 4);
}

// Several fields written as one change, over a record or as a new one, give the table, its
// memos and its orders that one fieldPut per field gives; a value that does not fit writes
// nothing.
TEST_F(AreaTest, FieldsWrittenTogetherGiveWhatOneByOneGives) {
    const Structure fields = {{"CODE", 'C', 8, 0}, {"N", 'N', 7, 0}, {"TEXTO", 'M', 10, 0}};
    auto rows = [](int i) {
        const std::string key = STR((i * 7919) % 503, 8, 0);
        // Some texts longer than what a memo read takes at once.
        const std::string text(static_cast<std::size_t>((i * 37) % 900 + (i % 50 == 0 ? 5000 : 0)),
                               static_cast<char>('a' + i % 26));
        return std::make_tuple(key, i, text);
    };
    auto pass = [&](const std::string& name, bool together, bool exclusive) {
        selectArea(lowestFreeArea());
        WorkArea* a = createAndOpen(name, fields, exclusive);
        ASSERT_TRUE(a->createIndex(file(name + "1"), "CODE"));
        ASSERT_TRUE(a->createIndex(file(name + "2"), "str(N, 7) + left(TEXTO, 3)"));
        ASSERT_EQ(a->openIndex(file(name + "1")), IndexStatus::Ok);
        ASSERT_EQ(a->openIndex(file(name + "2")), IndexStatus::Ok);
        for (int i = 1; i <= 1500; ++i) {
            const auto [key, n, text] = rows(i);
            a->setOrder(1);
            const std::vector<std::pair<int, Value>> values = {
                {1, Value(key)}, {2, Value(i % 3 ? n : -n)}, {3, Value::memo(text)}};
            if (a->seek(std::string_view(key))) {
                ASSERT_TRUE(a->lockRecord());
                if (together) {
                    ASSERT_TRUE(a->fieldPuts({values[1], values[2]})) << a->lastError();
                } else {
                    ASSERT_TRUE(a->fieldPut(2, values[1].second));
                    ASSERT_TRUE(a->fieldPut(3, values[2].second));
                }
            } else if (together) {
                ASSERT_TRUE(a->appendWith(values)) << a->lastError();
            } else {
                ASSERT_TRUE(a->appendBlank());
                for (const auto& [pos, value] : values)
                    ASSERT_TRUE(a->fieldPut(pos, value));
            }
            a->unlockAll();
        }
        ASSERT_TRUE(a->commit());
    };
    auto contents = [&](const std::string& name) {
        selectArea(lowestFreeArea());
        EXPECT_TRUE(useTable(file(name), "", false, true));
        WorkArea* a = currentArea();
        EXPECT_EQ(a->openIndex(file(name + "1")), IndexStatus::Ok);
        EXPECT_EQ(a->openIndex(file(name + "2")), IndexStatus::Ok);
        std::string out;
        for (int order = 0; order <= 2; ++order) {
            a->setOrder(order);
            for (a->goTop(); !a->eof(); a->skip())
                out += std::to_string(a->recNo()) + ":" + a->fieldGet(1).text() + "/" +
                       a->fieldGet(2).text() + "/" + a->fieldGet(3).text() + ";";
            out += "\n";
        }
        closeArea(a->number());
        return out;
    };
    for (const bool exclusive : {true, false}) {
        const std::string x = exclusive ? "x" : "s";
        pass("one" + x, false, exclusive);
        pass("all" + x, true, exclusive);
        closeAllAreas();
        selectArea(1);
        EXPECT_EQ(contents("one" + x), contents("all" + x)) << x;
        // Apart from the change count of a shared table (header bytes 16-23): one change for
        // fields written together, one for each field written alone; and the birth number
        // each table drew at its first write (bytes 24-27).
        std::string one = readFileBytes(dir_ / ("one" + x + ".dbf"));
        std::string all = readFileBytes(dir_ / ("all" + x + ".dbf"));
        ASSERT_GT(one.size(), 32u);
        ASSERT_GT(all.size(), 32u);
        for (std::size_t i = exclusive ? 24 : 16; i < 28; ++i)
            one[i] = all[i] = 0;
        EXPECT_TRUE(one == all) << x;
    }
    // A value that does not fit: nothing written, nothing appended.
    selectArea(1);
    ASSERT_TRUE(useTable(file("alls"), "", true));
    WorkArea* a = currentArea();
    const long count = a->recCount();
    ASSERT_TRUE(a->goTo(1));
    const std::string before =
        a->fieldGet(1).text() + a->fieldGet(2).text() + a->fieldGet(3).text();
    EXPECT_FALSE(a->fieldPuts({{1, Value("zz")}, {2, Value(123456789)}}));
    EXPECT_FALSE(a->appendWith({{1, Value("zz")}, {2, Value("not a number")}}));
    EXPECT_FALSE(a->fieldPuts({{9, Value("zz")}}));
    EXPECT_EQ(a->recCount(), count);
    EXPECT_EQ(a->fieldGet(1).text() + a->fieldGet(2).text() + a->fieldGet(3).text(), before);
}

// Memo texts copied by appendFrom go one after the other to the end of the memo file, whose
// header then names the next free block: texts written later never land on them.
TEST_F(AreaTest, AppendsMemoTextsOneAfterTheOther) {
    WorkArea* source = createAndOpen("memos", {{"CODE", 'C', 4, 0}, {"TEXTO", 'M', 10, 0}});
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(
            source->appendWith({{1, Value(std::to_string(i))},
                                {2, Value::memo(std::string(static_cast<std::size_t>(i * 97 % 1500),
                                                            static_cast<char>('a' + i % 26)))}}));
        source->unlockAll();
    }
    for (const bool exclusive : {true, false}) {
        const std::string name = exclusive ? "copyx" : "copys";
        selectArea(lowestFreeArea());
        WorkArea* target =
            createAndOpen(name, {{"CODE", 'C', 4, 0}, {"TEXTO", 'M', 10, 0}}, exclusive);
        for (int pass = 0; pass < 2; ++pass) {
            auto copied = target->appendFrom(*source);
            ASSERT_TRUE(copied) << copied.error().message;
            EXPECT_EQ(*copied, 40);
        }
        ASSERT_TRUE(target->appendWith({{1, Value("new")}, {2, Value::memo("written later")}}));
        target->unlockAll();
        ASSERT_TRUE(target->commit());
        for (long r = 1; r <= 80; ++r) {
            ASSERT_TRUE(target->goTo(r));
            ASSERT_TRUE(source->goTo((r - 1) % 40 + 1));
            EXPECT_EQ(target->fieldGet(2).text(), source->fieldGet(2).text()) << name << " " << r;
        }
        ASSERT_TRUE(target->goTo(81));
        EXPECT_EQ(target->fieldGet(2).text(), "written later");
        const std::string memo = readFileBytes(dir_ / (name + ".dbt"));
        ASSERT_GE(memo.size(), 4u);
        const auto next = static_cast<std::uint32_t>(static_cast<unsigned char>(memo[0])) |
                          static_cast<std::uint32_t>(static_cast<unsigned char>(memo[1])) << 8 |
                          static_cast<std::uint32_t>(static_cast<unsigned char>(memo[2])) << 16 |
                          static_cast<std::uint32_t>(static_cast<unsigned char>(memo[3])) << 24;
        EXPECT_EQ(next, (memo.size() + 511) / 512) << name;
    }
}

TEST_F(AreaTest, EmptiesOnlyAnExclusiveTable) {
    WorkArea* a = sample();
    EXPECT_FALSE(a->zap());
    closeAllAreas();
    selectArea(1);
    ASSERT_TRUE(useTable(file("items"), "", true));
    a = currentArea();
    ASSERT_TRUE(a->createIndex(file("bycode"), "CODE"));
    ASSERT_EQ(a->openIndex(file("bycode")), IndexStatus::Ok);
    ASSERT_TRUE(a->zap());
    EXPECT_EQ(a->recCount(), 0);
    EXPECT_TRUE(a->eof());
    EXPECT_TRUE(a->bof());
    EXPECT_EQ(readFileBytes(dir_ / "items.dbf").size(), 32u + 4 * 32 + 1 + 1);
    appendTexts(a, {"x"});
    EXPECT_EQ(walk(a), "x,");
}

TEST_F(AreaTest, LocksRecordsAgainstOtherAreas) {
    WorkArea* a = sample();
    selectArea(2);
    ASSERT_TRUE(useTable(file("items"), "SECOND"));
    WorkArea* b = currentArea();
    a->goTo(2);
    b->goTo(2);
    EXPECT_FALSE(b->fieldPut("NAME", Value("x"))); // not locked
    ASSERT_TRUE(a->lockRecord());
    EXPECT_FALSE(b->lockRecord());
    EXPECT_FALSE(b->lockRecord(2));
    EXPECT_TRUE(b->lockRecord(4));
    EXPECT_FALSE(a->lockRecord(4));
    EXPECT_FALSE(a->lockRecord(99));
    ASSERT_TRUE(a->fieldPut("NAME", Value("seen")));
    EXPECT_TRUE(a->unlockRecord(2));
    EXPECT_TRUE(b->lockRecord(2));
    EXPECT_EQ(b->fieldGet("NAME").text(), "seen      ");
    b->unlockAll();
    EXPECT_TRUE(a->lockRecord(4));
    // Exclusive opening is refused while another area has the table open, and refuses others.
    selectArea(3);
    EXPECT_FALSE(useTable(file("items"), "THIRD", true));
    closeArea(1);
    closeArea(2);
    EXPECT_TRUE(useTable(file("items"), "THIRD", true)) << lastOpenError();
    selectArea(4);
    EXPECT_FALSE(useTable(file("items"), "FOURTH"));
}

TEST_F(AreaTest, AnExclusiveAreaWritesEverythingItKeptBack) {
    WorkArea* a = createAndOpen("many", {{"CODE", 'C', 8, 0}, {"N", 'N', 7, 0}}, true);
    ASSERT_TRUE(a->createIndex(file("many"), "CODE"));
    ASSERT_EQ(a->openIndex(file("many")), IndexStatus::Ok);
    constexpr int count = 5000; // several blocks of records and many index pages
    for (int i = 1; i <= count; ++i) {
        ASSERT_TRUE(a->appendBlank());
        ASSERT_TRUE(a->fieldPut(1, Value(STR((i * 7919) % 10007, 8, 0))));
        ASSERT_TRUE(a->fieldPut(2, Value(i)));
        if (i % 1000 == 0) {
            // Back to an earlier record in the middle of the appends, and forward again.
            ASSERT_TRUE(a->goTo(i / 2));
            ASSERT_TRUE(a->fieldPut(2, Value(-i)));
            ASSERT_TRUE(a->goTo(i));
            EXPECT_EQ(a->fieldGet(2).number(), i);
        }
    }
    a->goTo(77);
    ASSERT_TRUE(a->deleteRecord());
    closeAllAreas();
    selectArea(1);
    ASSERT_TRUE(useTable(file("many")));
    a = currentArea();
    ASSERT_EQ(a->openIndex(file("many")), IndexStatus::Ok);
    EXPECT_EQ(a->recCount(), count);
    a->setOrder(0);
    long seen = 0;
    for (a->goTop(); !a->eof(); a->skip()) {
        const long r = a->recNo();
        const double expected = r % 500 == 0 && r <= count / 2 ? -2.0 * r : double(r);
        ASSERT_EQ(a->fieldGet(2).number(), expected) << r;
        ++seen;
    }
    EXPECT_EQ(seen, count - 1);
    a->setOrder(1);
    std::string last;
    seen = 0;
    for (a->goTop(); !a->eof(); a->skip(), ++seen) {
        ASSERT_LE(last, a->fieldGet(1).text());
        last = a->fieldGet(1).text();
    }
    EXPECT_EQ(seen, count - 1);
    EXPECT_EQ(vorlap::test::readFileBytes(dir_ / "many.dbf").back(), '\x1a');
}

// Neighbours changed in turn by an exclusive area go to the file together: until then each
// read of one of them gives what was written, a read of another record what the file holds,
// and the commit leaves every change and the end-of-file mark.
TEST_F(AreaTest, NeighboursChangedInTurnAreReadBackAndWrittenWhole) {
    WorkArea* a = createAndOpen("n", {{"V", 'C', 4, 0}}, true);
    for (int i = 1; i <= 6; ++i) {
        ASSERT_TRUE(a->appendBlank());
        ASSERT_TRUE(a->fieldPut(1, Value("r" + std::to_string(i))));
    }
    ASSERT_TRUE(a->commit());
    const auto put = [&](long r, const char* v) { return a->goTo(r) && a->fieldPut(1, Value(v)); };
    const auto get = [&](long r) {
        EXPECT_TRUE(a->goTo(r));
        return a->fieldGet(1).text().substr(0, 2);
    };
    ASSERT_TRUE(put(2, "b2") && put(3, "c3"));
    EXPECT_EQ(get(1), "r1"); // before the run
    EXPECT_EQ(get(4), "r4"); // after it
    EXPECT_EQ(get(2), "b2"); // within it
    EXPECT_EQ(get(3), "c3");
    ASSERT_TRUE(put(5, "e5") && put(6, "f6") && put(4, "d4")); // the last record, then back
    EXPECT_EQ(get(6), "f6");
    ASSERT_TRUE(a->appendBlank() && a->fieldPut(1, Value("g7")));
    ASSERT_TRUE(a->commit());
    closeAllAreas();
    selectArea(1);
    ASSERT_TRUE(useTable(file("n")));
    a = currentArea();
    std::string all;
    for (a->goTop(); !a->eof(); a->skip())
        all += a->fieldGet(1).text().substr(0, 2) + ",";
    EXPECT_EQ(all, "r1,b2,c3,d4,e5,f6,g7,");
    const std::string bytes = readFileBytes(dir_ / "n.dbf");
    EXPECT_EQ(bytes.back(), '\x1a');
    // One mark, at the end: none left behind a record that was the last when it was written.
    const std::size_t firstRecord =
        static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    ASSERT_LT(firstRecord, bytes.size());
    EXPECT_EQ(
        std::count(bytes.begin() + static_cast<std::ptrdiff_t>(firstRecord), bytes.end(), '\x1a'),
        1);
}

// What an exclusive area keeps back reaches the files in the same bytes whether it commits
// after every record or once at the end of a long pass (records, memos, index pages, header).
TEST_F(AreaTest, CommittingOnceWritesTheSameBytesAsCommittingEveryRecord) {
    auto pass = [&](const std::string& name, bool everyRecord) {
        WorkArea* a = createAndOpen(
            name, {{"CODE", 'C', 8, 0}, {"N", 'N', 7, 0}, {"TEXTO", 'M', 10, 0}}, true);
        ASSERT_TRUE(a->createIndex(file(name + "1"), "CODE"));
        ASSERT_TRUE(a->createIndex(file(name + "2"), "str(N, 7) + CODE"));
        ASSERT_EQ(a->openIndex(file(name + "1")), IndexStatus::Ok);
        ASSERT_EQ(a->openIndex(file(name + "2")), IndexStatus::Ok);
        a->setOrder(1);
        for (int i = 1; i <= 3000; ++i) {
            const std::string key = STR((i * 7919) % 2003, 8, 0); // every key comes back
            if (a->seek(std::string_view(key))) {
                // Present: overwritten, now and then deleted.
                ASSERT_TRUE(a->fieldPut(2, Value(i)));
                ASSERT_TRUE(a->fieldPut(
                    3, Value::memo(std::string(static_cast<std::size_t>(i % 700), 'x'))));
                if (i % 97 == 0) {
                    ASSERT_TRUE(a->deleteRecord());
                }
            } else {
                ASSERT_TRUE(a->appendBlank());
                ASSERT_TRUE(a->fieldPut(1, Value(key)));
                ASSERT_TRUE(a->fieldPut(2, Value(-i)));
                ASSERT_TRUE(a->fieldPut(3, Value::memo("texto " + key)));
            }
            if (everyRecord) {
                ASSERT_TRUE(a->commit());
            }
        }
        ASSERT_TRUE(a->commit());
        closeAllAreas();
        selectArea(1);
    };
    pass("each", true);
    pass("once", false);
    for (const char* ext : {".dbf", ".dbt", "1.ntx", "2.ntx"}) {
        std::string each = readFileBytes(dir_ / (std::string("each") + ext));
        std::string once = readFileBytes(dir_ / (std::string("once") + ext));
        ASSERT_GT(each.size(), 0u) << ext;
        // Apart from an index's count of the changes it journaled (header bytes 1016-1023),
        // which the two ways made in different numbers, and the table's birth number.
        if (std::string_view(ext).ends_with(".ntx") && each.size() >= 1024 && once.size() >= 1024)
            for (std::size_t i = 1016; i < 1024; ++i)
                each[i] = once[i] = 0;
        if (std::string_view(ext) == ".dbf" && each.size() >= 28 && once.size() >= 28)
            for (std::size_t i = 24; i < 28; ++i)
                each[i] = once[i] = 0;
        EXPECT_TRUE(each == once) << ext;
    }
}

TEST_F(AreaTest, ReadOnlyAreasDoNotWrite) {
    sample();
    closeAllAreas();
    selectArea(1);
    ASSERT_TRUE(useTable(file("items"), "", false, true));
    WorkArea* a = currentArea();
    EXPECT_FALSE(a->appendBlank());
    ASSERT_TRUE(a->lockRecord());
    EXPECT_FALSE(a->fieldPut(1, Value("z")));
    EXPECT_FALSE(a->deleteRecord());
    EXPECT_EQ(code(a), "b");
}

TEST_F(AreaTest, TellsWhetherAnAreaShowsNoRecord) {
    EXPECT_TRUE(LAREAVAZIA());
    WorkArea* a = sample();
    a->goTo(4);
    EXPECT_FALSE(LAREAVAZIA());
    EXPECT_FALSE(LAREAVAZIA("items"));
    EXPECT_EQ(a->recNo(), 4);
    selectArea(2);
    WorkArea* e = createAndOpen("empty", {{"X", 'C', 1, 0}});
    EXPECT_TRUE(LAREAVAZIA());
    appendTexts(e, {"x"});
    ASSERT_TRUE(e->lockRecord());
    ASSERT_TRUE(e->deleteRecord());
    EXPECT_TRUE(LAREAVAZIA("EMPTY"));
    EXPECT_TRUE(LAREAVAZIA("nothing"));
    EXPECT_EQ(selectedArea(), 2);
    selectArea(1);
    EXPECT_FALSE(LAREAVAZIA());
    EXPECT_EQ(a->recNo(), 4);
}

} // namespace
} // namespace vorlap::table::test
