// LGERATEXTO and LSELFONTE.

#include "toolkit/geratexto.h"

#include "support/devicecontext.h"
#include "support/files.h"
#include "support/nativeprocess.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/ui/filedialog.h"
#include "toolkit/controles.h"
#include "toolkit/despacho.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabconfig.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <memory>

namespace vorlap {

// The two parts are separated by a blank paragraph, written as two carriage returns.
std::string cMsgArquivoNaoCriado(const std::string& path) {
    return "Não foi possível criar o arquivo "_w + path + "." + "\r\r" +
           "Certifique-se de que há espaço livre suficiente no disco destino e de que o mesmo "
           "não está danificado ou protegido contra gravação."_w;
}

std::string cMsgTextoNaoAberto(const std::string& path) {
    return "O arquivo texto foi gravado em:"_w + "\r\r" + path + "\r\r" +
           "Porém nenhum programa deste computador conseguiu abri-lo. Abra o arquivo com um "
           "editor de textos."_w;
}

namespace {

// Watches the program that opens the finished file once a second, without holding the program
// up meanwhile: when it ends in failure (nothing on this desktop shows text files), the examiner
// is told where the file is.
void acompanhaAbertura(long process, const std::string& path) {
    if (!QCoreApplication::instance()) {
        // No event loop to watch it from: it is reaped when it ends.
        W32_CLOSEHANDLE(process);
        return;
    }
    // Parenting the timer to the application keeps it alive after LGERATEXTO returns; it removes
    // itself through deleteLater once the process has ended.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(1000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, process, path] {
        // Checked once a second; nothing happens while the process is still running.
        if (W32_PROCESSSTILLACTIVE(process)) return;
        timer->stop();
        timer->deleteLater();
        long code = 0;
        const bool ended = W32_WAITFORPROCESS(process, code);
        W32_CLOSEHANDLE(process);
        // The examiner is warned only when the wait succeeded and the exit code is non-zero. An
        // ended process with code 0 is taken as a success.
        if (ended && code != 0) executaBloco([path] { ALERTA(cMsgTextoNaoAberto(path)); });
    });
    timer->start();
}

} // namespace

bool LGERATEXTO(const std::string& settingKey, const BlocoGeraTexto& generator,
                const std::string& notice, const std::string& title, const std::string& waitText) {
    if (!notice.empty()) INFORMACAO(notice);
    TabelaConfig* config = settingsTables() ? settingsTables()->config() : nullptr;
    std::string remembered;
    Value v;
    // A remembered path is used only when it is stored as text; otherwise, or when it is empty,
    // the search starts in the program folder.
    if (config && config->lLeValor(settingKey, v) && v.isText()) remembered = v.text();
    if (remembered.empty()) remembered = programFolder();
    JANELA* main = JANELAAPLICATIVO::principal();
    // The file dialog is owned by the main window's native handle, or by none when there is no
    // main window.
    const std::uintptr_t owner =
        main && main->oC3 ? static_cast<std::uintptr_t>(main->oC3->winId()) : 0;
    std::vector<FileFilter> filters{{"Arquivos texto (*.txt)", "*.txt"}};
    const std::string path = CSELARQ(owner, title, remembered, filters, "txt", false, false);
    // An empty path means the examiner cancelled.
    if (path.empty()) return false;
    // The choice is remembered before the file is created, so a later failure still keeps the path
    // for next time.
    if (config) config->NovoValor(settingKey, Value(path));

    const FileHandle file = fileCreate(path);
    // A negative handle means the file could not be created.
    if (file < 0) {
        ALERTA(cMsgArquivoNaoCriado(path));
        return false;
    }
    // The wait window covers only the generation and is closed after the file is closed.
    JANELA* wait = SWJANAGUARDE(main, waitText, 7);
    // A missing generator counts as a failure.
    const bool ok = generator ? generator(file) : false;
    fileClose(file);
    if (wait) wait->Fim();
    if (!ok) {
        // An incomplete file is deleted, so no partial text is left behind.
        NMATAARQS(path);
        return false;
    }
    std::error_code error;
    // The message shows the absolute path; when it cannot be resolved, the path as chosen is used.
    const std::filesystem::path absolute = std::filesystem::absolute(toPath(path), error);
    const std::string whole = error ? path : fromPath(absolute);
    // The relative path is what gets opened. A zero process means nothing could open it, and the
    // examiner is warned at once.
    if (const long process = NABREDOC(path, "Notepad.exe"))
        acompanhaAbertura(process, whole);
    else
        ALERTA(cMsgTextoNaoAberto(whole));
    return true;
}

