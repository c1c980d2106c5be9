#pragma once
// A check for any test of tables and their indexes: walks an index file and compares it with
// the table open in a work area.

#include <string>
#include <vector>

namespace vorlap::table {
class WorkArea;
}

namespace vorlap::test {

// Empty when the index at `indexPath` agrees with the table open in `area`: every record of
// the table for which the index's condition holds (deleted ones too: the engine keeps their
// entries) is in it exactly once, the entries come in the index's order, and each stands under
// the key that the index's expression gives on its record. Otherwise the differences (the
// first few of each kind). Read through a copy of the index file of its own, after a change
// that a killed user left half made has been read as finished; the area's order and record are
// restored. Changes that an exclusive area holds back are to be committed first. The records
// `inFlight` (whose change was under way when a copy was killed) may be missing or under their
// former key, but not twice.
std::string indexDisagreement(table::WorkArea& area, const std::string& indexPath,
                              const std::vector<long>& inFlight = {});
// The same for every index open in the area, one after the other.
std::string indexesDisagreement(table::WorkArea& area);

} // namespace vorlap::test
