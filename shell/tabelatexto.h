#pragma once
// The table script runner of the developer table tool: builds a new table (and its memo file)
// from a text script that declares the fields and lists the records. The tool's dialog and the
// build's resource packer both run scripts through it; it needs no window.
//
// A script is Windows-1252 text, lines ending in CR (LF after it skipped):
//
//   * a comment line              (outside memo blocks, comment and empty lines are skipped)
//   #DBF EXEMPLO                   the table, in the script's folder (".DBF" added)
//   CODIGO C 3                     fields: name, type (N L D C M XC XM), width, decimals
//   VALOR N 5 1
//   NOTA XM 10
//   #FIMDBF
//   #REG                           a new record
//   CODIGO 001                     a field and its value (the rest of the line)
//   NOTA #MEMO                     a memo value: the lines up to #FIMMEMO, joined with CR LF
//   first line
//   #FIMMEMO
//   #FIMSCRIPT                     optional end
//
// XC and XM fields are stored enciphered with the text cipher (XC right-aligned to its width).

#include "support/nativefiles.h"
#include "support/value.h"

#include <functional>
#include <string>

namespace vorlap {

// Receives each line of the runner's answer.
using DbfAnswer = std::function<void(const std::string& line)>;

// Runs the script; every step and the outcome are answered line by line. True when the script
// ended normally (at its end or at #FIMSCRIPT).
bool CRIADBF(const DbfAnswer& answer, const std::string& scriptPath);

// Assigns one value, by the script type, to the field of the current record of the selected
// work area. False when the field does not take it.
bool PREENCHECAMPO(const std::string& field, const std::string& type, const std::string& text);

// The next line that is neither empty (blanks only) nor starts with "*"; NIL at the end.
Value CPROXLINUTIL(FileHandle file);

// The first word of the text after its leading blanks; the text keeps the rest, without its
// leading blanks.
std::string CPROXPAL(std::string& text);

} // namespace vorlap
