/*
 * Compares an index file with its table in two passes. The first reads each record in natural
 * order and, where the index's condition holds, keeps the key the index's expression gives it in a
 * map from record number to key. The second walks the index from its first entry to its last,
 * checking the order of the entries and each one against that map. Findings gathers the
 * differences so the report stays short.
 */
#include "testsupport/indexcheck.h"

#include "platform/table/keys.h"
#include "platform/table/ntx.h"
#include "platform/table/workarea.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace vorlap::test {

namespace {

// Bytes below 32 become '?' so a key prints on one line; the test is on the unsigned value, so
// bytes from 128 up stay as they are.
std::string printable(const std::string& key) {
    std::string out;
    for (const char c : key)
        out += static_cast<unsigned char>(c) < 32 ? '?' : c;
    return "'" + out + "'";
}

// Keeps the first few findings of each kind and counts the rest.
class Findings {
public:
    // Only the first five of a kind are written, but counting goes on, so the totals stay exact.
    void add(const std::string& kind, const std::string& text) {
        if (++counts_[kind] <= 5) out_ << "  " << kind << ": " << text << "\n";
    }
    // Returns empty when nothing was added, which is how callers see agreement; a kind found more
    // than five times gets a closing line with its total.
    std::string text(const std::string& path) const {
        if (counts_.empty()) return {};
        std::ostringstream all;
        all << "index " << path << " disagrees with its table:\n" << out_.str();
        for (const auto& [kind, n] : counts_)
            if (n > 5) all << "  ... " << n << " of kind " << kind << " in all\n";
        return all.str();
    }

private:
    std::ostringstream out_;
    std::map<std::string, int> counts_;
};

} // namespace

std::string indexDisagreement(table::WorkArea& area, const std::string& indexPath,
                              const std::vector<long>& inFlight) {
    const auto flying = [&](std::uint32_t r) {
        return std::find(inFlight.begin(), inFlight.end(), static_cast<long>(r)) != inFlight.end();
    };
    auto opened = table::NtxFile::open(indexPath, true);
    if (!opened) return "index " + indexPath + " cannot be opened: " + opened.error().message;
    table::NtxFile& index = **opened;
    if (auto r = index.recover(); !r) return "index " + indexPath + ": " + r.error().message;
    const table::NtxHeader& h = index.header();
    auto key = table::Expression::compile(h.keyText, area);
    auto condition = table::Expression::compile(h.forText, area);
    if (!key || !condition) return "index " + indexPath + ": its expressions do not compile";

    // The key of every record that belongs in the index, from the table.
    const long savedRecord = area.recNo();
    const bool savedEof = area.eof();
    const int savedOrder = area.order();
    // With order 0, goTo(r) reaches record r without going through the indexes being checked.
    area.setOrder(0);
    Findings findings;
    std::map<std::uint32_t, std::string> expected;
    const long count = area.recCount();
    for (long r = 1; r <= count; ++r) {
        // An unreachable record is left out of the map, so an index entry for it is later reported
        // as an entry of no record.
        if (!area.goTo(r) || area.recNo() != r) {
            findings.add("unreadable record", std::to_string(r));
            continue;
        }
        if (!condition->holds(area)) continue;
        auto k = key->key(area, h.keySize, h.keyDecimals);
        if (!k) {
            findings.add("key not computed", std::to_string(r) + ": " + k.error().message);
            continue;
        }
        expected[static_cast<std::uint32_t>(r)] = *k;
    }
    area.setOrder(savedOrder);
    // An area that stood at end of file is sent to record 0 rather than to its former record
    // number.
    area.goTo(savedEof ? 0 : savedRecord);

    // The index walked from its first entry to its last.
    std::set<std::uint32_t> seen;
    table::NtxCursor cursor;
    std::string previousKey;
    std::uint32_t previousRecord = 0;
    bool first = true;
    auto on = index.first(cursor);
    for (long steps = 0; on && *on; on = index.next(cursor), ++steps) {
        // Taking more steps than the table has records, plus 1000 of slack, is read as a cycle in
        // the index's links.
        if (steps > count + 1000) {
            findings.add("walk", "runs in a circle");
            break;
        }
        std::string k;
        std::uint32_t r = 0;
        if (auto e = index.entry(cursor, k, r); !e) {
            // The failed read is kept in `on`, so it is reported after the loop as a stopped walk.
            on = e.error();
            break;
        }
        if (!first) {
            int c = std::memcmp(previousKey.data(), k.data(), k.size());
            if (h.descending) c = -c;
            // Equal keys must come in ascending record number, even in a descending index. For
            // example, "AB" of record 7 followed by "AB" of record 3 is out of order.
            if (c > 0 || (c == 0 && previousRecord >= r))
                findings.add("out of order", printable(k) + " of record " + std::to_string(r) +
                                                 " after " + printable(previousKey) +
                                                 " of record " + std::to_string(previousRecord));
        }
        first = false;
        previousKey = k;
        previousRecord = r;
        const auto wanted = expected.find(r);
        if (wanted == expected.end()) {
            findings.add("entry of no record", printable(k) + " for record " + std::to_string(r));
        } else if (!seen.insert(r).second) {
            findings.add("record twice", std::to_string(r) + " again under " + printable(k));
        } else if (wanted->second != k && !flying(r)) {
            findings.add("stale key", "record " + std::to_string(r) + " under " + printable(k) +
                                          ", its key is " + printable(wanted->second));
        }
    }
    if (!on) findings.add("walk stopped", on.error().message);
    for (const auto& [r, k] : expected)
        if (!seen.count(r) && !flying(r))
            findings.add("record missing", std::to_string(r) + " under " + printable(k));
    return findings.text(indexPath);
}

std::string indexesDisagreement(table::WorkArea& area) {
    std::string all;
    // Orders are numbered from 1, and an index that agrees adds nothing to the result.
    for (int order = 1; order <= area.orderCount(); ++order)
        all += indexDisagreement(area, area.orderPath(order));
    return all;
}

} // namespace vorlap::test
