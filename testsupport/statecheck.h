#pragma once
// Checks of a table and its orders as the next opening finds them after a power cut
// (testsupport/crashstates.h): the records whole, as before or as after the action the cut
// broke off, and every order either in agreement with the table or refused with a report.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vorlap::table {
class WorkArea;
}

namespace vorlap::test {

// A record as the program reads it: its deletion flag, then each field's stored text or, for a
// memo field, its text (or why it cannot be read).
std::string recordImage(table::WorkArea& a, long record);
// Every record the table counts, from the first.
std::vector<std::string> tableImage(table::WorkArea& a);

// The records of the table open in the area after a cut, when the actions whose records
// `before` holds were finished and the next one, whose records `after` holds, may have been
// made in part. Empty when the table counts at least as many records as `before` and at most as
// many as `after`, each of them has the deletion flag ' ' or '*' and no NUL byte in the file,
// and each reads whole as in `before` or in `after` (a record `before` has not, as in `after`),
// or as one of the commits of the action left it (`between`: the table after each of them; a
// kill between two commits leaves that as well). Otherwise the first differences.
std::string recordsProblems(table::WorkArea& a, const std::vector<std::string>& before,
                            const std::vector<std::string>& after,
                            const std::vector<std::vector<std::string>>& between = {});

// The records of the table in the order of the index file at `path` (its key computed on each
// record, then the record number) for which its condition holds, deleted ones too when asked.
// Empty, with `error` set, when the index cannot be read.
std::vector<long> expectedOrder(table::WorkArea& a, const std::string& path, bool withDeleted,
                                std::string& error);

// The orders of the table open in the area after a cut, `declared` being the table's index
// files. Each one open in the area must agree with the table (indexDisagreement) and its walk
// through the area give the records of expectedOrder; one not open, or whose walk fails, must
// have been reported (one of `reports` names its file), unless `alone`: then every one must be
// open and agree. Empty when so; otherwise what differs, order by order. `expected`, when given,
// gets the records of expectedOrder (without deleted ones) per declared order, none for an order
// not open.
std::string ordersProblems(table::WorkArea& a, const std::vector<std::string>& declared,
                           const std::vector<std::string>& reports, bool alone,
                           std::vector<std::vector<long>>* expected = nullptr);

// The outcome of many states: per family, the states checked and failed; per kind of problem
// (the table refused, a record not whole or missing, an order that disagrees silently, one that
// disagrees or is refused after a lone opening, one refused with no report, the xBase reader's
// disagreement), the states that showed it; and in full the first failures of each family and
// the first state of each kind.
class StateTally {
public:
    // One state: its family, its description and its problems (empty when none).
    void add(const std::string& family, const std::string& description,
             const std::string& problems);
    int states() const;
    int failed() const;
    std::string summary() const;
    std::string firstFailures() const;

private:
    struct Family {
        int states = 0;
        int failed = 0;
        std::vector<std::string> first;
    };
    std::map<std::string, Family> families_;
    std::map<std::string, int> kinds_;
    std::vector<std::pair<std::string, std::string>> firstOfKind_;
};

} // namespace vorlap::test
