#pragma once
// The reference tables of the resource folder (criteria, help, questionnaires) as their table
// objects take them: each file extracted from the program's archive when missing and read whole
// once, so that a file that cannot be read is never taken for a good one.

#include <string>

namespace vorlap {

// Makes sure the resource file (a name in the resource folder) can be read whole: one that
// cannot, for whatever cause (a folder in its place, no permission, an input/output error, a
// file cut short), is taken out and extracted again, at most three attempts; when the third
// fails too, the fatal-error handler reports it ("Falha de processamento de arquivo " + its
// extension, the file's path, three tries) and ends the program. False when the file is not
// there at all: the archive could not give it, which the extraction has already told.
bool LRECURSOLEGIVEL(const std::string& name);

} // namespace vorlap
