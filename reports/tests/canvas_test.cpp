// The page canvas: grid mapping, line breaking, alignment, page files and their pixels.
#include "reports/canvas.h"

#include "support/colour.h"
#include "support/metafile.h"
#include "support/textmeasure.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

using namespace vorlap;

TEST(Canvas, Placeholder) {
    IMPRESSORAEMF c;
    c.Cria({}, 4800, 6600, 7, 0, 0, 0, 120, 80, nullptr);
    EXPECT_EQ(c.nMargemEsq, 336);
}
