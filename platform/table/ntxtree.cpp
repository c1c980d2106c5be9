// The tree of an index over its pages: the walks down to a key, the steps from item to item,
// and the insertions and removals that split and merge pages. The pages themselves (read,
// kept, written through the crash protocol and shared between program copies) are ntx.cpp's.
#include "platform/table/ntx.h"
#include "platform/table/ntxpage.h"
#include "support/text1252.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace vorlap::table {

using namespace ntxpage;

namespace {

constexpr int kMaxDepth = 40;

} // namespace

inline int NtxFile::compare(const unsigned char* a, std::uint32_t ra, const unsigned char* b,
                            std::uint32_t rb) const {
    int c = std::memcmp(a, b, static_cast<std::size_t>(header_.keySize));
    if (header_.descending) c = -c;
    if (c != 0) return c < 0 ? -1 : 1;
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

// Walks down to the first item for which atOrAfter(page, j) holds, in the order of the tree.
template <class Pred>
Result<bool> NtxFile::lowerBound(NtxCursor& cursor, Pred atOrAfter) {
    cursor.clear();
    std::uint32_t offset = header_.root;
    const unsigned char* page = nullptr;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth) return damage("the tree is too deep", "árvore profunda demais"_w);
        auto r = viewPage(offset);
        if (!r) {
            cursor.clear();
            return r.error();
        }
        page = *r;
        const int n = count(page);
        int lo = 0, hi = n;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (atOrAfter(page, mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        cursor.path.emplace_back(offset, lo);
        const std::uint32_t child = leftOf(page, lo);
        if (child == 0) break;
        offset = child;
    }
    return settleForward(cursor);
}

// After a step down to a leaf position that may lie past the leaf's last item: climbs to the
// next item.
Result<bool> NtxFile::settleForward(NtxCursor& cursor) {
    const unsigned char* page = nullptr;
    while (!cursor.path.empty()) {
        auto r = viewPage(cursor.path.back().first);
        if (!r) {
            cursor.clear();
            return r.error();
        }
        page = *r;
        if (cursor.path.back().second < count(page)) return true;
        cursor.path.pop_back();
    }
    return false;
}

// After a step to a position before a page's first item (-1): climbs to the previous item.
Result<bool> NtxFile::settleBackward(NtxCursor& cursor) {
    while (!cursor.path.empty()) {
        if (cursor.path.back().second >= 0) return true;
        cursor.path.pop_back();
        if (!cursor.path.empty()) cursor.path.back().second -= 1;
    }
    return false;
}

Result<bool> NtxFile::descendFirst(NtxCursor& cursor, std::uint32_t offset) {
    const unsigned char* page = nullptr;
    for (;;) {
        if (cursor.path.size() > kMaxDepth)
            return damage("the tree is too deep", "árvore profunda demais"_w);
        auto r = viewPage(offset);
        if (!r) {
            cursor.clear();
            return r.error();
        }
        page = *r;
        cursor.path.emplace_back(offset, 0);
        const std::uint32_t child = leftOf(page, 0);
        if (child == 0) return settleForward(cursor);
        offset = child;
    }
}

Result<bool> NtxFile::descendLast(NtxCursor& cursor, std::uint32_t offset) {
    const unsigned char* page = nullptr;
    for (;;) {
        if (cursor.path.size() > kMaxDepth)
            return damage("the tree is too deep", "árvore profunda demais"_w);
        auto r = viewPage(offset);
        if (!r) {
            cursor.clear();
            return r.error();
        }
        page = *r;
        const int n = count(page);
        const std::uint32_t child = leftOf(page, n);
        if (child == 0) {
            cursor.path.emplace_back(offset, n - 1);
            return settleBackward(cursor);
        }
        cursor.path.emplace_back(offset, n);
        offset = child;
    }
}

Result<bool> NtxFile::first(NtxCursor& cursor) {
    cursor.clear();
    return descendFirst(cursor, header_.root);
}

Result<bool> NtxFile::last(NtxCursor& cursor) {
    cursor.clear();
    return descendLast(cursor, header_.root);
}

// A step checks the order: an entry that does not come after the one left (before it, going
// back) tells a damaged tree, which is reported rather than walked on in silence.
Result<bool> NtxFile::step(NtxCursor& cursor, bool forward) {
    Item from;
    bool have = false;
    if (cursor.valid()) {
        auto r = viewPage(cursor.path.back().first);
        const int j = cursor.path.back().second;
        if (r && j >= 0 && j < count(*r)) {
            from.record = recordOf(*r, j);
            std::memcpy(from.key, keyOf(*r, j), static_cast<std::size_t>(header_.keySize));
            have = true;
        }
    }
    auto moved = forward ? stepNext(cursor) : stepPrev(cursor);
    if (!moved || !*moved || !have) return moved;
    auto r = viewPage(cursor.path.back().first);
    if (!r) {
        cursor.clear();
        return r.error();
    }
    const int j = cursor.path.back().second;
    if (j < 0 || j >= count(*r)) {
        cursor.clear();
        return damage("cursor out of step", "posição perdida na árvore"_w);
    }
    const int c = compare(from.key, from.record, keyOf(*r, j), recordOf(*r, j));
    if (forward ? c >= 0 : c <= 0) {
        cursor.clear();
        return damage("entries out of order", "entradas fora de ordem");
    }
    return true;
}

Result<bool> NtxFile::next(NtxCursor& cursor) {
    return step(cursor, true);
}

Result<bool> NtxFile::prev(NtxCursor& cursor) {
    return step(cursor, false);
}

Result<bool> NtxFile::stepNext(NtxCursor& cursor) {
    if (!cursor.valid()) return false;
    const unsigned char* page = nullptr;
    auto r = viewPage(cursor.path.back().first);
    if (!r) {
        cursor.clear();
        return r.error();
    }
    page = *r;
    auto& here = cursor.path.back();
    const int n = count(page);
    if (here.second >= n) {
        cursor.clear();
        return damage("cursor out of step", "posição perdida na árvore"_w);
    }
    const std::uint32_t child = leftOf(page, here.second + 1);
    here.second += 1;
    if (child != 0) return descendFirst(cursor, child);
    return settleForward(cursor);
}

Result<bool> NtxFile::stepPrev(NtxCursor& cursor) {
    if (!cursor.valid()) return false;
    const unsigned char* page = nullptr;
    auto r = viewPage(cursor.path.back().first);
    if (!r) {
        cursor.clear();
        return r.error();
    }
    page = *r;
    auto& here = cursor.path.back();
    const std::uint32_t child = leftOf(page, here.second);
    if (child != 0) return descendLast(cursor, child);
    here.second -= 1;
    return settleBackward(cursor);
}

Result<bool> NtxFile::seekPrefix(NtxCursor& cursor, std::string_view prefix) {
    const std::size_t n = std::min(prefix.size(), static_cast<std::size_t>(header_.keySize));
    const bool desc = header_.descending;
    const auto* p = reinterpret_cast<const unsigned char*>(prefix.data());
    return lowerBound(cursor, [&](const unsigned char* page, int j) {
        int c = std::memcmp(keyOf(page, j), p, n);
        if (desc) c = -c;
        return c >= 0;
    });
}

Result<bool> NtxFile::seekEntry(NtxCursor& cursor, std::string_view key, std::uint32_t record) {
    const std::string k = fitKey(key);
    const auto* p = reinterpret_cast<const unsigned char*>(k.data());
    return lowerBound(cursor, [&](const unsigned char* page, int j) {
        return compare(keyOf(page, j), recordOf(page, j), p, record) >= 0;
    });
}

Result<void> NtxFile::entry(const NtxCursor& cursor, std::string& key, std::uint32_t& record) {
    if (!cursor.valid()) return Error{"no index entry"};
    const unsigned char* page = nullptr;
    auto r = viewPage(cursor.path.back().first);
    if (!r) return r.error();
    page = *r;
    const int j = cursor.path.back().second;
    if (j < 0 || j >= count(page))
        return damage("cursor out of step", "posição perdida na árvore"_w);
    key.assign(reinterpret_cast<const char*>(keyOf(page, j)),
               static_cast<std::size_t>(header_.keySize));
    record = recordOf(page, j);
    return {};
}

Result<void> NtxFile::insert(std::string_view keyIn, std::uint32_t record) {
    unsigned char kp[kMaxKeySize];
    fitKeyInto(keyIn, kp);
    const auto keySize = static_cast<std::size_t>(header_.keySize);
    // Path of (page, slot) down to the leaf where the new item goes.
    std::pair<std::uint32_t, int> pathSteps[kMaxDepth + 1];
    std::size_t depthTaken = 0;
    std::uint32_t offset = header_.root;
    const unsigned char* page = nullptr;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth) return damage("the tree is too deep", "árvore profunda demais"_w);
        auto r = viewPage(offset);
        if (!r) return r.error();
        page = *r;
        const int n = count(page);
        int lo = 0, hi = n;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (compare(keyOf(page, mid), recordOf(page, mid), kp, record) > 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        pathSteps[depthTaken++] = {offset, lo};
        const std::uint32_t child = leftOf(page, lo);
        if (child == 0) break;
        offset = child;
    }
    {
        // The common case: a leaf with room takes the item in place, its offset table
        // shifted by one and the first free slot used.
        // A page kept in the cache is changed where it lies.
        const auto [leafOffset, slot] = pathSteps[depthTaken - 1];
        CachedPage* cached = nullptr;
        if (caching_ && !readOnly_)
            if (const auto it = cache_.find(leafOffset); it != cache_.end()) cached = &it->second;
        Page leaf;
        unsigned char* bytes = cached ? cached->page.bytes : leaf.bytes;
        if (!cached) std::memcpy(leaf.bytes, page, kNtxPage);
        const int n = count(bytes);
        const int firstItem = 2 + 2 * (header_.maxItems + 1);
        if (n < header_.maxItems) {
            const int freeAt = itemOffset(bytes, n + 1);
            if (freeAt >= firstItem && freeAt + itemSize_ <= static_cast<int>(kNtxPage)) {
                std::memmove(bytes + 2 + 2 * (slot + 1), bytes + 2 + 2 * slot,
                             static_cast<std::size_t>(2 * (n + 1 - slot)));
                putU16(bytes + 2 + 2 * slot, static_cast<std::uint32_t>(freeAt));
                putU32(bytes + freeAt, 0);
                putU32(bytes + freeAt + 4, record);
                std::memcpy(bytes + freeAt + 8, kp, keySize);
                putU16(bytes, static_cast<std::uint32_t>(n + 1));
                if (!cached) return writePage(leafOffset, leaf);
                cached->dirty = true;
                return {};
            }
        }
    }
    Item carry;
    carry.record = record;
    std::memcpy(carry.key, kp, keySize);
    std::uint32_t carryRight = 0; // page to the right of the carried item after a split
    for (std::size_t level = depthTaken; level-- > 0;) {
        const auto [pageOffset, slot] = pathSteps[level];
        auto e = decode(pageOffset);
        if (!e) return e.error();
        auto& items = e->items;
        const auto at = static_cast<std::size_t>(slot);
        if (carryRight != 0) {
            // The child at `slot` split: its left half stays where it was, the right half
            // follows the carried item.
            const std::uint32_t leftChild = at < items.size() ? items[at].left : e->rightmost;
            carry.left = leftChild;
            if (at < items.size())
                items[at].left = carryRight;
            else
                e->rightmost = carryRight;
        }
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), carry);
        if (static_cast<int>(items.size()) <= header_.maxItems) return encode(pageOffset, *e);
        // Split: the middle item goes up.
        const std::size_t middle = items.size() / 2;
        EditPage right;
        right.items.assign(items.begin() + static_cast<std::ptrdiff_t>(middle) + 1, items.end());
        right.rightmost = e->rightmost;
        Item up = items[middle];
        EditPage left;
        left.items.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(middle));
        left.rightmost = up.left;
        auto rightOffset = newPage();
        if (!rightOffset) return rightOffset.error();
        auto w = encode(*rightOffset, right);
        if (!w) return w;
        w = encode(pageOffset, left);
        if (!w) return w;
        carry = up;
        carryRight = *rightOffset;
    }
    // The root split: a new root above the two halves.
    auto rootOffset = newPage();
    if (!rootOffset) return rootOffset.error();
    EditPage root;
    carry.left = header_.root;
    root.items.push_back(carry);
    root.rightmost = carryRight;
    auto w = encode(*rootOffset, root);
    if (!w) return w;
    return writeRoot(*rootOffset);
}

