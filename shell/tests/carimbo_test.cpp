// Stamping copies of the built, unstamped program file.
#include "shell/carimbo.h"
#include "support/text1252.h"
#include "testsupport/testsupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace vorlap;

namespace {

std::size_t conta(const std::string& bytes, const std::string& pattern) {
    std::size_t n = 0;
    for (auto at = bytes.find(pattern); at != std::string::npos; at = bytes.find(pattern, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(CarimboDoPrograma, TheUnstampedProgramHoldsOneMarkerAndIsStampedOnce) {
    test::TempDir dir;
    const auto copy = dir / "Vorlap";
    const std::string original = test::readFileBytes(VORLAP_VORINST);
    const std::string unstamped = "Aplicativo=[**********]";
    ASSERT_EQ(conta(original, unstamped), 1u);
    const std::size_t at = original.find(unstamped);
    ASSERT_TRUE(test::writeFileBytes(copy, original));

    ASSERT_TRUE(LDEFINEAPP(fromPath(copy), 2));
    const std::string stamped = test::readFileBytes(copy);
    EXPECT_EQ(stamped.size(), original.size());
    EXPECT_EQ(conta(stamped, unstamped), 0u);
    EXPECT_EQ(conta(stamped, "Aplicativo=[Quenmora  ]"), 1u);
    EXPECT_EQ(stamped.find("Aplicativo=[Quenmora  ]"), at);
    EXPECT_EQ(stamped.substr(0, at), original.substr(0, at));
    EXPECT_EQ(stamped.substr(at + 23), original.substr(at + 23));

    // A second stamp finds no free marker and leaves the file as it is.
    EXPECT_FALSE(LDEFINEAPP(fromPath(copy), 1));
    EXPECT_EQ(test::readFileBytes(copy), stamped);
}

TEST(CarimboDoPrograma, RefusedWithoutAFileAnEditionOrTheLock) {
    test::TempDir dir;
    const auto copy = dir / "Vorlap";
    const std::string original = test::readFileBytes(VORLAP_VORINST);
    ASSERT_TRUE(test::writeFileBytes(copy, original));
    EXPECT_FALSE(LDEFINEAPP(fromPath(dir / "nada"), 1));
    EXPECT_FALSE(LDEFINEAPP(fromPath(copy), 0));
    EXPECT_FALSE(LDEFINEAPP(fromPath(copy), 3));
    {
        const int fd = ::open(copy.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        EXPECT_FALSE(LDEFINEAPP(fromPath(copy), 1)); // another holder has it
        ::close(fd);
    }
    // Two markers: which one is the stamp cannot be told.
    const std::string marker = "Aplicativo=[**********]";
    ASSERT_TRUE(test::writeFileBytes(copy, marker + "x" + marker));
    EXPECT_FALSE(LDEFINEAPP(fromPath(copy), 1));
    EXPECT_EQ(test::readFileBytes(copy), marker + "x" + marker);
    EXPECT_EQ(test::readFileBytes(dir / "Vorlap").size(), 47u);
    ASSERT_TRUE(test::writeFileBytes(copy, original));
    EXPECT_TRUE(LDEFINEAPP(fromPath(copy), 1));
}

TEST(CarimboDoPrograma, TheBuiltProgramIsStampedNormal) {
    const std::string program = test::readFileBytes(VORLAP_PROGRAMA);
    EXPECT_EQ(conta(program, "Aplicativo=[Normal    ]"), 1u);
    EXPECT_EQ(conta(program, "Aplicativo=[**********]"), 0u);
}
