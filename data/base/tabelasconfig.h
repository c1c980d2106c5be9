#pragma once
// The settings tables of the data layer as the toolkit's dialog functions reach them: "Config"
// (OCONFIG) and the open evaluation's "PosJan" (OBASESIS->oPosJan). Start-up installs them once;
// each call finds the tables open at that moment.
//
// A value whose text does not fit a table's value column is not stored through this way: a
// window geometry cut short would only read back as no geometry, so the window is placed
// afresh instead, and what was stored before stays.

namespace vorlap {

void INSTALATABELASCONFIG();

} // namespace vorlap
