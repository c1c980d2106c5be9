/*
 * Checks what a table looks like after a cut against what the actions before it made. Each record
 * is turned into a text image, and the images in the area are compared with the saved ones from
 * before the action, after it and after each of its commits. The raw bytes are also read straight
 * from the file. For each declared order, the area's walk is compared with an order rebuilt from
 * the index's own key and condition. StateTally gathers the problem texts of many states per
 * family and sorts them into kinds by phrases those texts contain.
 */
#include "testsupport/statecheck.h"

#include "platform/table/fileio.h"
#include "platform/table/keys.h"
#include "platform/table/ntx.h"
#include "platform/table/workarea.h"
#include "testsupport/indexcheck.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <utility>

namespace vorlap::test {

namespace {

std::string shown(const std::string& text, std::size_t limit = 60) {
    std::string out;
    for (const char c : text.substr(0, limit))
        out += static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127 ? '?' : c;
    return "'" + out + (text.size() > limit ? "...'" : "'");
}

// The cast to unsigned char keeps bytes above 127, such as Windows-1252 letters, from reaching
// toupper as negative values.
std::string upperCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Only the last component, upper-cased, so an order's path and a declared path match whatever
// their folder or case.
std::string fileName(const std::string& path) {
    return upperCase(std::filesystem::path(path).filename().string());
}

} // namespace

// A goTo that lands on another record counts as unreadable too. Fields are numbered from 1 but the
// structure is indexed from 0, hence pos - 1; each field is preceded by '|'.
std::string recordImage(table::WorkArea& a, long record) {
    if (!a.goTo(record) || a.recNo() != record) return "<unreadable>";
    std::string out(1, a.deleted() ? '*' : ' ');
    for (int pos = 1; pos <= a.fieldCount(); ++pos) {
        out += '|';
        if (a.structure()[static_cast<std::size_t>(pos - 1)].type != 'M') {
            out += a.rawField(pos);
            continue;
        }
        const auto memo = a.read(pos);
        out += memo ? memo->text() : "<memo unreadable: " + memo.error().message + ">";
    }
    return out;
}

// Order 0 makes record numbers run in file order, so image i is record i + 1. The caller's order
// is put back afterwards.
std::vector<std::string> tableImage(table::WorkArea& a) {
    std::vector<std::string> out;
    const int order = a.order();
    a.setOrder(0);
    const long count = a.recCount();
    for (long r = 1; r <= count; ++r)
        out.push_back(recordImage(a, r));
    a.setOrder(order);
    return out;
}

// Every problem is counted by `add`, but only the first four are written out; the total is
// appended at the end when more were found.
std::string recordsProblems(table::WorkArea& a, const std::vector<std::string>& before,
                            const std::vector<std::string>& after,
                            const std::vector<std::vector<std::string>>& between) {
    std::string found;
    int listed = 0;
    const auto add = [&](const std::string& what) {
        if (++listed <= 4) found += "  " + what + "\n";
    };
    const long count = a.recCount();
    // Fewer records than the finished actions saved means some were lost.
    if (count < static_cast<long>(before.size()))
        add("the table counts " + std::to_string(count) + " records, " +
            std::to_string(before.size()) + " were saved by finished actions");
    // More than the action could have made means records appeared from nowhere.
    if (count > static_cast<long>(after.size()))
        add("the table counts " + std::to_string(count) + " records, the actions made only " +
            std::to_string(after.size()));
    // The records' bytes as the file holds them.
    table::FileHandle file(table::openFile(a.path(), table::OpenMode::Read));
    // The dBase header: its 16-bit fields at offsets 8 and 10 give where the records start and
    // each record's length.
    unsigned char header[32];
    if (!file.valid() || !table::readAt(file.fd(), header, sizeof header, 0)) {
        add("the table's file cannot be read");
    } else {
        const off_t start = table::getU16(header + 8);
        const std::size_t length = table::getU16(header + 10);
        std::string bytes(length, '\0');
        for (long r = 1; r <= count; ++r) {
            // With start 322 and length 50, record 3 lies at 322 + 2 * 50 = 422.
            const off_t at = start + static_cast<off_t>(r - 1) * static_cast<off_t>(length);
            if (!table::readAt(file.fd(), bytes.data(), length, at)) {
                add("record " + std::to_string(r) + " lies past the end of the file");
                continue;
            }
            // The first byte of a record is its deletion flag, so it may only be ' ' or '*'.
            if (bytes[0] != ' ' && bytes[0] != '*')
                add("record " + std::to_string(r) + " has the deletion flag " +
                    std::to_string(static_cast<unsigned char>(bytes[0])));
            else if (bytes.find('\0') != std::string::npos)
                add("record " + std::to_string(r) + " holds NUL bytes at " +
                    std::to_string(bytes.find('\0')));
        }
    }
    const int order = a.order();
    // Images are taken in file order, as tableImage took them, so index i means the same record on
    // both sides.
    a.setOrder(0);
    for (long r = 1; r <= count; ++r) {
        const auto i = static_cast<std::size_t>(r - 1);
        const std::string now = recordImage(a, r);
        const bool asBefore = i < before.size() && now == before[i];
        const bool asAfter = i < after.size() && now == after[i];
        if (asBefore || asAfter) continue;
        // As one of the action's commits left it.
        if (std::any_of(between.begin(), between.end(), [&](const std::vector<std::string>& v) {
                return i < v.size() && now == v[i];
            }))
            continue;
        // Shown from a little before the first byte that differs from what it should be.
        const std::string& like = i < after.size() ? after[i] : before[i];
        const auto at = static_cast<std::size_t>(
            std::mismatch(now.begin(), now.end(), like.begin(), like.end()).first - now.begin());
        const int field = static_cast<int>(
            std::count(like.begin(),
                       like.begin() + static_cast<std::ptrdiff_t>(std::min(at, like.size())), '|'));
        // Up to 16 bytes before the difference are kept as context, and "..." marks that the start
        // was cut.
        const std::size_t from = at > 16 ? at - 16 : 0;
        const auto part = [&](const std::string& text) {
            return (from > 0 ? "..." : "") + shown(text.substr(std::min(from, text.size())), 48);
        };
        std::string what = "record " + std::to_string(r) + " reads " + part(now);
        if (i < before.size()) what += ", before the action " + part(before[i]);
        if (i < after.size())
            what += (i < before.size() ? ", after " : ", after the action ") + part(after[i]);
        add(what + " (" + (field == 0 ? std::string("deletion flag") : a.fieldName(field)) + ")");
    }
    a.setOrder(order);
    if (listed > 4) found += "  ... " + std::to_string(listed) + " in all\n";
    return found;
}

// The key and FOR expressions stored in the index header are compiled against the area, then run
// on each record in file order. A record is skipped when it cannot be reached, when it is deleted
// and deleted records were not asked for, when its condition fails, or when its key cannot be
// made.
std::vector<long> expectedOrder(table::WorkArea& a, const std::string& path, bool withDeleted,
                                std::string& error) {
    error.clear();
    auto opened = table::NtxFile::open(path, true);
    if (!opened) {
        error = opened.error().message;
        return {};
    }
    const table::NtxHeader h = (*opened)->header();
    opened->reset();
    auto key = table::Expression::compile(h.keyText, a);
    auto condition = table::Expression::compile(h.forText, a);
    if (!key || !condition) {
        error = "the index's expressions do not compile";
        return {};
    }
    const int order = a.order();
    a.setOrder(0);
    std::vector<std::pair<std::string, long>> keyed;
    const long count = a.recCount();
    for (long r = 1; r <= count; ++r) {
        if (!a.goTo(r) || (!withDeleted && a.deleted()) || !condition->holds(a)) continue;
        auto k = key->key(a, h.keySize, h.keyDecimals);
        if (!k) continue;
        keyed.emplace_back(*k, r);
    }
    a.setOrder(order);
    // The sort is stable and records were added by ascending number, so equal keys stay in record
    // order even when descending: keys 'B'@1, 'A'@2, 'B'@3 ascending give 2, 1, 3.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) {
        return h.descending ? x.first > y.first : x.first < y.first;
    });
    std::vector<long> out;
    for (const auto& [k, r] : keyed)
        out.push_back(r);
    return out;
}

