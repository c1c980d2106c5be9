#pragma once
// What the command line decides at start-up: the two command-line words, the developer mode
// with its candidate-identifier swap and execution log, whether the program file runs as the
// program or as its own installer, and the edition.

#include <functional>
#include <string>

namespace vorlap {

// A command-line word as the program reads it: UTF-8 turned into Windows-1252, upper-cased and
// trimmed; an absent word is empty.
std::string palavraDeComando(const char* argument);

struct Partida {
    bool instalador = false; // the program file runs as its installer
    int edicao = 0;          // the edition in force (NTIPOAPP)
};

// Decides, from the two words and the program's stamp, the developer mode (LDEBUG, CIDCANDORIG,
// CIDCANDDEST, the execution log), the installer mode and the edition, and sets them. The
// swap "#TROCAID=" is announced; an unstamped program in developer mode asks how it should
// behave when Ctrl is held (LEXIBESEGREDOS).
Partida decidePartida(const std::string& firstWord, const std::string& secondWord);

} // namespace vorlap
