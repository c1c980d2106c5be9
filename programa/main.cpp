#include "programa/subsistemas.h"
#include "shell/aplicativo.h"

int main(int argc, char** argv) {
    // The application object first: it takes its own options out of the arguments.
    vorlap::AplicativoVorlane app(argc, argv);
    vorlap::instalaSubsistemas();
    return vorlap::MAIN(argc, argv);
}
