#pragma once
// The whole program: the one place that knows every subsystem. Each subsystem depends only on
// those below it (cmake/camadas.cmake); where a lower one must call a higher one (the shell's
// menus open the editors, the exchange and the forms; the editors' and the score grid's buttons
// open the printed forms) the lower one declares an entry table or a hook, and this routine
// installs the higher ones' functions in it before start-up. The program's entry point
// (main.cpp) and the tests of the whole program (programa/tests) call it, then run the same
// entry table.

namespace vorlap {

// The routines of the subsystems above the shell, installed into its entry table, and the
// services those subsystems ask of the shell: what the program does at start-up before MAIN,
// and what a test of the whole program does to run the same entry table.
void instalaSubsistemas();

} // namespace vorlap
