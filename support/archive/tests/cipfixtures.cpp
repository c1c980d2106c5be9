/*
 * Passes byte strings through files in a test folder, because the codec only works on CipFile
 * handles. compressBytes writes the source, compresses it into a second file and reads that file
 * back. expandBytes writes a stream and collects whatever the expander hands out. Both use fixed
 * file names inside the folder, so each call overwrites the files of the one before.
 */
#include "support/archive/tests/cipfixtures.h"

#include "support/archive/cipcodec.h"
#include "support/archive/cipfile.h"

namespace vorlap::test {

// Each int is cast to char, so the values 0 to 255 give those bytes; {1, 0x82} gives a two-byte
// string.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

Compressed compressBytes(const TempDir& dir, const std::string& source) {
    const auto in = dir / "source.bin";
    const auto out = dir / "stream.bin";
    writeFileBytes(in, source);
    CipFile src;
    CipFile dst;
    Compressed c;
    // If either open fails, the result is kCipReadFailed with an empty stream, and the compressor
    // is never called.
    if (!src.open(fromPath(in), true, false) || !dst.open(fromPath(out), false, true)) {
        c.result = kCipReadFailed;
        return c;
    }
    c.result = CipCompress(src, dst);
    // Pending bits are flushed before the close so the last partial byte reaches the file. The
    // file is read back only after it is closed.
    dst.flushBits();
    dst.close();
    c.stream = readFileBytes(out);
    return c;
}

Expanded expandBytes(const TempDir& dir, const std::string& stream) {
    const auto in = dir / "stream.bin";
    writeFileBytes(in, stream);
    CipFile src;
    Expanded e;
    if (!src.open(fromPath(in), true, false)) {
        e.result = kCipReadFailed;
        return e;
    }
    // The sink appends every chunk and always returns true, so only the expander decides when to
    // stop. On failure, e.bytes keeps what was handed out before it.
    e.result = CipExpand(src, [&e](const std::uint8_t* p, std::size_t n) {
        e.bytes.append(reinterpret_cast<const char*>(p), n);
        return true;
    });
    return e;
}

} // namespace vorlap::test
