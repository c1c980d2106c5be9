#pragma once
// A temporary folder for table files, with every work area closed after each test.

#include "platform/table/workarea.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <string>

namespace vorlap::table::test {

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
