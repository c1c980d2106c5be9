// Stamping copies of the built, unstamped program file.
#include "shell/carimbo.h"
#include "support/text1252.h"
#include "testsupport/testsupport.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

using namespace vorlap;

namespace {

// Occurrences of a pattern (which may overlap). The built program files run to hundreds of
// megabytes in a sanitized build: searched with memmem, not a byte at a time.
std::size_t conta(const std::string& bytes, const std::string& pattern) {
    std::size_t n = 0;
    const char* at = bytes.data();
    const char* end = bytes.data() + bytes.size();
    while (const void* hit =
               ::memmem(at, static_cast<std::size_t>(end - at), pattern.data(), pattern.size())) {
        ++n;
        at = static_cast<const char*>(hit) + 1;
    }
    return n;
}

// Offset of the first occurrence, or npos.
std::size_t posicao(const std::string& bytes, const std::string& pattern) {
    const void* hit = ::memmem(bytes.data(), bytes.size(), pattern.data(), pattern.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data())
               : std::string::npos;
}

// The unstamped program file as built, read once per test program.
const std::string& programaSemCarimbo() {
    static const std::string bytes = test::readFileBytes(VORLAP_VORINST);
    return bytes;
}

// A copy of the built program file, made by the file system.
bool copiaPrograma(const std::filesystem::path& to) {
    std::error_code ec;
    return std::filesystem::copy_file(VORLAP_VORINST, to,
                                      std::filesystem::copy_options::overwrite_existing, ec);
}

// The same bytes outside [at, at + n).
bool igualForaDe(const std::string& a, const std::string& b, std::size_t at, std::size_t n) {
    return a.size() == b.size() && at + n <= a.size() && std::memcmp(a.data(), b.data(), at) == 0 &&
           std::memcmp(a.data() + at + n, b.data() + at + n, a.size() - at - n) == 0;
}

} // namespace

TEST(CarimboDoPrograma, TheUnstampedProgramHoldsOneMarkerAndIsStampedOnce) {
    test::TempDir dir;
    const auto copy = dir / "Vorlap";
    const std::string& original = programaSemCarimbo();
    const std::string unstamped = "Aplicativo=[**********]";
    ASSERT_EQ(conta(original, unstamped), 1u);
    const std::size_t at = posicao(original, unstamped);
    ASSERT_TRUE(copiaPrograma(copy));

    ASSERT_TRUE(LDEFINEAPP(fromPath(copy), 2));
    const std::string stamped = test::readFileBytes(copy);
    EXPECT_EQ(stamped.size(), original.size());
    EXPECT_EQ(conta(stamped, unstamped), 0u);
    EXPECT_EQ(conta(stamped, "Aplicativo=[Quenmora  ]"), 1u);
    EXPECT_EQ(posicao(stamped, "Aplicativo=[Quenmora  ]"), at);
    EXPECT_TRUE(igualForaDe(stamped, original, at, 23));

    // A second stamp finds no free marker and leaves the file as it is.
    EXPECT_FALSE(LDEFINEAPP(fromPath(copy), 1));
    EXPECT_TRUE(test::readFileBytes(copy) == stamped);
}

TEST(CarimboDoPrograma, RefusedWithoutAFileAnEditionOrTheLock) {
    test::TempDir dir;
    const auto copy = dir / "Vorlap";
    // The refusals on a small file with one free marker, which edition 1 would stamp.
    const std::string marker = "Aplicativo=[**********]";
    const std::string small = "inicio " + marker + " fim";
    ASSERT_TRUE(test::writeFileBytes(copy, small));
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
    EXPECT_EQ(test::readFileBytes(copy), small);
    // Two markers: which one is the stamp cannot be told.
    ASSERT_TRUE(test::writeFileBytes(copy, marker + "x" + marker));
    EXPECT_FALSE(LDEFINEAPP(fromPath(copy), 1));
    EXPECT_EQ(test::readFileBytes(copy), marker + "x" + marker);
    EXPECT_EQ(test::readFileBytes(dir / "Vorlap").size(), 47u);
    // Once nothing stands in the way, the copy of the built program is stamped.
    ASSERT_TRUE(copiaPrograma(copy));
    EXPECT_TRUE(LDEFINEAPP(fromPath(copy), 1));
}

TEST(CarimboDoPrograma, TheBuiltProgramIsStampedNormal) {
    const std::string program = test::readFileBytes(VORLAP_PROGRAMA);
    EXPECT_EQ(conta(program, "Aplicativo=[Normal    ]"), 1u);
    EXPECT_EQ(conta(program, "Aplicativo=[**********]"), 0u);
}
