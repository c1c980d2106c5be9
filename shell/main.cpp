/*
 * Wires the subsystems above the shell into it before the shell runs. Scoring, editor services and
 * form entries are installed, and the shell's entry table gets the disk, restore, form and help
 * routines. The interchange subsystem gets its services, several of which call back into the
 * shell. The help table is owned by a file-level pointer, and OHELP points into it from abreAjuda
 * until fechaAjuda.
 */
#include "data/helpdbf.h"
#include "data/servicoseditores.h"
#include "editors/trocapfom.h"
#include "data/termos.h"
#include "exchange/gravacao.h"
#include "exchange/leitura.h"
#include "exchange/restauracao.h"
#include "exchange/servicos.h"
#include "reports/form1.h"
#include "scoring/entradasform.h"
#include "scoring/instalacao.h"
#include "shell/aplicativo.h"
#include "shell/atualizacoes.h"
#include "shell/entradas.h"
#include "shell/menus.h"

#include <cmath>
#include <memory>

namespace {

// The help table of the running program, from start-up to shut-down.
std::unique_ptr<vorlap::HELPDBF> ajuda;

// The routines of the subsystems above the shell, installed into its entry table and the
// services those subsystems ask of the shell.
void instalaSubsistemas() {
    using namespace vorlap;
    installScoring();
    installEditorServices({[](const std::string& text, int& sign) {
        return LTROCAPFOMPADROES(text, sign);
    }});
    installFormEntries({[](const std::optional<std::string>& items, std::optional<int> examiner) {
                            FORM1(items, examiner);
                        },
                        {}});

    Entradas& e = entradas();
    e.GRAVADISCO = [](int purpose, int role) { GRAVADISCO(purpose, role); };
    e.LEDISCO = [](int code, int role, int examiner) { LEDISCO(code, role, examiner); };
    e.recuperaRestauracoes = [] { RECUPERARESTAURACOES(); };
    // Only code 2700 prints a form, with no items or examiner given; any other code reports the
    // function as unavailable.
    e.FORMULARIO = [](int code) {
        if (code == 2700)
            FORM1(std::nullopt, std::nullopt);
        else
            funcaoIndisponivel(code);
    };

    // OHELP is a raw pointer into the table that ajuda owns; the answer is the reindex result.
    e.abreAjuda = [] {
        ajuda = std::make_unique<HELPDBF>();
        ajuda->Cria();
        OHELP = ajuda.get();
        return ajuda->lReindexa();
    };
    e.fechaAjuda = [] {
        // OHELP is cleared before the table ends, so no routine reaches it during the close; the
        // three routines below do nothing while no table is open.
        OHELP = nullptr;
        if (ajuda) ajuda->Fim();
        ajuda.reset();
    };
    e.DicaDoDia = [] { if (OHELP) OHELP->DicaDoDia(); };
    e.SobreLogo = [](int logo) { if (OHELP) OHELP->SobreLogo(logo); };
    e.VORAJUDA = [] { if (OHELP) OHELP->Ativa(); };

    ServicosIntercambio s;
    s.atividadeLiberada = [](int activity) { return LATVLIBERADA(activity); };
    s.traduzToken = [](const std::string& word) { return CTRADUZTOKEN(word); };
    s.novoLogAtz = [](const std::string& folder) { NOVOLOGATZ(folder); };
    // The version becomes hundredths, rounded: 2.5 gives 250, and 2.29, held as 2.2899..., gives
    // 229 where truncation would give 228.
    s.podeLerDados = [](double version, int type) {
        return LPODELERDADOS(static_cast<int>(std::lround(version * 100)), type);
    };
    // With no closing routine installed, closing counts as done.
    s.fechaDir = [](bool logOut) { return !entradas().LFECHADIR || entradas().LFECHADIR(logOut); };
    s.avisoNaoDisponivel = [] { funcaoIndisponivel(0); };
    instalaServicosIntercambio(std::move(s));
}

} // namespace

int main(int argc, char** argv) {
    // The application object first: it takes its own options out of the arguments.
    vorlap::AplicativoVorlane app(argc, argv);
    // Installed before MAIN, so the entry table and the services are filled when the shell starts
    // using them.
    instalaSubsistemas();
    return vorlap::MAIN(argc, argv);
}
