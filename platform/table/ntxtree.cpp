// The tree of an index over its pages: the walks down to a key, the steps from item to item,
// and the insertions and removals that split and merge pages. The pages themselves (read,
// kept, written through the crash protocol and shared between program copies) are ntx.cpp's.
//
// Every leaf stands at one depth and every page holds a key, but for a root that is an empty
// leaf: other readers of the layout do not go down from a page without keys. A removal that
// leaves a page without keys mends it with a neighbour; a page that leaves the tree so is
// taken again by a later split of the same object (see freePage).
#include "platform/table/ntx.h"
#include "platform/table/ntxpage.h"
#include "support/text1252.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

namespace vorlap::table {

using namespace ntxpage;

namespace {

constexpr int kMaxDepth = 40;
// The tag of a page out of the tree, and how many such pages an object keeps for its splits.
constexpr unsigned char kFreeMark[8] = {'F', 'R', 'E', 'E', 'P', 'A', 'G', 'E'};
constexpr std::size_t kMaxFreed = 4096;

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
        auto rightOffset = takePage();
        if (!rightOffset) return rightOffset.error();
        auto w = encode(*rightOffset, right);
        if (!w) return w;
        w = encode(pageOffset, left);
        if (!w) return w;
        carry = up;
        carryRight = *rightOffset;
    }
    // The root split: a new root above the two halves.
    auto rootOffset = takePage();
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
    // A page without keys on the way down (left so by an earlier version of the engine) is
    // mended by this removal.
    bool keylessAbove = false;
    for (std::size_t i = 0; i + 1 < cursor.path.size() && !keylessAbove; ++i) {
        auto v = viewPage(cursor.path[i].first);
        if (!v) return v.error();
        keylessAbove = count(*v) == 0;
    }
    {
        Page page;
        auto r = readPage(offset, page);
        if (!r) return r.error();
        const int n = count(page.bytes);
        if (leftOf(page.bytes, slot) == 0 && (n > 1 || cursor.path.size() == 1) && !keylessAbove) {
            // A leaf item goes in place: the offsets after it move up one, its slot is free.
            const std::uint16_t freed = itemOffset(page.bytes, slot);
            std::memmove(page.bytes + 2 + 2 * slot, page.bytes + 2 + 2 * (slot + 1),
                         static_cast<std::size_t>(2 * (n - slot)));
            putU16(page.bytes + 2 + 2 * n, freed);
            putU16(page.bytes, static_cast<std::uint32_t>(n - 1));
            return done(writePage(offset, page));
        }
    }
    std::vector<std::pair<std::uint32_t, int>> path(cursor.path.begin(), cursor.path.end());
    auto e = decode(offset);
    if (!e) return e.error();
    auto& items = e->items;
    const auto at = static_cast<std::size_t>(slot);
    if (items[at].left == 0) {
        items.erase(items.begin() + slot);
        auto w = encode(offset, *e);
        if (!w) return w.error();
        return done(mendUp(path));
    }
    // An item of an inner page takes the place of its predecessor, the last entry of its left
    // subtree: down the last children to a leaf. In a file that holds pages without keys the
    // last entry may sit on an inner page above a subtree without entries, or there may be no
    // entry in the subtree at all.
    const std::size_t level = path.size() - 1;
    std::size_t withKeys = 0; // the lowest page on the way down that holds keys (0: none)
    for (std::uint32_t down = items[at].left;;) {
        if (path.size() > kMaxDepth)
            return damage("the tree is too deep", "árvore profunda demais"_w);
        auto v = viewPage(down);
        if (!v) return v.error();
        const int n = count(*v);
        const std::uint32_t child = leftOf(*v, n);
        path.emplace_back(down, n);
        if (n > 0) withKeys = path.size() - 1;
        if (child == 0) break;
        down = child;
    }
    // The pages below the one that gives the entry hold none: they go with it (freed once
    // the pages above no longer lead to them).
    const std::size_t kept = withKeys == 0 ? level + 1 : withKeys + 1;
    std::vector<std::uint32_t> emptied;
    for (std::size_t i = kept; i < path.size(); ++i)
        emptied.push_back(path[i].first);
    path.resize(kept);
    if (withKeys == 0) {
        // No entry left under the item: the item goes, and its subtree with it.
        items.erase(items.begin() + slot);
    } else {
        auto from = decode(path[withKeys].first);
        if (!from) return from.error();
        const Item predecessor = from->items.back();
        from->items.pop_back();
        // On an inner page the predecessor's left subtree takes the place of the empty one.
        if (predecessor.left != 0) from->rightmost = predecessor.left;
        path[withKeys].second = static_cast<int>(from->items.size());
        auto w = encode(path[withKeys].first, *from);
        if (!w) return w.error();
        items[at].record = predecessor.record;
        std::memcpy(items[at].key, predecessor.key, static_cast<std::size_t>(header_.keySize));
    }
    auto w = encode(offset, *e);
    if (!w) return w.error();
    for (const std::uint32_t page : emptied)
        freePage(page);
    return done(mendUp(path));
}

Result<void> NtxFile::mendUp(const std::vector<std::pair<std::uint32_t, int>>& path) {
    for (std::size_t level = path.size(); level-- > 1;) {
        auto v = viewPage(path[level].first);
        if (!v) return v.error();
        if (count(*v) > 0) continue;
        // A parent without keys of its own (a stored file's) has no neighbour to offer: its
        // own level mends it next.
        v = viewPage(path[level - 1].first);
        if (!v) return v.error();
        if (count(*v) == 0) continue;
        auto r = rebalance(path[level - 1].first, path[level - 1].second);
        if (!r) return r;
    }
    // A root without keys gives its place to its one child, until the root holds keys or is
    // a leaf: every leaf comes one level up.
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth) return damage("the tree is too deep", "árvore profunda demais"_w);
        const std::uint32_t root = header_.root;
        auto v = viewPage(root);
        if (!v) return v.error();
        const std::uint32_t child = leftOf(*v, 0);
        if (count(*v) > 0 || child == 0) return {};
        auto r = writeRoot(child);
        if (!r) return r;
        freePage(root);
    }
}

