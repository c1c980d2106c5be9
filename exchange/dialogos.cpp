/*
 * Builds the modal dialogs for choosing a write purpose, reading the pre-write findings, showing a
 * dispatch protocol number and choosing how a backup is restored. Each function first checks for a
 * widget application and, when there is none, returns its neutral value at once (0, false,
 * nothing, or a default choice). Every dialog follows the same order: create the dialog and its
 * controls bound to local Values, place them with InfoPos, open it with Abre(true), then read the
 * result. Button callbacks write into a shared_ptr result and close the dialog through a QPointer,
 * which turns null once the window is gone, so a late callback does not touch a destroyed window.
 */
#include "exchange/dialogos.h"

#include "data/base/parmsistema.h"
#include "exchange/servicos.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/metrics.h"
#include "toolkit/radio.h"

#include <QApplication>
#include <QPointer>
#include <memory>

namespace vorlap {

namespace {

// Joins paragraphs of dialog text; two in a row leave a blank line between them.
const char CR = '\r';

// True only when the application instance is a QApplication; a plain QCoreApplication, or no
// instance at all, gives false, and every dialog here then returns without showing anything.
bool temInterface() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

// Reads the stamp as four year digits, then month, day, hour, minute and second, each two digits;
// e.g. "12345678901234" gives "78/56/1234 - 90:12:34". Anything shorter than 14 characters, ""
// included, comes back unchanged, and characters past the fourteenth are ignored.
std::string textoCarimbo(const std::string& s) {
    if (s.size() < 14) return s;
    return s.substr(6, 2) + "/" + s.substr(4, 2) + "/" + s.substr(0, 4) + " - " + s.substr(8, 2) +
           ":" + s.substr(10, 2) + ":" + s.substr(12, 2);
}

// Returns 0 for an empty list or when there is no GUI. Only the OK callback sets the result, so
// cancelling or closing the window leaves 0.
int DLGTIPOGRAVACAO(const std::vector<FinalidadeGravacao>& purposes) {
    if (purposes.empty() || !temInterface()) return 0;
    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        "TipoGravacao", "Gravação de arquivo para intercâmbio de dados ou de cópia de segurança"_w,
        true, false, oJanelaAtivaContexto(), {}, state);
    QPointer<JANELA> d = dlg;
    MOLDURA* frame = SWMOLDURA(3, true, dlg);
    // Half the screen width is the wrap width of the explanatory text.
    int width = screenMetrics().screenWidth() / 2;
    const std::vector<ROTULO*> labels = AOSAYTXTDLG(
        "Indique abaixo qual a finalidade da gravação de dados para que o Vorlane possa efetuar "
        "as verificações preliminares pertinentes e/ou tomar outras providências."_w +
            CR + CR +
            "Note que, independentemente da finalidade indicada, o arquivo que será gerado "
            "conterá todos os dados de sua avaliação e servirá como cópia de segurança e também "
            "como arquivo para intercâmbio de dados entre "_w +
            traduzToken("Examinadores") + ".",
        width, frame);
    CAIXAGRUPO* group = SWGRUPO("Tipo de Gravação"_w, true, dlg);
    std::vector<std::string> texts;
    Array values(purposes.size());
    for (std::size_t i = 0; i < purposes.size(); ++i) {
        texts.push_back(purposes[i].rotulo);
        values[i] = Value(static_cast<double>(purposes[i].codigo));
    }
    // Starts on the first purpose. The OK callback captures `choice` by reference, so it must run
    // while this function is still inside Abre.
    Value choice = purposes.front().codigo;
    RADIOMENU* radio = SWRADIO(texts, values, vinculo(choice), {}, TAM_AUTO, true, group,
                               "Indique o tipo de gravação desejada"_w);
    // Shared so the callback's copy and this function read and write the same value.
    auto result = std::make_shared<int>(0);
    BOTAO *ok = nullptr, *cancel = nullptr;
    SWBOTOKCAN(ok, cancel, dlg, [d, result, &choice] {
        *result = static_cast<int>(choice.number());
        if (d) d->Fim();
    });
    frame->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    labels.front()->InfoPos(POS_ESQUERDA, frame, 0, POS_TOPO, frame, 0);
    group->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, frame, 8);
    radio->InfoPos(POS_ESQUERDA, group, 0, POS_TOPO, group, 0);
    cancel->InfoPos(POS_DIREITA, dlg, 0, POS_ABAIXO, group, 8);
    dlg->Abre(true);
    return *result;
}

