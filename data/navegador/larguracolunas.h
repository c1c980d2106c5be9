#pragma once
// The users' column widths of the table browsers, in the evaluation's table "PosBrw".

#include <string>
#include <vector>

namespace vorlap {

// Reads the saved widths of the browser's columns (entries "NAME=w", w in heights of "X");
// widths keep their value where nothing valid is saved. True when "PosBrw" was read.
bool LEINFOBRW(const std::string& id, std::vector<int>& widths,
               const std::vector<std::string>& names, int charHeight);
// Saves the widths under the identifier (only with an evaluation open, a non-empty identifier,
// "PosBrw" present and the setting "SalvaColTabelas" true). Always true.
bool LSALVAINFOBRW(const std::string& id, const std::vector<int>& widths,
                   const std::vector<std::string>& columnIds, int charHeight);

} // namespace vorlap
