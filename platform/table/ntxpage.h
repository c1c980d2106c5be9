#pragma once
// The items of an index page as the file holds them (private to the index's sources): a 16-bit
// count, the items' offsets, and at each offset the left child's page, the record and the key.

#include "platform/table/fileio.h"

#include <cstdint>

namespace vorlap::table::ntxpage {

inline std::uint16_t count(const unsigned char* page) {
    return getU16(page);
}
inline std::uint16_t itemOffset(const unsigned char* page, int j) {
    return getU16(page + 2 + 2 * j);
}
inline std::uint32_t leftOf(const unsigned char* page, int j) {
    return getU32(page + itemOffset(page, j));
}
inline std::uint32_t recordOf(const unsigned char* page, int j) {
    return getU32(page + itemOffset(page, j) + 4);
}
inline const unsigned char* keyOf(const unsigned char* page, int j) {
    return page + itemOffset(page, j) + 8;
}

} // namespace vorlap::table::ntxpage
