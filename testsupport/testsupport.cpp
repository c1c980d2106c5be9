/*
 * Implements the test helpers declared in the header. The temporary folder and the environment
 * override both undo their work in their destructors, so their effect lasts exactly as long as the
 * object. The file helpers read and write raw bytes with no text conversion. caseName turns any
 * text into a name made only of letters and digits, one byte at a time.
 */
#include "testsupport/testsupport.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vorlap::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    // Loops until a create succeeds: create_directory answers false when the name is already
    // taken, so a collision just draws another random number.
    for (;;) {
        fs::path candidate = fs::temp_directory_path() / ("vorlap-test-" + std::to_string(gen()));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

fs::path fixturePath(const std::string& relative) {
    return fs::path(VORLAP_SOURCE_DIR) / relative;
}

std::string readFileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened answers the empty string, the same as an empty file does.
    if (!in) return {};
    // In blocks, not a character at a time: some files are the built program, hundreds of
    // megabytes in a sanitized build.
    std::string bytes;
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    // The size only sets a reservation; when it cannot be read, the loop below still gathers every
    // byte.
    if (!ec) bytes.reserve(static_cast<std::size_t>(size));
    char block[1 << 16];
    // The gcount test keeps the last partial block, because read fails on it while gcount still
    // holds the bytes that arrived; a 70000-byte file gives one block of 65536 and then 4464.
    while (in.read(block, sizeof block) || in.gcount() > 0)
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    return bytes;
}

bool writeFileBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the answer: a small write waits in the stream's buffer, and a disk that
    // refuses it (full) says so only when the buffer is written out.
    out.close();
    // The stream state after close tells whether the write, including any flush at close,
    // succeeded.
    return static_cast<bool>(out);
}

// Each byte maps on its own, so equal texts always give equal names: "a+b" gives "aPlusb", and a
// blank gives "_".
std::string caseName(std::string_view text) {
    if (text.empty()) return "Empty";
    static const std::pair<char, const char*> kWords[] = {
        {' ', "_"},     {'_', "Us"},    {'\'', "Q"},     {'"', "Qq"},  {'+', "Plus"},
        {'-', "Minus"}, {'*', "Times"}, {'/', "Slash"},  {'%', "Pct"}, {'(', "Lp"},
        {')', "Rp"},    {'{', "Lb"},    {'}', "Rb"},     {'[', "Ls"},  {']', "Rs"},
        {',', "Comma"}, {'.', "Dot"},   {'=', "Eq"},     {'!', "Not"}, {'<', "Lt"},
        {'>', "Gt"},    {'#', "Hash"},  {'$', "Dollar"}, {'|', "Bar"}, {':', "Colon"},
        {';', "Semi"},  {'&', "Amp"},   {'?', "Qm"},     {'@', "At"},  {'\\', "Bs"},
        {'^', "Caret"}, {'~', "Tilde"}, {'`', "Bq"}};
    std::string out;
    for (const char c : text) {
        // The value is taken as unsigned so that bytes past ASCII give table indices 0..255 and
        // not negative values.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) {
            out += c;
            continue;
        }
        const char* word = nullptr;
        for (const auto& [k, w] : kWords)
            if (k == c) word = w;
        if (word) {
            out += word;
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            out += 'x';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

Environment::Environment(const char* name, const std::string& value) : name_(name) {
    // Records whether the variable existed, so the destructor can tell an empty earlier value from
    // an absent one.
    if (const char* old = std::getenv(name)) {
        old_ = old;
        had_ = true;
    }
    ::setenv(name, value.c_str(), 1);
}

Environment::~Environment() {
    if (had_)
        ::setenv(name_, old_.c_str(), 1);
    else
        ::unsetenv(name_);
}

} // namespace vorlap::test