std::string ordersProblems(table::WorkArea& a, const std::vector<std::string>& declared,
                           const std::vector<std::string>& reports, bool alone,
                           std::vector<std::vector<long>>* expectedOrders) {
    std::string found;
    if (expectedOrders) expectedOrders->clear();
    const auto reportedIn = [&](const std::vector<std::string>& texts, const std::string& path) {
        const std::string name = fileName(path);
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& report) {
            return upperCase(report).find(name) != std::string::npos;
        });
    };
    const int savedOrder = a.order();
    for (const std::string& path : declared) {
        int order = 0;
        // Finds the area's order whose file has the declared name. Zero means the opening did not
        // keep that order.
        for (int o = 1; o <= a.orderCount() && order == 0; ++o)
            if (fileName(a.orderPath(o)) == fileName(path)) order = o;
        const std::string name = std::filesystem::path(path).filename().string();
        if (expectedOrders) expectedOrders->emplace_back();
        if (order == 0) {
            if (alone)
                found += "  " + name + " is refused by a lone opening\n";
            else if (!reportedIn(reports, path))
                found += "  " + name + " is refused with no report\n";
            continue;
        }
        // The walk through the area, as the program reads the order.
        a.setOrder(order);
        std::vector<long> walked;
        // The cap stops a walk that loops through a damaged index, while still leaving room for a
        // walk longer than the table.
        const long limit = 2 * a.recCount() + 100;
        for (a.goTop(); !a.eof() && static_cast<long>(walked.size()) < limit; a.skip())
            walked.push_back(a.recNo());
        const std::string walkError = a.lastError();
        // What the opening and the walk reported: the checks below read the file themselves.
        const std::vector<std::string> told = reports;
        std::string expectError;
        const std::vector<long> expected = expectedOrder(a, a.orderPath(order), false, expectError);
        if (expectedOrders) expectedOrders->back() = expected;
        std::string differs = indexDisagreement(a, a.orderPath(order));
        // The walk is compared with the expected records only when indexDisagreement found nothing
        // and neither the walk nor the rebuild failed, so one fault is not reported twice.
        if (differs.empty() && walkError.empty() && expectError.empty() && walked != expected) {
            differs = "the walk in its order gives " + std::to_string(walked.size()) +
                      " records, the table " + std::to_string(expected.size());
            const auto at =
                std::mismatch(walked.begin(), walked.end(), expected.begin(), expected.end());
            // Steps are counted from 1: walked 1, 3, 2 against expected 1, 2, 3 gives step 2,
            // record 3, record 2 expected. A walk that is only shorter shows "none".
            if (at.first != walked.end() || at.second != expected.end())
                differs += " (first difference at step " +
                           std::to_string(at.first - walked.begin() + 1) + ": record " +
                           (at.first != walked.end() ? std::to_string(*at.first) : "none") +
                           ", record " +
                           (at.second != expected.end() ? std::to_string(*at.second) : "none") +
                           " expected)";
            differs += "\n";
        }
        // A failing walk is a problem after a lone opening, or when no report names the index's
        // file.
        if (!walkError.empty() && (alone || !reportedIn(told, path))) {
            found += "  " + name + ": its walk fails" + (alone ? "" : " with no report") + ": " +
                     walkError + "\n";
            continue;
        }
        // A walk that fails after a report refused the order: what its file holds is not read.
        if (!walkError.empty()) continue;
        if (!differs.empty()) {
            // The reader finds what the order has: the first lines of the disagreement.
            std::string first;
            std::size_t from = 0;
            // Keeps up to four lines of the disagreement, each indented under the order's name; a
            // text with no line break is taken whole.
            for (int line = 0; line < 4 && from < differs.size(); ++line) {
                const std::size_t end = differs.find('\n', from);
                first += "    " + differs.substr(from, end - from) + "\n";
                from = end == std::string::npos ? differs.size() : end + 1;
            }
            found += "  " + name +
                     (alone ? " disagrees with its table after a lone opening:\n"
                            : " disagrees with its table" +
                                  std::string(reportedIn(told, path) ? " (reported, still read)"
                                                                     : ", silently") +
                                  ":\n") +
                     first;
        }
    }
    a.setOrder(savedOrder);
    return found;
}

