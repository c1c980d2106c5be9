#pragma once
// The entry table: one named routine for each action that the main menu, the toolbars and
// start-up reach in the later parts of the shell and in the higher subsystems (exchange,
// editors, scoring, reports, help). The entry point installs each one that exists; an entry
// that nobody installed is still offered, and when it is called it asks the update gate with
// its activity code and then says that the function is not available in this version, so no
// menu item or button is ever silently dead.
//
// Call entries through `aciona` (or `funcaoIndisponivel` for a result-bearing entry that is
// empty), never directly.

#include "toolkit/mensagens.h" // funcaoIndisponivel

#include <functional>
#include <string>

namespace vorlap {

class JANELA;

struct Entradas {
    // --- evaluations (opening dialog, closing, deleting, integrity) ---
    std::function<void(bool novaAvaliacao)> SELDIR; // 600 new, 610 existing
    // Closes the open evaluation, with the log-out dialog when asked; false when a work window
    // refused or the dialog was cancelled. Empty: nothing can be open, so closing succeeds.
    std::function<bool(bool comLogout)> LFECHADIR;             // 620
    std::function<void()> EXCLUIDIR;                           // 630
    std::function<void(bool comMensagens)> INTEGRIDADE;        // 640
    std::function<void(bool atualizacao)> LATZOFFLINE;         // 1200
    std::function<void(const std::string& folder)> FORCAREORG; // after installing

    // --- exchange and backup ---
    // Writes a data file: purpose 0 asks the purpose (toolbar), 700 a plain backup (menu).
    std::function<void(int purpose, int role)> GRAVADISCO; // 700, 710-950
    // Reads a data file: 1000 a restore, 1010-1091 a receipt; the action after reading runs
    // only when a complete receipt (1090) succeeded.
    std::function<void(int code, int role, int examiner, std::function<void()> afterReading)>
        LEDISCO; // 1000-1091
    // Finishes or undoes restores that a killed program left half done; start-up calls it
    // once before any evaluation can open.
    std::function<void()> recuperaRestauracoes;
    std::function<void()> REXTEXTO; // 1500
    std::function<void()> RATEXTO;  // 1510

    // --- settings, About, help, installer ---
    std::function<void()> SOBRE;          // 200
    std::function<void()> AMBIENTETRAB;   // 500
    std::function<void()> VORAJUDA;       // 1700: the help system
    std::function<void()> AJUDACRITERIOS; // 1800: the help window of the criteria set
    // The help and tips table: opened (index rebuilt) by start-up, the tip of the day, the
    // help topic of a logo, and closing at shut-down.
    std::function<bool()> abreAjuda;
    std::function<void()> DicaDoDia;
    std::function<void(int logo)> SobreLogo;
    std::function<void()> fechaAjuda;
    // The installer: its file, the resource folder name and what runs on the target folder
    // after copying.
    std::function<void(const std::string& installer, const std::string& resourceFolder,
                       std::function<void(const std::string& target)> afterCopy)>
        INSTALA;

    // --- printing ---
    std::function<bool(JANELA* owner)> LCONFIGIMP; // 400
    std::function<void()> MENUIMPRESSAO;           // 300: the print pop-up
    // The option dialog of a form or the chart, by its print code (2700-3130).
    std::function<void(int code)> FORMULARIO;
    // Whether no print is drawing its pages; false after telling the examiner to wait. The
    // closing of an evaluation asks it first. Empty: nothing prints.
    std::function<bool()> podeFecharAvaliacao;
    // Closes the forms' options dialogs, which print from the open evaluation without being work
    // windows, the last opened first; false when one refused. The closing of an evaluation asks
    // it once its work windows have closed. Empty: none is ever open.
    std::function<bool()> fechaDialogosImpressao;

    // --- editors and score windows (the code tells which variant) ---
    std::function<void(int code)> EDICAOCOMREX; // 1900, 1910, 1920
    std::function<void(int code)> EDICAOCOMDEP; // 2000, 2010, 2020
    std::function<void(int code)> EDICAOCOMRA;  // 2100, 2110, 2120
    std::function<void(int code)> CONCRIT;      // 2500, 2510
    std::function<void(int code)> INTROGER;     // 2540, 2560: the general introduction
    std::function<void(int code)> CONGER;       // 2520, 2530
    std::function<void(int code)> QDPONT;       // 2200-2250
    std::function<void(int code)> REGPVSOVS;    // 2410, 2420
    std::function<void(int code)> REGAVALCICLO; // 2610-2640
    std::function<void()> CADLOC;               // 2300
    std::function<void()> CADCONT;              // 2310
    std::function<void()> DESIG;                // 1110
    std::function<void()> CADEX;                // 1100
    std::function<void()> TOTAIS;               // 1300
    std::function<void()> LORTOGRAFIA;          // 1400

    // --- developer menu ---
    std::function<void()> GERADORTABELA; // the developer table tool
    std::function<void()> CIPUTIL;       // the archive tool
};

// The program's entry table.
Entradas& entradas();

// Runs the entry when it is installed, else `funcaoIndisponivel`(code).
template <class R, class... P, class... A>
void aciona(int code, const std::function<R(P...)>& entry, A&&... args) {
    if (entry)
        entry(std::forward<A>(args)...);
    else
        funcaoIndisponivel(code);
}

} // namespace vorlap
