#pragma once
// Helpers shared by the archive tests: compress and expand byte strings through files, and
// the sample data they work on.

#include "support/archive/cipresult.h"
#include "testsupport/sampledata.h"
#include "testsupport/testsupport.h"

#include <cstdint>
#include <string>

namespace vorlap::test {

// Bytes from a list of byte values.
std::string bytes(std::initializer_list<int> values);

// The compressed stream of a source, or the result code when compression failed.
struct Compressed {
    CipResult result = kCipOk;
    std::string stream;
};
Compressed compressBytes(const TempDir& dir, const std::string& source);

// The expanded bytes of a stream and the result code.
struct Expanded {
    CipResult result = kCipOk;
    std::string bytes;
};
Expanded expandBytes(const TempDir& dir, const std::string& stream);

} // namespace vorlap::test
