#pragma once
// The tree of an index file read page by page straight from the file, as a reader that knows the
// layout and nothing of the engine reads it: the depth of every leaf, the pages without keys, the
// entries in the tree's order, and the pages the tree reaches beside those the file holds.

#include "platform/table/fileio.h"
#include "platform/table/ntx.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vorlap::table::test {

struct TreeShape {
    std::string problems; // empty when every leaf is at one depth, no page but an empty root
                          // leaf is without keys, and the entries come in order
    int depth = 0;        // pages from the root down to a leaf
    int pages = 0;        // pages the tree reaches
    long filePages = 0;   // pages the file holds after its header
    int keyless = 0;      // pages without keys that have a child
    std::vector<std::pair<std::string, std::uint32_t>> entries;
};

inline TreeShape treeShape(const std::string& path) {
    TreeShape shape;
    FileHandle fd(openFile(path, OpenMode::Read));
    unsigned char header[kNtxPage];
    if (!fd.valid() || !readAt(fd.fd(), header, kNtxPage, 0)) {
        shape.problems = "the file cannot be read\n";
        return shape;
    }
    const off_t size = fileSize(fd.fd());
    shape.filePages = static_cast<long>(size / static_cast<off_t>(kNtxPage)) - 1;
    const std::uint32_t root = getU32(header + 4);
    const int keySize = getU16(header + 14);
    const bool descending = header[280] == 1;
    std::set<std::uint32_t> seen;
    int leafDepth = -1;
    const auto problem = [&](const std::string& what) {
        if (shape.problems.size() < 2000) shape.problems += what + "\n";
    };
    const auto visit = [&](const auto& self, std::uint32_t offset, int depth) -> void {
        if (depth > 40 || offset == 0 || offset % kNtxPage != 0 ||
            static_cast<off_t>(offset) + static_cast<off_t>(kNtxPage) > size ||
            !seen.insert(offset).second) {
            problem("page " + std::to_string(offset) + " out of range or reached twice");
            return;
        }
        ++shape.pages;
        unsigned char page[kNtxPage];
        if (!readAt(fd.fd(), page, kNtxPage, offset)) {
            problem("page " + std::to_string(offset) + " cannot be read");
            return;
        }
        const int n = getU16(page);
        const auto left = [&](int j) { return getU32(page + getU16(page + 2 + 2 * j)); };
        const bool leaf = left(n) == 0;
        if (n == 0 && !leaf) ++shape.keyless;
        if (n == 0 && (offset != root || !leaf))
            problem("page " + std::to_string(offset) + " at depth " + std::to_string(depth) +
                    (leaf ? " is an empty leaf" : " has a child and no key"));
        if (leaf) {
            if (leafDepth < 0) leafDepth = depth;
            if (depth != leafDepth)
                problem("leaf " + std::to_string(offset) + " at depth " + std::to_string(depth) +
                        ", another at " + std::to_string(leafDepth));
        }
        for (int j = 0; j <= n; ++j) {
            if ((left(j) == 0) != leaf) {
                problem("page " + std::to_string(offset) + " mixes children and none");
                return;
            }
            if (!leaf) self(self, left(j), depth + 1);
            if (j == n) break;
            const unsigned char* item = page + getU16(page + 2 + 2 * j);
            shape.entries.emplace_back(std::string(reinterpret_cast<const char*>(item + 8),
                                                   static_cast<std::size_t>(keySize)),
                                       getU32(item + 4));
        }
    };
    visit(visit, root, 1);
    shape.depth = leafDepth;
    for (std::size_t i = 1; i < shape.entries.size(); ++i) {
        const auto& a = shape.entries[i - 1];
        const auto& b = shape.entries[i];
        int c = std::memcmp(a.first.data(), b.first.data(), a.first.size());
        if (descending) c = -c;
        if (c > 0 || (c == 0 && a.second >= b.second)) {
            problem("entry " + std::to_string(i) + " (record " + std::to_string(b.second) +
                    ") out of order");
            break;
        }
    }
    return shape;
}

} // namespace vorlap::table::test