bool LSELFONTE(JANELA* owner, std::string& face, int& size, bool& bold, bool& italic) {
    // Working copies: the caller's values change only on "Ok".
    auto faceW = std::make_shared<Value>(face);
    auto sizeW = std::make_shared<Value>(size);
    auto boldW = std::make_shared<Value>(bold);
    auto italicW = std::make_shared<Value>(italic);
    // Makes a getter and setter over a shared value: an argument replaces the value, and the
    // current value is always returned.
    auto bind = [](std::shared_ptr<Value> var) -> Block {
        return [var](const Array& args) {
            if (!args.empty()) *var = args[0];
            return *var;
        };
    };
    std::vector<std::string> faces = ACFONTESWINDOWS();
    Array faceValues;
    for (const auto& f : faces)
        faceValues.push_back(Value(f));
    std::vector<std::string> sizes;
    Array sizeValues;
    // Sizes are offered from 10 to 20, with the shown text and the stored value kept in parallel.
    for (int n = 10; n <= 20; ++n) {
        sizes.push_back(std::to_string(n));
        sizeValues.push_back(Value(n));
    }

    int state = 1;
    CAIXADIALOGOVORLANE* dlg =
        SWDIALOGO("SelecaoFonte", "Seleção de fonte"_w, true, false, owner, {}, state);
    // Shared so that the OK block, which outlives this scope's locals by capture, can report the
    // choice.
    auto confirmed = std::make_shared<bool>(false);
    std::vector<CONTROLE*> inputs;
    CAIXAEDICAOMEMO* sample = nullptr;
    // inputs and sample are captured by reference because they are filled only after the controls
    // that receive this block exist; until then, the loop and the sample update do nothing.
    Block change = [&inputs, &sample, faceW, sizeW, boldW, italicW, dlg](const Array&) {
        // Each input first writes its shown value into its variable, then the sample is redrawn in
        // the resulting font.
        for (CONTROLE* c : inputs)
            c->AtzVariavel();
        if (sample)
            sample->AjustaFonte(dlg, faceW->text(), static_cast<int>(sizeW->number()),
                                boldW->logical(), italicW->logical());
        return Value();
    };
    ROTULO* lFonte = SWROTULO("Fonte", POS_DIREITA, TAM_AUTO, TAM_AUTO, dlg);
    COMBOBOX* cbFonte =
        SWCOMBOBOX(faces, faceValues, bind(faceW), -15, change, dlg, "Escolha uma fonte");
    ROTULO* lTam = SWROTULO("Tamanho", POS_DIREITA, TAM_AUTO, TAM_AUTO, dlg);
    COMBOBOX* cbTam = SWCOMBOBOX(sizes, sizeValues, bind(sizeW), -1.5, change, dlg,
                                 "Escolha um tamanho para a fonte");
    CHECKBOX* ckNeg = SWCHECKBOX("Negrito", bind(boldW), change, TAM_AUTO, dlg,
                                 "Assinale para adicionar efeito negrito");
    CHECKBOX* ckIta = SWCHECKBOX("Itálico"_w, bind(italicW), change, TAM_AUTO, dlg,
                                 "Assinale para adicionar efeito itálico"_w);
    inputs = {cbFonte, cbTam, ckNeg, ckIta};
    // The two labels are given one width, which also sets the sample's width together with 15
    // times the dialog's nAltX.
    const int labelWidth = lFonte->nMesmaLarg({lTam}, TAM_AUTO);
    auto sampleText = std::make_shared<Value>(
        std::string("Amostra da fonte escolhida\r\nABC...XYZ abc...xyz\r\n0123456789"));
    sample = SWMEMO(bind(sampleText), POS_CENTRO, labelWidth + 4 + 15 * dlg->nAltX(), -5, true, dlg,
                    "Amostra da fonte escolhida");
    lFonte->InfoPos(POS_ESQUERDA, dlg, 0, POS_CENTRO, cbFonte, 0);
    cbFonte->InfoPos(POS_DEPOIS, lFonte, 4, POS_TOPO, dlg, 0);
    cbTam->InfoPos(POS_ESQUERDA, cbFonte, 0, POS_ABAIXO, cbFonte, 4);
    lTam->InfoPos(POS_DIREITA, lFonte, 0, POS_CENTRO, cbTam, 0);
    ckNeg->InfoPos(POS_DEPOIS, cbTam, 24, POS_CENTRO, cbTam, 0);
    ckIta->InfoPos(POS_DEPOIS, ckNeg, 24, POS_TOPO, ckNeg, 0);
    sample->InfoPos(POS_CENTRO, dlg, 0, POS_ABAIXO, cbTam, 8);
    dlg->NovoGrupo();
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    // Only OK sets confirmed; any other way out leaves it false, and the caller's values
    // untouched.
    SWBOTOKCAN(ok, cancel, dlg, [dlg, confirmed] {
        *confirmed = true;
        dlg->lFim();
    });
    // Applies the starting font to the sample before the dialog opens.
    change({});
    dlg->Abre(true, state);
    if (!*confirmed) return false;
    face = faceW->text();
    size = static_cast<int>(sizeW->number());
    bold = boldW->logical();
    italic = italicW->logical();
    return true;
}

} // namespace vorlap
