#include <gtest/gtest.h>

#include "platform/table/workarea.h"
#include "testsupport/testsupport.h"

using namespace vorlap;
using namespace vorlap::table;

TEST(Dbf, Placeholder) { EXPECT_TRUE(true); }
