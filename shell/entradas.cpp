/*
 * Holds the program's one entry table, built on first use.
 */
#include "shell/entradas.h"

namespace vorlap {

Entradas& entradas() {
    static Entradas table;
    return table;
}

} // namespace vorlap
