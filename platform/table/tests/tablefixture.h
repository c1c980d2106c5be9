#pragma once
// A temporary folder for table files, with every work area closed after each test.

#include "platform/table/workarea.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace vorlap::table::test {

// A pipe to hold a child at a point until the parent has looked.
struct Gate {
    int toChild[2]{-1, -1};
    int toParent[2]{-1, -1};
    Gate() {
        EXPECT_EQ(::pipe(toChild), 0);
        EXPECT_EQ(::pipe(toParent), 0);
    }
    ~Gate() {
        for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
            ::close(fd);
    }
    void signalParent() { EXPECT_EQ(::write(toParent[1], "x", 1), 1); }
    void waitChild() {
        char c;
        EXPECT_TRUE(vorlap::test::readFromChild(toParent[0], &c, 1));
    }
    void signalChild() { EXPECT_EQ(::write(toChild[1], "x", 1), 1); }
    void waitParent() {
        char c;
        if (::read(toChild[0], &c, 1) != 1) ::_exit(3);
    }
};

class TableTest : public ::testing::Test {
protected:
    void TearDown() override {
        closeAllAreas();
        selectArea(1);
    }
    std::string file(const std::string& name) const { return fromPath(dir_ / name); }
    // Creates a table and opens it in the lowest free area, which is selected.
    WorkArea* createAndOpen(const std::string& name, const Structure& structure,
                            bool exclusive = false) {
        auto made = createTable(file(name), structure);
        EXPECT_TRUE(made) << made.error().message;
        selectArea(lowestFreeArea());
        EXPECT_TRUE(useTable(file(name), "", exclusive)) << lastOpenError();
        return currentArea();
    }
    // Appends a record with text values for the first fields (locked and unlocked again).
    static void appendTexts(WorkArea* a, std::initializer_list<std::string> texts) {
        ASSERT_TRUE(a->appendBlank()) << a->lastError();
        int pos = 1;
        for (const auto& t : texts)
            ASSERT_TRUE(a->fieldPut(pos++, Value(t))) << a->lastError();
        a->unlockAll();
    }
    vorlap::test::TempDir dir_;
};

} // namespace vorlap::table::test