// The findings are shown in a memo. Only "Gravar dados assim mesmo" sets the result to true; the
// close button leaves it false, and so does the lack of a GUI.
bool DLGTESTEPREGRAVACAO(const std::string& findings) {
    if (!temInterface()) return false;
    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO("TestePreGravacao", "Verificação pré-gravação de dados"_w,
                                         true, true, oJanelaAtivaContexto(), {}, state);
    QPointer<JANELA> d = dlg;
    ROTULO* label =
        SWROTULO("Antes de gravar os dados de sua avaliação, leia as seguintes observações:"_w,
                 POS_ESQUERDA, TAM_AUTO, TAM_AUTO, dlg);
    // The memo works on this local copy, so edits made in the box never reach the caller.
    Value text = Value::memo(findings);
    CAIXAEDICAOMEMO* memo =
        SWMEMO(vinculo(text), POS_ESQUERDA, 520, 220, true, dlg,
               "Leia o resultado dos testes antes de gravar os dados de sua avaliação"_w);
    auto result = std::make_shared<bool>(false);
    BOTAO* write = SWBOTAO(
        "Gravar dados assim mesmo",
        [d, result] {
            *result = true;
            if (d) d->Fim();
        },
        TAM_AUTO, dlg);
    BOTAO* close = SWBOTSAI(dlg);
    label->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    memo->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, label, 4);
    close->InfoPos(POS_DIREITA, dlg, 0, POS_ABAIXO, memo, 8);
    // The write button sits 4 pixels before the close button, at the same top.
    write->InfoPos(POS_ANTES, close, 4, POS_TOPO, close, 0);
    dlg->Abre(true);
    return *result;
}

void DLGPROTOCOLOREX(const std::string& number) {
    if (!temInterface()) return;
    // Without loaded system parameters, a default-constructed set supplies the initials and names
    // used in the title and text.
    const PARMSISTEMA neutros;
    const PARMSISTEMA& p = OPARMSIS ? *OPARMSIS : neutros;
    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO("ProtocoloREX", "Protocolo de remessa " + p.cIniREX, true,
                                         false, oJanelaAtivaContexto(), {}, state);
    MOLDURA* frame = SWMOLDURA(3, true, dlg);
    int width = screenMetrics().screenWidth() / 3;
    const std::vector<ROTULO*> labels = AOSAYTXTDLG(
        "Quando entregar o arquivo com sua análise crítica individual para o "_w + p.cNomeEXSR +
            " de sua equipe, informe este número de protocolo para "_w + p.cNomeCoord + ":",
        width, frame);
    // The number is shown in an edit box so it can be copied. The box edits a local copy, and
    // nothing flows back to the caller.
    Value value = number;
    CAIXAEDICAO* field = SWTEXTO(vinculo(value), 0, 160, true, false, dlg,
                                 "Copie ou imprima este número de protocolo"_w);
    BOTAO* close = SWBOTSAI(dlg);
    dlg->oBotEnter = close; // read, the box is done with
    frame->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    labels.front()->InfoPos(POS_ESQUERDA, frame, 0, POS_TOPO, frame, 0);
    field->InfoPos(POS_CENTRO, dlg, 0, POS_ABAIXO, frame, 8);
    close->InfoPos(POS_DIREITA, dlg, 0, POS_ABAIXO, field, 8);
    dlg->Abre(true);
}

