#pragma once
// The developer table tool ("Zapro!" > "Gerador de tabela DBF a partir de arquivo texto"): a
// dialog where a table script is named and run (see shell/tabelatexto.h), its answer shown line
// by line.

#include <string>

namespace vorlap {

class CAIXADIALOGOVORLANE;
class CAIXAEDICAOMEMO;
class CONTROLE;

// Opens a new tool dialog (not modal; every call opens another) and answers it.
CAIXADIALOGOVORLANE* DBFUTIL();

// "Submeter": empties the answer, checks the path and runs the script, with the group (field
// and button) disabled while it runs.
void DBFSUBMETE(CONTROLE* group, CAIXAEDICAOMEMO* answer, const std::string& scriptPath);

// Appends the line and CR LF to the answer box.
void DBFRESP(CAIXAEDICAOMEMO* answer, const std::string& line);

} // namespace vorlap
