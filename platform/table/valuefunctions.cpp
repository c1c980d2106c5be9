/*
 * Tells whether a work area shows no record by going to its top, then returns it to the record it
 * stood on.
 */
#include "platform/table/valuefunctions.h"

#include "platform/table/workarea.h"

namespace vorlap {

bool LAREAVAZIA(std::string_view alias) {
    table::WorkArea* a = alias.empty() ? table::currentArea() : table::area(alias);
    if (!a) return true;
    const long record = a->recNo();
    const bool wasEof = a->eof();
    a->goTop();
    const bool empty = a->eof();
    // Record 0 never loads, so goTo(0) puts an area that was at end of file back on its phantom
    // record.
    if (wasEof)
        a->goTo(0);
    else
        a->goTo(record);
    return empty;
}

} // namespace vorlap
