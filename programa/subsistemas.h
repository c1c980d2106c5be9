#pragma once

namespace vorlap {

// The routines of the subsystems above the shell, installed into its entry table, and the
// services those subsystems ask of the shell: what the program does at start-up before MAIN,
// and what a test of the whole program does to run the same entry table.
void instalaSubsistemas();

} // namespace vorlap
