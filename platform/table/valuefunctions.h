#pragma once
// Value functions that read work areas.

#include <string_view>

namespace vorlap {

// True when the work area (the selected one without an alias) shows no record; its record
// position and the selected area are left as they were. An unknown alias or an area with
// nothing open shows no record.
bool LAREAVAZIA(std::string_view alias = {});

} // namespace vorlap