// Each state is counted in its family. A failing one also keeps its full text among the family's
// first two, and is sorted into kinds by phrases in its problems.
void StateTally::add(const std::string& family, const std::string& description,
                     const std::string& problems) {
    Family& f = families_[family];
    ++f.states;
    if (problems.empty()) return;
    ++f.failed;
    const std::string full = "--- " + description + "\n" + problems;
    if (f.first.size() < 2) f.first.push_back(full);
    static const std::pair<const char*, const char*> kinds[] = {
        {"the table is refused", "the table refused"},
        {"refuses the table", "the table refused"},
        {"\n  record ", "a record not whole"},
        {"\n  the table counts ", "a record missing, or one too many"},
        {"silently", "an order disagrees silently"},
        {"(reported, still read)", "an order read after its report"},
        {"with no report", "an order refused with no report"},
        {"after a lone opening", "an order disagrees after a lone opening"},
        {"refused by a lone opening", "an order refused by a lone opening"},
        {"its walk fails:", "an order's walk fails after a lone opening"},
        {"xBase reader", "the xBase reader disagrees"},
    };
    // Two phrases can name one kind, such as both table-refused phrases. The set counts a state
    // once per kind. "its walk fails:" matches only the lone-opening text, since the other text
    // reads "fails with no report:".
    std::set<std::string> shown;
    for (const auto& [text, kind] : kinds)
        if (problems.find(text) != std::string::npos && shown.insert(kind).second) {
            // The first state showing a kind keeps its full text for firstFailures.
            if (++kinds_[kind] == 1) firstOfKind_.emplace_back(kind, full);
        }
}

// The sum of the states added across all families.
int StateTally::states() const {
    int n = 0;
    for (const auto& [name, f] : families_)
        n += f.states;
    return n;
}

// The sum of the states with problems across all families.
int StateTally::failed() const {
    int n = 0;
    for (const auto& [name, f] : families_)
        n += f.failed;
    return n;
}

// Families and then kinds, each in the maps' alphabetical order.
std::string StateTally::summary() const {
    std::string out;
    for (const auto& [name, f] : families_)
        out += "  " + name + ": " + std::to_string(f.failed) + " of " + std::to_string(f.states) +
               " states fail\n";
    for (const auto& [kind, n] : kinds_)
        out += "    " + kind + ": " + std::to_string(n) + " states\n";
    return out;
}

// A state's text is printed once, even when it is both among its family's first failures and the
// first of a kind. A kind whose first state was already printed gets no heading.
std::string StateTally::firstFailures() const {
    std::string out;
    std::set<std::string> told;
    for (const auto& [name, f] : families_)
        for (const std::string& first : f.first)
            if (told.insert(first).second) out += first;
    for (const auto& [kind, first] : firstOfKind_)
        if (told.insert(first).second) out += "(the first state where " + kind + ")\n" + first;
    return out;
}

} // namespace vorlap::test
