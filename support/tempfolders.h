#pragma once
// The numbered temporary folders "Temp-001" to "Temp-999" in the program folder. One operation
// takes a folder with CNOVODIRTEMP and removes it with MATADIRTEMP when done; start-up removes
// the folders that an earlier run left behind.
//
// Several copies of the program may share one program folder: a folder is created exclusively
// and claimed by the copy that took it for as long as it uses it, so two copies never take the
// same folder and the start-up sweep of one never removes a folder that another still uses.

#include <string>
#include <string_view>

namespace vorlap {

// The path of a new, empty temporary folder, or "" after an error message.
std::string CNOVODIRTEMP();

// Erases the files of the temporary folder and removes it, warning when it stays. A folder
// that does not exist, or that another program copy still uses, is left alone.
void MATADIRTEMP(std::string_view folder);

// Removes every temporary folder of the program folder that no running copy uses.
void MATADIRTEMP();

} // namespace vorlap