// Result conventions: forma -1 means "Selecionar outra", and OK gives forma 1 to 4. `outra` is the
// zero-based index into options.outras, which is -1 when there is no other evaluation because the
// list value is then 0. Cancelling leaves the default-constructed choice.
EscolhaRestauracao dialogoRestauracaoJanela(const ValoresArquivo& b, const OpcoesRestauracao& o) {
    EscolhaRestauracao none;
    if (!temInterface()) return none;
    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO("Restauracao", "Restauração de cópia de segurança"_w, true,
                                         false, oJanelaAtivaContexto(), {}, state);
    QPointer<JANELA> d = dlg;
    auto result = std::make_shared<EscolhaRestauracao>();

    CAIXAGRUPO* given = SWGRUPO("Cópia de segurança fornecida"_w, true, dlg);
    ROTULO* l1 = SWROTULO("Candidata:", POS_DIREITA, TAM_AUTO, TAM_AUTO, given);
    ROTULO* l2 = SWROTULO("Início da avaliação:"_w, POS_DIREITA, TAM_AUTO, TAM_AUTO, given);
    ROTULO* l3 =
        SWROTULO("Gravação da cópia de segurança:"_w, POS_DIREITA, TAM_AUTO, TAM_AUTO, given);
    l1->nMesmaLarg({l2, l3}, TAM_AUTO);
    ROTULO* v1 = SWROTULO(b.idCand + " - " + b.nomeCand, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, given);
    ROTULO* v2 = SWROTULO(textoCarimbo(b.dhCria), POS_ESQUERDA, TAM_AUTO, TAM_AUTO, given);
    ROTULO* v3 = SWROTULO(textoCarimbo(b.dhAcesso), POS_ESQUERDA, TAM_AUTO, TAM_AUTO, given);
    BOTAO* other = SWBOTAO(
        "Selecionar outra",
        [d, result] {
            result->forma = -1;
            if (d) d->Fim();
        },
        TAM_AUTO, given, "Clique para selecionar outra cópia de segurança"_w);

    CAIXAGRUPO* how =
        SWGRUPO("Como a cópia de segurança deve ser restaurada neste computador?"_w, true, dlg);
    // Whether there is another evaluation comes from `outras`, while the list entries come from
    // `rotulos`.
    const bool hasOthers = !o.outras.empty();
    Value way = o.formaInicial;
    Value selected = 1;
    std::vector<std::string> labels = o.rotulos;
    // With no other evaluation, a single placeholder entry is shown with value 0 and selection 0.
    // Otherwise the entries take the values 1 to n and the first one starts selected.
    if (labels.empty()) {
        labels.push_back("(Nenhuma outra avaliação disponível)"_w);
        selected = 0;
    }
    Array listValues(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i)
        listValues[i] = Value(o.rotulos.empty() ? 0.0 : static_cast<double>(i + 1));
    RADIOMENU* ways = SWRADIO(
        {"Recriando a avaliação original"_w,
         "Substituindo o conteúdo da avaliação original presente no computador (recomendado)"_w,
         "Criando uma outra avaliação para a mesma Candidata"_w,
         "Substituindo o conteúdo da seguinte avaliação:"_w},
        Array{1, 2, 3, 4}, vinculo(way), {}, TAM_AUTO, true, how,
        "Indique como os dados da cópia de segurança devem ser restaurados neste computador"_w);
    COMBOBOX* list = SWCOMBOBOX(
        labels, listValues, vinculo(selected), -30, {}, how,
        "Selecione a avaliação cujo conteúdo deve ser substituído pelo da cópia de segurança"_w);
    ROTULO* startLabel = SWROTULO("Início:"_w, POS_DIREITA, TAM_AUTO, TAM_AUTO, how);
    ROTULO* accessLabel = SWROTULO("Último acesso:"_w, POS_DIREITA, TAM_AUTO, TAM_AUTO, how);
    startLabel->nMesmaLarg({accessLabel}, TAM_AUTO);
    // Blank 24-character texts give these labels room for a formatted stamp, which is 21
    // characters, before refresh fills them in.
    ROTULO* startValue = SWROTULO(std::string(24, ' '), POS_ESQUERDA, TAM_AUTO, TAM_AUTO, how);
    ROTULO* accessValue = SWROTULO(std::string(24, ' '), POS_ESQUERDA, TAM_AUTO, TAM_AUTO, how);

    // Asks ATZDLGLEBKP which of the four ways may be used, given whether the original exists,
    // whether others exist, and the current way. It enables each way from s.forma[1..4] and moves
    // the selection when the current way is not s.selecionada. The list and its four labels are
    // enabled together. When the list is enabled, the dates of the chosen evaluation are shown:
    // selection 2 means index 1, so o.outras[1]. Otherwise the dates are blanked. Locals are
    // captured by reference, so this may run only while the function is inside Abre.
    auto refresh = [&, hasOthers] {
        const EstadoRestauracao s =
            ATZDLGLEBKP(o.temOriginal, hasOthers, static_cast<int>(way.number()));
        for (int i = 1; i <= 4; ++i)
            ways->HabilitaValores(Array{i}, s.forma[i]);
        if (static_cast<int>(way.number()) != s.selecionada) ways->uValor(s.selecionada);
        list->Habilita(s.lista);
        startLabel->Habilita(s.lista);
        accessLabel->Habilita(s.lista);
        startValue->Habilita(s.lista);
        accessValue->Habilita(s.lista);
        const int index = static_cast<int>(selected.number()) - 1;
        if (s.lista && index >= 0 && static_cast<std::size_t>(index) < o.outras.size()) {
            startValue->cTexto(textoCarimbo(o.outras[static_cast<std::size_t>(index)].dhCria));
            accessValue->cTexto(textoCarimbo(o.outras[static_cast<std::size_t>(index)].dhAcesso));
        } else {
            startValue->cTexto(std::string());
            accessValue->cTexto(std::string());
        }
    };
    // Both the radio and the list rerun refresh, so the enabling and the dates follow every
    // change.
    ways->bAcao(Block([&](const Array&) {
        refresh();
        return Value();
    }));
    list->bAcao(Block([&](const Array&) {
        refresh();
        return Value();
    }));

    BOTAO *ok = nullptr, *cancel = nullptr;
    // The OK callback reads the way and the list selection by reference; the list value is turned
    // into a zero-based index.
    SWBOTOKCAN(ok, cancel, dlg, [d, result, &way, &selected] {
        result->forma = static_cast<int>(way.number());
        result->outra = static_cast<int>(selected.number()) - 1;
        if (d) d->Fim();
    });

    given->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    l1->InfoPos(POS_ESQUERDA, given, 0, POS_TOPO, given, 0);
    l2->InfoPos(POS_ESQUERDA, given, 0, POS_ABAIXO, l1, 2);
    l3->InfoPos(POS_ESQUERDA, given, 0, POS_ABAIXO, l2, 2);
    v1->InfoPos(POS_DEPOIS, l1, 4, POS_TOPO, l1, 0);
    v2->InfoPos(POS_DEPOIS, l2, 4, POS_TOPO, l2, 0);
    v3->InfoPos(POS_DEPOIS, l3, 4, POS_TOPO, l3, 0);
    other->InfoPos(POS_DIREITA, given, 0, POS_ABAIXO, l3, 6);
    how->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, given, 8);
    ways->InfoPos(POS_ESQUERDA, how, 0, POS_TOPO, how, 0);
    list->InfoPos(POS_ESQUERDA, how, 16, POS_ABAIXO, ways, 4);
    startLabel->InfoPos(POS_ESQUERDA, how, 16, POS_ABAIXO, list, 4);
    startValue->InfoPos(POS_DEPOIS, startLabel, 4, POS_TOPO, startLabel, 0);
    accessLabel->InfoPos(POS_ESQUERDA, how, 16, POS_ABAIXO, startLabel, 2);
    accessValue->InfoPos(POS_DEPOIS, accessLabel, 4, POS_TOPO, accessLabel, 0);
    // The buttons below the groups.
    cancel->InfoPos(POS_DIREITA, dlg, 0, POS_ABAIXO, how, 8);
    // Runs once before opening, so the first view already matches the initial way and selection.
    refresh();
    dlg->Abre(true);
    return *result;
}

} // namespace vorlap
