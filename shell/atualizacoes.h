#pragma once
// The update log "Atualizacoes.def": one record per line, newest first, each the source text
// of a four-element list {version,kind,{activity codes},{evaluation types}} ended by CR LF.
// The log in the program folder tells this program which of its activities a newer version
// blocks (kinds 2 and 4), improves (kind 3), and which newer data it can no longer read
// (kind 1). A log received with another examiner's data replaces the local one when newer.
//
// Versions are handled in hundredths (26.00 is 2600) and written with two decimals.

#include "support/nativefiles.h"

#include <string>
#include <vector>

namespace vorlap {

// The program's version in hundredths (NVERSAOSIS, recorded by start-up, times 100).
int versaoPrograma();
// The newest version known: the larger of the program's and the local log's (0 before
// INICLOGATZ).
int versaoMaisRecente();
// A version in hundredths written with two decimals: 2600 -> "26.00".
std::string cVersao(int hundredths);

// The log of a folder, of the program folder when none is given.
std::string CARQLOGATZ(const std::string& folder = {});
// Writes the log anew with the single record of this program's version. The record goes to a
// passing file that takes the log's name only once whole, so an old log is never left empty
// or half written. False when it could not be written (the old log stays).
bool GERALOGATZ(const std::string& path);
// Appends one record line; true when all of it was written.
bool LGRAVALOGATZ(FileHandle file, int version, int kind, const std::vector<int>& codes,
                  const std::vector<int>& types);
// Reads the next line; true with its four values when it holds a record (version, kind, a
// list of codes and a list of types, all numbers). The text is parsed, never evaluated.
bool LLELOGATZ(FileHandle file, int& version, int& kind, std::vector<int>& codes,
               std::vector<int>& types);
// Start-up: a local log that is missing, unreadable or older than the program is written anew;
// a newer one is kept. Sets the newest known version.
void INICLOGATZ();
// Version of the first record of a folder's log (the program folder's when none is given); 0
// when the file cannot be opened or its first line is not a record.
int NVERSAOLOGATZ(const std::string& folder = {});
// Takes over the log of a folder of received data when it is newer than every version known,
// and tells the user so.
void NOVOLOGATZ(const std::string& folder);
// Whether data that a program of the given version wrote for the evaluation type can be read.
bool LPODELERDADOS(int dataVersion, int evaluationType);
// The update gate: true, after a warning, when the log blocks the activity (-2: the general
// notice). Start-up installs it as portaAtualizacao.
bool portaDoLog(int code);

} // namespace vorlap
