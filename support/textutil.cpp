#include "support/textutil.h"

#include "support/lists.h"

#include <array>

namespace vorlap {

const unsigned char kAccentLower[kAccentCount] = {0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xE3, 0xF5, 0xE0,
                                                  0xE8, 0xEC, 0xF2, 0xF9, 0xE2, 0xEA, 0xEE, 0xF4,
                                                  0xFB, 0xE7, 0xE4, 0xEB, 0xEF, 0xF6, 0xFC};
const unsigned char kAccentUpper[kAccentCount] = {0xC1, 0xC9, 0xCD, 0xD3, 0xDA, 0xC3, 0xD5, 0xC0,
                                                  0xC8, 0xCC, 0xD2, 0xD9, 0xC2, 0xCA, 0xCE, 0xD4,
                                                  0xDB, 0xC7, 0xC4, 0xCB, 0xCF, 0xD6, 0xDC};
const unsigned char kAccentPlain[kAccentCount] = {0x41, 0x45, 0x49, 0x4F, 0x55, 0x41, 0x4F, 0x41,
                                                  0x45, 0x49, 0x4F, 0x55, 0x41, 0x45, 0x49, 0x4F,
                                                  0x55, 0xC7, 0x41, 0x45, 0x49, 0x4F, 0x55};

namespace {

using Table = std::array<unsigned char, 256>;

// The folding rules, applied once to every byte value; the buffer operations then look up.
Table makeTable(int mode) {
    Table t{};
    for (int b = 0; b < 256; ++b) {
        unsigned char out = static_cast<unsigned char>(b);
        if (mode == 1 || mode == 3) { // upper case, or upper case without accents
            if (b >= 'a' && b <= 'z') out = static_cast<unsigned char>(b - 0x20);
        } else if (b >= 'A' && b <= 'Z') { // lower case
            out = static_cast<unsigned char>(b + 0x20);
        }
        if (b > 0x7F) {
            for (int k = 0; k < kAccentCount; ++k) {
                if (mode == 1 && kAccentLower[k] == b) {
                    out = kAccentUpper[k];
                    break;
                }
                if (mode == 2 && kAccentUpper[k] == b) {
                    out = kAccentLower[k];
                    break;
                }
                if (mode == 3 && (kAccentLower[k] == b || kAccentUpper[k] == b)) {
                    out = kAccentPlain[k];
                    break;
                }
            }
        }
        t[static_cast<std::size_t>(b)] = out;
    }
    return t;
}

const Table kUpper = makeTable(1);
const Table kLower = makeTable(2);
const Table kPlain = makeTable(3);

void applyTable(const Table& table, char* buffer, long length) {
    if (!buffer) return;
    auto* p = reinterpret_cast<unsigned char*>(buffer);
    for (long i = 0; i < length; ++i)
        p[i] = table[p[i]];
}

constexpr int kCipherSeed = 103;

bool isLeadingBlank(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}
bool isTrailingBlank(char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\0';
}

std::string transformed(std::string_view text, void (*op)(char*, long)) {
    std::string copy(text);
    op(copy.data(), static_cast<long>(copy.size()));
    return copy;
}

} // namespace

std::int32_t C_UTIL_NAND(std::int32_t a, std::int32_t b) {
    return a & b;
}
std::int32_t C_UTIL_NOR(std::int32_t a, std::int32_t b) {
    return a | b;
}
std::int32_t C_UTIL_NXOR(std::int32_t a, std::int32_t b) {
    return a ^ b;
}
std::int32_t C_UTIL_NNOT(std::int32_t a) {
    return ~a;
}

long C_UTIL_NCRLFSPCESQ(const char* text, long length) {
    if (!text) return 0;
    long n = 0;
    while (n < length && isLeadingBlank(text[n]))
        ++n;
    return n;
}

long C_UTIL_NCRLFSPCDIR(const char* text, long length) {
    if (!text) return 0;
    long n = 0;
    while (n < length && isTrailingBlank(text[length - 1 - n]))
        ++n;
    return n;
}

void C_UTIL_MAIUSCULAS(char* buffer, long length) {
    applyTable(kUpper, buffer, length);
}
void C_UTIL_MINUSCULAS(char* buffer, long length) {
    applyTable(kLower, buffer, length);
}
void C_UTIL_SEMACENTOS(char* buffer, long length) {
    applyTable(kPlain, buffer, length);
}

namespace {

// Each byte c in 32 .. 2k + 32 is reflected about m = k + 32 (bytes outside that range stay);
// the key state k of the next byte is the seed less the low nibble of this position's plain
// byte. Reflection is its own inverse for a given k, so one table serves both directions:
// kReflect.map[n][c] is byte c reflected with k = seed - n.
struct ReflectTable {
    unsigned char map[16][256];
    ReflectTable() {
        for (int n = 0; n < 16; ++n) {
            const int k = kCipherSeed - n;
            for (int c = 0; c < 256; ++c) {
                const int d = k + 32 - c;
                map[n][c] = static_cast<unsigned char>(d >= -k && d <= k ? k + 32 + d : c);
            }
        }
    }
};
const ReflectTable kReflect;

// The one loop of both directions over p[from, to), from the key state `nibble`; the next
// state comes from the plain byte, which is the input when enciphering and the output when
// deciphering. Returns the state after the last byte.
template <bool Decipher>
unsigned reflectRun(unsigned char* p, long from, long to, unsigned nibble) {
    for (long i = from; i < to; ++i) {
        const unsigned char in = p[i];
        const unsigned char out = kReflect.map[nibble][in];
        p[i] = out;
        nibble = (Decipher ? out : in) & 15u;
    }
    return nibble;
}

// Deciphering carries a chain from each output byte to the next look-up, which one loop runs
// at the speed of that chain only. Long buffers are therefore split into lanes deciphered side
// by side. A lane's starting state is guessed from the bytes before it (the state forgets its
// past within a few bytes: every control byte sets it, and four reflected bytes in a row leave
// nothing of it); once the lane before is done, any byte deciphered from a wrong guess is
// mended, until the guessed and the true states meet.
constexpr long kLanes = 8;
constexpr long kLaneMinimum = 512; // below this many bytes a lane, one loop
constexpr long kGuessBytes = 32;
constexpr long kLaneSkew = 136;

// The state after the enciphered bytes p[from, to), started from state 0.
unsigned guessState(const unsigned char* p, long from, long to) {
    unsigned nibble = 0;
    for (long i = from; i < to; ++i)
        nibble = kReflect.map[nibble][p[i]] & 15u;
    return nibble;
}

// p[from, to) was deciphered from the state `guess`; the true state at `from` is `state`.
// Returns the true state after `to`.
unsigned mendLane(unsigned char* p, long from, long to, unsigned guess, unsigned state) {
    long i = from;
    for (; i < to && guess != state; ++i) {
        const unsigned char wrong = p[i];
        const unsigned char enciphered = kReflect.map[guess][wrong];
        p[i] = kReflect.map[state][enciphered];
        guess = wrong & 15u;
        state = p[i] & 15u;
    }
    return i < to ? p[to - 1] & 15u : state;
}

// One step of a lane: byte b deciphered from the state n, which becomes b's low nibble.
#define VORLAP_LANE_STEP(q, n)                                                                     \
    do {                                                                                           \
        const unsigned char out = kReflect.map[n][*(q)];                                           \
        *(q)++ = out;                                                                              \
        n = out & 15u;                                                                             \
    } while (false)

void decipherLanes(unsigned char* p, long length) {
    static_assert(kLanes == 8, "the lanes below are written out");
    // Lanes a little shorter than an even share, so that they do not start at distances of a
    // power of two (whose bytes would contend for the same cache sets); the last takes the rest.
    const long lane = length / kLanes - kLaneSkew;
    long start[kLanes];
    unsigned guess[kLanes];
    for (long j = 0; j < kLanes; ++j) {
        start[j] = j * lane;
        // Guessed before any byte is deciphered: the bytes before the lane are still enciphered.
        guess[j] = j == 0 ? 0u : guessState(p, start[j] - kGuessBytes, start[j]);
    }
    unsigned char *q0 = p, *q1 = p + start[1], *q2 = p + start[2], *q3 = p + start[3],
                  *q4 = p + start[4], *q5 = p + start[5], *q6 = p + start[6], *q7 = p + start[7];
    unsigned n0 = guess[0], n1 = guess[1], n2 = guess[2], n3 = guess[3], n4 = guess[4],
             n5 = guess[5], n6 = guess[6], n7 = guess[7];
    for (long i = 0; i < lane; ++i) {
        VORLAP_LANE_STEP(q0, n0);
        VORLAP_LANE_STEP(q1, n1);
        VORLAP_LANE_STEP(q2, n2);
        VORLAP_LANE_STEP(q3, n3);
        VORLAP_LANE_STEP(q4, n4);
        VORLAP_LANE_STEP(q5, n5);
        VORLAP_LANE_STEP(q6, n6);
        VORLAP_LANE_STEP(q7, n7);
    }
    // The last lane also takes what is left over.
    reflectRun<true>(p, kLanes * lane, length, n7);
    unsigned state = n0;
    for (long j = 1; j < kLanes; ++j) {
        const long end = j + 1 < kLanes ? start[j + 1] : length;
        state = mendLane(p, start[j], end, guess[j], state);
    }
}

#undef VORLAP_LANE_STEP

} // namespace

void C_UTIL_CRIPTO(char* buffer, long length) {
    if (!buffer) return;
    // The first byte uses the seed itself.
    reflectRun<false>(reinterpret_cast<unsigned char*>(buffer), 0, length, 0);
}

void C_UTIL_DECRIPTO(char* buffer, long length) {
    if (!buffer) return;
    auto* p = reinterpret_cast<unsigned char*>(buffer);
    if (length < kLanes * kLaneMinimum)
        reflectRun<true>(p, 0, length, 0);
    else
        decipherLanes(p, length);
}

std::string CTRIMCRLF(std::string_view text) {
    const long n = static_cast<long>(text.size());
    const long t = C_UTIL_NCRLFSPCDIR(text.data(), n);
    if (t == n) return std::string();
    const long s = C_UTIL_NCRLFSPCESQ(text.data(), n);
    return std::string(
        text.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(n - s - t)));
}

std::size_t nLetrasTexto(std::string_view text) {
    const std::string t = MEMOTRAN(text);
    const std::size_t first = t.find_first_not_of(' ');
    if (first == std::string::npos) return 0;
    return t.find_last_not_of(' ') - first + 1;
}

std::string CMAIUSCULAS(std::string_view text) {
    return transformed(text, C_UTIL_MAIUSCULAS);
}
std::string CMINUSCULAS(std::string_view text) {
    return transformed(text, C_UTIL_MINUSCULAS);
}
std::string CSEMACENTOS(std::string_view text) {
    return transformed(text, C_UTIL_SEMACENTOS);
}
std::string CCRIPTO(std::string_view text) {
    return transformed(text, C_UTIL_CRIPTO);
}
std::string CDECRIPTO(std::string_view text) {
    return transformed(text, C_UTIL_DECRIPTO);
}

} // namespace vorlap
