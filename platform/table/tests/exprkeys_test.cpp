// Keys, conditions and relations written as expressions.

#include "platform/expr/expr.h"
#include "tablefixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace vorlap::table::test {
namespace {

class ExprKeyTest : public TableTest {
protected:
    void SetUp() override {
        if (!haveEvaluator()) GTEST_SKIP() << "built without the expression evaluator";
    }
    // NUM N 6.1, NAME C 6, WHEN D: numbers of both signs.
    WorkArea* numbers() {
        WorkArea* a =
            createAndOpen("nums", {{"NUM", 'N', 6, 1}, {"NAME", 'C', 6, 0}, {"WHEN", 'D', 8, 0}});
        const double values[] = {3, -1.5, 0, -20, 12.5, -1.4, 999.9};
        int day = 1;
        for (const double v : values) {
            EXPECT_TRUE(a->appendBlank());
            EXPECT_TRUE(a->fieldPut(1, Value(v)));
            EXPECT_TRUE(a->fieldPut(2, Value("n" + std::to_string(day))));
            EXPECT_TRUE(a->fieldPut(3, Value(Date::fromYmd(2020, 1, 10 - day++))));
            a->unlockAll();
        }
        return a;
    }
    static std::string walk(WorkArea* a) {
        std::string out;
        for (a->goTop(); !a->eof(); a->skip())
            out += std::to_string(a->recNo()) + ",";
        return out;
    }
};

TEST_F(ExprKeyTest, OrdersNumbersOfBothSigns) {
    WorkArea* a = numbers();
    ASSERT_TRUE(a->createIndex(file("bynum"), "NUM"));
    ASSERT_EQ(a->openIndex(file("bynum")), IndexStatus::Ok);
    EXPECT_EQ(walk(a), "4,2,6,3,1,5,7,"); // -20 -1.5 -1.4 0 3 12.5 999.9
    EXPECT_TRUE(a->seek(Value(-1.5)));
    EXPECT_EQ(a->recNo(), 2);
    EXPECT_TRUE(a->seek(Value(-1.42))); // keyed as -1.4
    EXPECT_EQ(a->recNo(), 6);
    EXPECT_FALSE(a->seek(Value(-1.0), true));
    EXPECT_EQ(a->recNo(), 3);
    // The same through an expression on the number.
    ASSERT_TRUE(a->createIndex(file("byneg"), "-NUM"));
    ASSERT_EQ(a->openIndex(file("byneg")), IndexStatus::Ok);
    a->setOrder(2);
    EXPECT_EQ(walk(a), "7,5,1,3,6,2,4,");
}

TEST_F(ExprKeyTest, KeysOnExpressionsOfSeveralFields) {
    WorkArea* a = numbers();
    ASSERT_TRUE(a->createIndex(file("mixed"), "str(NUM,6,1) + upper(NAME)"));
    ASSERT_TRUE(a->createIndex(file("bydate"), "dtos(WHEN) + NAME"));
    ASSERT_TRUE(a->createIndex(file("quoted"), "'a b' + NAME"));
    EXPECT_EQ(a->openIndex(file("quoted"), "'AB'+name"), IndexStatus::KeyDiffers);
    EXPECT_EQ(a->openIndex(file("quoted"), "'A B'+name"), IndexStatus::KeyDiffers);
    EXPECT_EQ(a->openIndex(file("quoted"), " 'a b'+name "), IndexStatus::Ok);
    a->clearIndexes();
    ASSERT_TRUE(a->createIndex(file("byrec"), "str(recno(),10)"));
    ASSERT_EQ(a->openIndex(file("mixed"), "STR(NUM, 6, 1) + UPPER(NAME) + ' '"),
              IndexStatus::KeyDiffers);
    ASSERT_EQ(a->openIndex(file("mixed"), "STR(NUM,6,1)+UPPER(NAME)"), IndexStatus::Ok);
    ASSERT_EQ(a->openIndex(file("bydate")), IndexStatus::Ok);
    ASSERT_EQ(a->openIndex(file("byrec")), IndexStatus::Ok);
    EXPECT_TRUE(a->seek(std::string_view("  12.5N5")));
    EXPECT_EQ(a->recNo(), 5);
    a->setOrder(2);
    EXPECT_EQ(walk(a), "7,6,5,4,3,2,1,");
    a->setOrder(3);
    EXPECT_EQ(walk(a), "1,2,3,4,5,6,7,");
    // A write through the area keeps the three current.
    a->goTo(1);
    ASSERT_TRUE(a->lockRecord());
    ASSERT_TRUE(a->fieldPut("WHEN", Value(Date::fromYmd(2019, 5, 5))));
    ASSERT_TRUE(a->fieldPut("NUM", Value(-30)));
    a->setOrder(2);
    EXPECT_EQ(walk(a), "1,7,6,5,4,3,2,");
    a->setOrder(1);
    a->goTop();
    EXPECT_EQ(a->recNo(), 3); // as texts, "   0.0" comes before " -20.0" and " -30.0"
    EXPECT_TRUE(a->seek(std::string_view(" -30.0N1")));
    // Bad key texts are refused with the evaluator's message.
    EXPECT_FALSE(a->createIndex(file("bad"), "str(NUM,"));
    EXPECT_FALSE(a->createIndex(file("bad"), "NOFIELD"));
}

// Keys of text fields, str() of numbers and dtos() of dates are built from the record without
// the evaluator: on every record they give the evaluator's bytes. Wrapping a piece in brackets
// sends the same text through the evaluator.
TEST_F(ExprKeyTest, KeysBuiltPieceByPieceAreTheEvaluatorsKeys) {
    WorkArea* a = numbers();
    // Records the pieces must agree on too: a blank record, a number too wide for its width.
    ASSERT_TRUE(a->appendBlank());
    a->unlockAll();
    ASSERT_TRUE(a->appendBlank());
    ASSERT_TRUE(a->fieldPut(1, Value(-999.9)));
    a->unlockAll();
    const struct {
        const char* pieces;
        const char* evaluated;
    } cases[] = {
        {"str(NUM,6,1) + NAME", "(str(NUM,6,1)) + NAME"},
        {"str(NUM, 3) + NAME", "(str(NUM, 3)) + NAME"},
        {"STR(NUM,8,2)", "(STR(NUM,8,2))"},
        {"NAME + str(NUM,4)+dtos(WHEN)", "NAME + (str(NUM,4))+(dtos(WHEN))"},
        {"dtos(WHEN) + NAME", "(dtos(WHEN)) + NAME"},
        {"Dtos (WHEN)", "(dtos(WHEN))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pieces);
        auto pieces = Expression::compile(c.pieces, *a);
        auto evaluated = Expression::compile(c.evaluated, *a);
        ASSERT_TRUE(pieces && evaluated);
        for (long r = 1; r <= a->recCount(); ++r) {
            a->goTo(r);
            auto k1 = pieces->key(*a, 20, 0);
            auto k2 = evaluated->key(*a, 20, 0);
            ASSERT_TRUE(k1 && k2);
            EXPECT_EQ(*k1, *k2) << "record " << r;
            auto v1 = pieces->value(*a);
            auto v2 = evaluated->value(*a);
            ASSERT_TRUE(v1 && v2);
            EXPECT_EQ(v1->text(), v2->text()) << "record " << r;
        }
        for (int pos = 1; pos <= 3; ++pos)
            EXPECT_EQ(pieces->dependsOn(pos), evaluated->dependsOn(pos)) << pos;
    }
    // Texts the pieces do not take stay with the evaluator and still work.
    for (const char* text : {"str(NUM)", "str(NUM,W)", "str(NAME,6)", "dtos(NUM)", "upper(NAME)"}) {
        SCOPED_TRACE(text);
        auto e = Expression::compile(text, *a);
        if (!e) continue; // refused by the evaluator, as before
        a->goTo(1);
        (void)e->value(*a);
    }
}

TEST_F(ExprKeyTest, ConditionsWhileTextsRelationsAndAppends) {
    WorkArea* a = numbers();
    IndexOptions options;
    options.condition = "NUM > 0 .and. !deleted()";
    ASSERT_TRUE(a->createIndex(file("positive"), "NAME", options));
    ASSERT_EQ(a->openIndex(file("positive")), IndexStatus::Ok);
    EXPECT_EQ(walk(a), "1,5,7,");
    a->goTo(3);
    ASSERT_TRUE(a->lockRecord());
    ASSERT_TRUE(a->fieldPut(1, Value(1)));
    EXPECT_EQ(walk(a), "1,3,5,7,");

    // Relation on an expression: each number to the record whose NAME is "n" + its record.
    selectArea(2);
    WorkArea* child = createAndOpen("labels", {{"KEY", 'C', 6, 0}, {"LABEL", 'C', 5, 0}});
    for (const char* k : {"n5", "n1"})
        appendTexts(child, {k, std::string("L") + k});
    ASSERT_TRUE(child->createIndex(file("labels"), "upper(KEY)"));
    ASSERT_EQ(child->openIndex(file("labels")), IndexStatus::Ok);
    ASSERT_TRUE(a->setRelation(child->number(), "'N' + substr(str(recno(),2),2)"))
        << a->lastError();
    std::string seen;
    for (a->goTop(); !a->eof(); a->skip())
        seen += child->eof() ? "-" : child->fieldGet(2).text();
    EXPECT_EQ(seen, "Ln1  -Ln5  -");

    // Appending with a condition evaluated on the other table.
    selectArea(3);
    WorkArea* copy = createAndOpen("copy", {{"NAME", 'C', 6, 0}, {"NUM", 'N', 8, 2}});
    auto n = copy->appendFrom(file("nums"), "NUM < 0 .or. NAME = 'n7'");
    ASSERT_TRUE(n) << n.error().message;
    EXPECT_EQ(*n, 4);
    EXPECT_EQ(walk(copy), "1,2,3,4,");
    copy->goTo(4);
    EXPECT_EQ(copy->fieldGet(2).number(), 999.9);
    EXPECT_FALSE(copy->appendFrom(file("nums"), "NUM <"));
}

TEST_F(ExprKeyTest, AnAreaOfOtherFieldsIsNeverTakenForAnEarlierOne) {
    for (int round = 0; round < 20; ++round) {
        // The same area number, and likely the same memory, for tables of other fields.
        const std::string name = "t" + std::to_string(round);
        Structure fields;
        for (int i = 0; i <= round % 3; ++i)
            fields.push_back({"F" + std::to_string(i), 'C', 2, 0});
        fields.push_back({"WANTED", 'C', 3, 0});
        selectArea(1);
        WorkArea* a = createAndOpen(name, fields);
        ASSERT_TRUE(a->appendBlank());
        for (int pos = 1; pos <= a->fieldCount(); ++pos)
            ASSERT_TRUE(a->fieldPut(pos, Value(std::string(1, static_cast<char>('a' + pos - 1)))));
        a->unlockAll();
        a->goTop();
        auto v = expr::evaluateText("WANTED", a);
        ASSERT_TRUE(v) << v.error().message;
        EXPECT_EQ(v->text(), round % 3 == 0 ? "b  " : round % 3 == 1 ? "c  " : "d  ");
        closeAllAreas();
    }
    WorkArea* a = createAndOpen("same1", {{"A", 'C', 1, 0}});
    selectArea(2);
    WorkArea* b = createAndOpen("same2", {{"A", 'C', 1, 0}});
    selectArea(3);
    WorkArea* c = createAndOpen("other", {{"A", 'C', 2, 0}});
    EXPECT_EQ(a->layout(), b->layout());
    EXPECT_NE(a->layout(), c->layout());
}

TEST_F(ExprKeyTest, TheAreaBeingEvaluatedIsTheCurrentOne) {
    WorkArea* a = numbers();
    selectArea(2);
    WorkArea* b = createAndOpen("other", {{"NAME", 'C', 6, 0}});
    appendTexts(b, {"zz"});
    // A program function that reads the current area the way a code block does.
    expr::registerFunction("nameOfCurrent", [](const Array&, expr::Context*) -> Result<Value> {
        expr::Context* c = expr::currentContext();
        if (!c) return Value("none");
        return c->fieldGet(c->fieldPos("NAME"));
    });
    selectArea(b->number());
    ASSERT_TRUE(a->createIndex(file("viacurrent"), "nameOfCurrent()"));
    ASSERT_EQ(a->openIndex(file("viacurrent")), IndexStatus::Ok);
    EXPECT_TRUE(a->seek(std::string_view("n3")));
    EXPECT_EQ(a->recNo(), 3);
    EXPECT_EQ(selectedArea(), b->number());
    // Without evaluation going on, the selected area is the current one.
    auto v = expr::evaluateText("nameOfCurrent()");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text(), "zz    ");
}

TEST_F(ExprKeyTest, TheAreaBeingEvaluatedIsTheSelectedOne) {
    WorkArea* a = numbers();
    selectArea(2);
    WorkArea* b = createAndOpen("other", {{"NAME", 'C', 6, 0}});
    appendTexts(b, {"zz"});
    // A program function that reads the record of the selected area, as a table object does.
    // The registry outlives the test: the function owns what it records.
    auto selected = std::make_shared<std::vector<int>>();
    expr::registerFunction("nameOfSelected",
                           [selected](const Array&, expr::Context*) -> Result<Value> {
                               selected->push_back(selectedArea());
                               WorkArea* w = currentArea();
                               if (!w) return Value("none");
                               return w->fieldGet("NAME");
                           });
    ASSERT_TRUE(a->createIndex(file("viaselected"), "nameOfSelected()"));
    ASSERT_EQ(a->openIndex(file("viaselected")), IndexStatus::Ok);
    EXPECT_EQ(selectedArea(), b->number());
    EXPECT_TRUE(a->seek(std::string_view("n3")));
    EXPECT_EQ(a->recNo(), 3);
    EXPECT_EQ(selectedArea(), b->number());
    ASSERT_FALSE(selected->empty());
    for (const int n : *selected)
        EXPECT_EQ(n, a->number());
    // A change through the area keeps that index in the order of its own records.
    ASSERT_TRUE(a->goTo(3));
    ASSERT_TRUE(a->lockRecord());
    ASSERT_TRUE(a->fieldPut("NAME", Value("n0")));
    EXPECT_EQ(selectedArea(), b->number());
    EXPECT_TRUE(a->seek(std::string_view("n0")));
    EXPECT_EQ(a->recNo(), 3);
}

} // namespace
} // namespace vorlap::table::test
