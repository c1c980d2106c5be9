#pragma once
// What the forms of the team's free texts share (the introduction and consensus discussions,
// the conclusions): the senior examiner's suffix of the title, the records read whole, the
// "Continua..." right-aligned over the page, and their small option dialogs.
#include "support/value.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorlap {

class BOTAO;
class CAIXADIALOGOVORLANE;
class CAIXAEDICAO;
class CONTROLE;
class IMPRESSORAEMF;

namespace formularios {

// " (" + senior examiner noun in capitals + " Nº" + the evaluation's senior examiner number in
// five digits + ")".
std::string cSufixoExSr();

// "Continua..." right-aligned over the page's width at line 80.
void ContinuaDireita(IMPRESSORAEMF& canvas);

// One item's score row as the discussion forms print it, read whole.
struct DiscussaoItem {
    std::string cItem;
    std::string cDiscu1, cDiscu2; // deciphered
    std::string cDet1, cDet2;
    std::string cPerc1, cPerc2; // the stages' score texts
};
// The candidate's item rows in code order whose discussion of the stage (1 or 2) is not empty.
std::vector<DiscussaoItem> aDiscussoes(int candidate, int stage);

// The state of a free-text form's option dialog.
struct DialogoTexto {
    CAIXADIALOGOVORLANE* dlg = nullptr;
    BOTAO* imprimir = nullptr;
    CAIXAEDICAO* itens = nullptr;
    CONTROLE* extra = nullptr;
    bool imprimindo = false;
    std::shared_ptr<Value> vVisualiza, vItens, vExtra;
};
// The state of the form's dialog (dlg null while it is closed).
DialogoTexto& dialogoTexto(const std::string& code);
// Opens the form's dialog once ("Formulario" + code): what `top` builds (it answers the
// control the preview box goes under, or null), the preview box and the buttons. A second
// call brings the open one to the front. `print` is the action of "Imprimir".
void AbreDialogoTexto(const std::string& code, int activity,
                      const std::function<CONTROLE*(CAIXADIALOGOVORLANE*, DialogoTexto&)>& top,
                      std::function<void(DialogoTexto&)> print);
// Closes the form's dialog from inside its print action; the print goes on under the count of
// prints in progress the action holds.
void FechaDialogoTexto(const std::string& code);

} // namespace formularios
} // namespace vorlap