// The child `child` of `parent` holds no key: with its neighbour (the one before it, or the
// one after the first child) and the key between them in the parent, it makes one page when
// they fit in one, or two pages that share them evenly, the middle key going up.
Result<void> NtxFile::rebalance(std::uint32_t parent, int child) {
    auto p = decode(parent);
    if (!p) return p.error();
    auto& items = p->items;
    const std::size_t i = child > 0 ? static_cast<std::size_t>(child) - 1 : 0;
    if (items.empty() || i >= items.size())
        return damage("a child out of step", "posição perdida na árvore"_w);
    const auto childAt = [&](std::size_t j) {
        return j < items.size() ? items[j].left : p->rightmost;
    };
    const std::uint32_t leftOffset = childAt(i);
    const std::uint32_t rightOffset = childAt(i + 1);
    auto left = decode(leftOffset);
    if (!left) return left.error();
    auto right = decode(rightOffset);
    if (!right) return right.error();
    if ((left->rightmost == 0) != (right->rightmost == 0))
        return damage("neighbouring pages at two depths",
                      "páginas vizinhas em profundidades diferentes"_w);
    EditPage all;
    all.items = std::move(left->items);
    all.items.reserve(all.items.size() + right->items.size() + 1);
    all.items.push_back(items[i]);
    all.items.back().left = left->rightmost;
    all.items.insert(all.items.end(), right->items.begin(), right->items.end());
    all.rightmost = right->rightmost;
    if (static_cast<int>(all.items.size()) <= header_.maxItems) {
        // One page, where the left one was; the right one leaves the tree.
        auto w = encode(leftOffset, all);
        if (!w) return w;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < items.size())
            items[i].left = leftOffset;
        else
            p->rightmost = leftOffset;
        w = encode(parent, *p);
        if (!w) return w;
        freePage(rightOffset);
        return {};
    }
    const std::size_t middle = all.items.size() / 2;
    EditPage low;
    low.items.assign(all.items.begin(), all.items.begin() + static_cast<std::ptrdiff_t>(middle));
    low.rightmost = all.items[middle].left;
    EditPage high;
    high.items.assign(all.items.begin() + static_cast<std::ptrdiff_t>(middle) + 1, all.items.end());
    high.rightmost = all.rightmost;
    items[i] = all.items[middle];
    items[i].left = leftOffset;
    auto w = encode(leftOffset, low);
    if (!w) return w;
    w = encode(rightOffset, high);
    if (!w) return w;
    return encode(parent, *p);
}

// A page out of the tree is an empty leaf, as any reader reads it, and carries in its unused
// item space a tag, its own offset and the tag of the object that freed it. It is written with
// the change that freed it (through the journal, with its other pages): the tag on the file says
// that the change reached it, and that no change put the page in the tree again since.
void NtxFile::freePage(std::uint32_t offset) {
    if (readOnly_) return;
    if (freeTag_ == 0) {
        // Different for every object of every process: the object's place, the time, a count.
        static std::atomic<std::uint64_t> made{0};
        std::uint64_t x = reinterpret_cast<std::uintptr_t>(this) ^
                          static_cast<std::uint64_t>(
                              std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          (++made << 48) ^ reinterpret_cast<std::uintptr_t>(&made);
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        freeTag_ = (x ^ (x >> 31)) | 1;
    }
    Page page{};
    const int slots = header_.maxItems + 1;
    for (int j = 0; j < slots; ++j)
        putU16(page.bytes + 2 + 2 * j, static_cast<std::uint32_t>(2 + 2 * slots + j * itemSize_));
    unsigned char* tag = page.bytes + 2 + 2 * slots + 4; // after the (empty) leaf's last link
    std::memcpy(tag, kFreeMark, sizeof kFreeMark);
    putU32(tag + 8, offset);
    putU32(tag + 12, static_cast<std::uint32_t>(freeTag_));
    putU32(tag + 16, static_cast<std::uint32_t>(freeTag_ >> 32));
    if (!writePage(offset, page)) return; // out of the tree all the same, never taken again
    if (freed_.size() < kMaxFreed &&
        std::find(freed_.begin(), freed_.end(), offset) == freed_.end())
        freed_.push_back(offset);
}

bool NtxFile::freedHere(std::uint32_t offset, const unsigned char* page) {
    const int slots = header_.maxItems + 1;
    const unsigned char* tag = page + 2 + 2 * slots + 4;
    return count(page) == 0 && itemOffset(page, 0) == 2 + 2 * slots &&
           std::memcmp(tag, kFreeMark, sizeof kFreeMark) == 0 && getU32(tag + 8) == offset &&
           getU32(tag + 12) == static_cast<std::uint32_t>(freeTag_) &&
           getU32(tag + 16) == static_cast<std::uint32_t>(freeTag_ >> 32);
}

Result<std::uint32_t> NtxFile::takePage() {
    // A page freed by a change that never reached the file (a write failed) holds what it held:
    // it is passed over, and stays where it is.
    while (!freed_.empty()) {
        const std::uint32_t offset = freed_.back();
        freed_.pop_back();
        auto v = viewPage(offset);
        if (!v) return v.error();
        if (freedHere(offset, *v)) return offset;
    }
    return newPage();
}

} // namespace vorlap::table