Result<bool> NtxFile::remove(std::string_view keyIn, std::uint32_t record) {
    const std::string key = fitKey(keyIn);
    NtxCursor cursor;
    auto found = seekEntry(cursor, key, record);
    if (!found) return found.error();
    if (!*found) return false;
    std::string k;
    std::uint32_t r = 0;
    auto got = entry(cursor, k, r);
    if (!got) return got.error();
    if (k != key || r != record) return false;
    const auto done = [](Result<void> written) -> Result<bool> {
        if (!written) return written.error();
        return true;
    };
    const auto [offset, slot] = cursor.path.back();
    {
        Page page;
        auto r = readPage(offset, page);
        if (!r) return r.error();
        if (leftOf(page.bytes, slot) == 0) {
            // A leaf item goes in place: the offsets after it move up one, its slot is free.
            const int n = count(page.bytes);
            const std::uint16_t freed = itemOffset(page.bytes, slot);
            std::memmove(page.bytes + 2 + 2 * slot, page.bytes + 2 + 2 * (slot + 1),
                         static_cast<std::size_t>(2 * (n - slot)));
            putU16(page.bytes + 2 + 2 * n, freed);
            putU16(page.bytes, static_cast<std::uint32_t>(n - 1));
            return done(writePage(offset, page));
        }
    }
    auto e = decode(offset);
    if (!e) return e.error();
    auto& items = e->items;
    const auto at = static_cast<std::size_t>(slot);
    // An item of an inner page takes the place of its predecessor, which lives in a leaf of
    // its left subtree; with no entry left in that subtree, the item and the subtree go.
    NtxCursor before = cursor;
    auto moved = prev(before);
    if (!moved) return moved.error();
    if (*moved && before.path.size() > cursor.path.size()) {
        std::string pk;
        std::uint32_t pr = 0;
        auto g = entry(before, pk, pr);
        if (!g) return g.error();
        const auto [leafOffset, leafSlot] = before.path.back();
        auto leaf = decode(leafOffset);
        if (!leaf) return leaf.error();
        std::memcpy(items[at].key, pk.data(), std::min(pk.size(), sizeof items[at].key));
        items[at].record = pr;
        if (leaf->items[static_cast<std::size_t>(leafSlot)].left != 0) {
            // The predecessor sits on an inner page itself (its subtree below is empty):
            // copy it up, then remove the original, which comes first in the order.
            auto w = encode(offset, *e);
            if (!w) return w.error();
            auto removed = remove(pk, pr);
            if (!removed) return removed;
            return true;
        }
        leaf->items.erase(leaf->items.begin() + leafSlot);
        auto w = encode(leafOffset, *leaf);
        if (!w) return w.error();
        return done(encode(offset, *e));
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
    return done(encode(offset, *e));
}

} // namespace vorlap::table
