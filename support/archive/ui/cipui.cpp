/*
 * Wraps the archive engine in two user-facing front-ends. The first writes a list of files into an
 * archive inside a modal progress dialog. A scaled meter and a stage label are fed through the
 * writer's progress callbacks. The dialog only becomes closable once the writer returns. The
 * second is a non-modal maintenance dialog whose "Submeter" button trims its fields and runs the
 * add, extract or test action, each reporting through a log callback that appends to a memo. Add
 * and extract both test the archive before they change anything, and they ask for confirmation
 * where existing data is at stake.
 */
#include "support/archive/ui/cipui.h"

#include "support/archive/archive.h"
#include "support/archive/recursos.h"
#include "support/files.h"
#include "support/recortes.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/ui/window.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"

#include <QApplication>
#include <climits>
#include <memory>

namespace vorlap {

namespace {

// CR breaks lines inside message boxes; CRLF breaks lines in the maintenance log.
const std::string CR = "\r";
const std::string CRLF = "\r\n";

// The cast truncates toward zero, so 9.7 bytes is logged as "9".
std::string number(double n) {
    return std::to_string(static_cast<long long>(n));
}

// An extraction of every entry with no destination and a false last argument is what this file
// treats as a test; only kCipOk passes.
bool fullTest(const std::string& archive) {
    return CIP32_EXTRAI(archive, "", "*", false) == kCipOk;
}

// Logs the start of an archive's test; false, with the reason logged, when it is not one.
bool startTest(const CipLog& log, const std::string& archive) {
    log("Testando '" + archive + "'...");
    if (CIP32_EHCIP(archive)) return true;
    log(" Não é um Cip"_w);
    return false;
}

// The meter counts in units that fit its range: bytes, or larger steps for very large lists.
struct MeterScale {
    // Grows by doubling until the scaled total fits an int: for 5,000,000,000 bytes the unit goes
    // 1, 2, 4, and the full meter reads 1,250,000,000.
    std::uint64_t unit = 1;
    explicit MeterScale(std::uint64_t total) {
        while (total / unit > static_cast<std::uint64_t>(INT_MAX))
            unit *= 2;
    }
    int operator()(std::uint64_t bytes) const { return static_cast<int>(bytes / unit); }
};

// Builds one entry per listing row: the name from column 1 and the size from column 2, with the
// size truncated to whole bytes.
std::vector<CipSourceFile> sourceFiles(const Value& fileList) {
    std::vector<CipSourceFile> files;
    for (const Value& row : fileList.array())
        files.push_back({row.at(1).text(), static_cast<std::uint64_t>(row.at(2).number())});
    return files;
}

std::uint64_t totalSize(const Value& fileList) {
    std::uint64_t total = 0;
    for (const Value& row : fileList.array())
        total += static_cast<std::uint64_t>(row.at(2).number());
    return total;
}

} // namespace

namespace {

// The worker part of the dialog: runs the writer, showing its stages and progress, and leaves
// the dialog closable whatever happened.
bool runWriter(const CipWriter& writer, std::uint64_t total, bool autoClose, JANELA* dialog,
               bool& mayClose, ROTULO* label, MEDIDOR* meter, BOTAO* button) {
    // Bytes reported so far; advance adds to it, so the meter shows a running total rather than
    // per-file amounts.
    std::uint64_t done = 0;
    const MeterScale scale(total);
    // Repainting runs the event loop, which may destroy the dialog; the guard goes null then, and
    // no widget of the dialog is touched after that.
    QPointer<JANELA> guard = dialog;
    auto repaint = [&] {
        if (guard) guard->Refresca();
        // User input is held back, so clicks cannot reach the dialog while the writer is still
        // inside a callback.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    CipWriteProgress progress;
    progress.label = [&](const std::string& text) {
        if (guard) label->cTexto(text);
        repaint();
    };
    progress.advance = [&](std::uint64_t bytes) {
        done += bytes;
        if (guard) meter->nValor(scale(done));
        repaint();
    };
    // Every way out of the writer, the failures included, leads here: the dialog always ends
    // closable.
    const bool ok = writer(progress);
    // Set before the guard check, so the caller's flag is released even when the dialog is already
    // gone.
    mayClose = true;
    if (!guard) return ok;
    label->cTexto(ok ? "Arquivo compactado gerado com sucesso."
                     : "Arquivo compactado não pôde ser gerado."_w);
    repaint();
    // With autoClose the dialog ends at once; otherwise the Ok button, disabled until now, becomes
    // the way out.
    if (autoClose) {
        dialog->Fim();
    } else {
        button->Habilita();
        W32_MESSAGEBEEP(64);
    }
    return ok;
}

} // namespace

// Runs the writer directly with the caller's widgets; the meter total is the sum of the listed
// sizes.
bool LCIPPROC(const std::string& destination, const std::string& sourceFolder,
              const Value& fileList, bool autoClose, JANELA* dialog, bool& mayClose, ROTULO* label,
              MEDIDOR* meter, BOTAO* button) {
    const std::vector<CipSourceFile> files = sourceFiles(fileList);
    std::uint64_t total = 0;
    for (const CipSourceFile& f : files)
        total += f.size;
    return runWriter(
        [&](const CipWriteProgress& progress) {
            return CipWriteFiles(destination, sourceFolder, files, progress);
        },
        total, autoClose, dialog, mayClose, label, meter, button);
}

bool CipProgressDialog(const std::string& destination, std::uint64_t total, bool autoClose,
                       CipWriter writer) {
    // Without a window system (a build tool) the writer works alone.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return writer({});
    // The meter range uses the same scale as runWriter, so a finished write fills it exactly.
    const MeterScale scale(total);

    // Shared with the dialog's blocks, which may outlive this call by an event or two.
    struct State {
        bool mayClose = false;
        bool result = false;
    };
    // Held by shared pointer because the closing predicate and the scheduled block may still run
    // after this call returns.
    auto state = std::make_shared<State>();
    int windowState = 1;
    // The predicate keeps the dialog from closing until runWriter has set mayClose.
    auto* dialog =
        (new CAIXADIALOGOVORLANE)
            ->Cria(
                "ProgressoCip", "Criando e testando " + destination, false, false,
                JANELAAPLICATIVO::principal(), [state] { return state->mayClose; }, windowState);
    // The small decorations' archive picture at the left, the gauge and its stage at the right.
    if (const std::shared_ptr<BITMAP>& sheet = decorationSheets().small) {
        auto* picture = (new EXIBEBITMAP)->Cria(sheet, 9, {}, TAM_AUTO, TAM_AUTO, dialog);
        picture->InfoPos(POS_ESQUERDA, dialog, 8, POS_CENTRO, dialog, 0);
        dialog->NovoGrupo();
    }
    // The meter runs from 0 to the scaled total.
    auto* meter = (new MEDIDOR)->Cria(0, scale(total), 300, TAM_AUTO, dialog);
    meter->InfoPos(POS_DIREITA, dialog, 8, POS_CENTRO, dialog, 0);
    auto* label =
        (new ROTULO)
            ->Cria("Compactando arquivos da base de dados...", POS_ESQUERDA, 300, TAM_AUTO, dialog);
    // The stage label sits directly above the meter, aligned to its right edge.
    label->InfoPos(POS_DIREITA, meter, 0, POS_ACIMA, meter, 4);
    BOTAO* button = nullptr;
    button = (new BOTAO)->Cria(
        "Ok", [dialog] { dialog->Fim(); }, TAM_AUTO, TAM_AUTO, dialog);
    button->InfoPos(POS_CENTRO, meter, 0, POS_ABAIXO, meter, 8);
    // Ok stays disabled while writing; runWriter enables it only when autoClose is off.
    button->Desabilita();
    QPointer<JANELA> guard = dialog;
    // The writer is scheduled only after the dialog opens, and every block re-checks the guard in
    // case the window was closed in between.
    dialog->Abre(true, windowState, [=] {
        if (!guard) return;
        guard->AgendaAcao(1000, [=] {
            if (!guard) return;
            state->result =
                runWriter(writer, total, autoClose, guard, state->mayClose, label, meter, button);
        });
    });
    // Opened modal, so this line is reached after the dialog closes; it still holds false if the
    // scheduled write never ran.
    return state->result;
}

bool LVORCIP(const std::string& destination, const std::string& sourceFolder, const Value& fileList,
             bool autoClose) {
    // An empty list never opens the dialog: the user is alerted and the result is false.
    if (fileList.size() == 0) {
        ALERTA("Seus arquivos de dados não foram localizados."_w + CR +
               "Solicite suporte da Taldrum Informática."_w);
        return false;
    }
    return CipProgressDialog(
        destination, totalSize(fileList), autoClose, [=](const CipWriteProgress& progress) {
            return CipWriteFiles(destination, sourceFolder, sourceFiles(fileList), progress);
        });
}

Value AACIPLISTAARQS(const std::string& mask) {
    Value rows = AADIR(mask, "d");
    const std::string folder = CREMOVEARQ(mask);
    for (Value& row : rows.array())
        row.array()[0] =
            Value(folder.empty() ? row.at(1).text() : CCONCATDIR(folder, row.at(1).text()));
    return rows;
}

void CIPADICIONA(const CipLog& log, const std::string& archive, const std::string& targets) {
    // Refusals before any work go to the user as messages, not to the log.
    if (targets.empty()) {
        INFORMACAO("Informe arquivo(s) alvo");
        return;
    }
    const Value files = AACIPLISTAARQS(targets);
    if (files.size() == 0) {
        INFORMACAO("Parâmetro '"_w + targets + "' não seleciona nenhum arquivo"_w);
        return;
    }
    // Sums the listed sizes for the log: "alpha" and "beta" give "2 arquivo(s) selecionado(s), 9
    // bytes".
    double bytes = 0;
    for (const Value& row : files.array())
        bytes += row.at(2).number();
    log(std::to_string(files.size()) + " arquivo(s) selecionado(s), " + number(bytes) + " bytes" +
        CRLF + CRLF);
    // An existing file is only added to after it proves to be an archive, passes the full test and
    // the user confirms; any failure stops before a change.
    if (LEHARQ(archive)) {
        if (!startTest(log, archive)) return;
        if (!fullTest(archive)) {
            log(" Está corrompido"_w);
            return;
        }
        log(" Ok" + CRLF + CRLF);
        if (!LCONFIRMACAO("'" + archive + "' já existe. Deseja continuar?"_w, 4, true)) {
            log("Ação cancelada"_w);
            return;
        }
    } else if (CIP32_CRIACIP(archive)) {
        log("'" + archive + "' criado" + CRLF + CRLF);
    } else {
        log("Erro: Não foi possível criar '"_w + archive + "'");
        return;
    }
    // Stops at the first file that fails; files added before it stay in the archive.
    for (const Value& row : files.array()) {
        log("Adicionando '" + row.at(1).text() + "'...");
        if (CIP32_ADICIONA(archive, row.at(1).text()) != kCipOk) {
            log(" Erro");
            return;
        }
        log(" Ok" + CRLF);
    }
    // The final size comes from listing the archive again, falling back to 0 when the listing is
    // empty.
    const Value entry = AADIR(archive);
    log(CRLF + "'" + archive + "' ficou com " +
        number(entry.size() ? entry.at(1).at(2).number() : 0) + " bytes");
}

void CIPEXTRAI(const CipLog& log, const std::string& archive, const std::string& mask,
               const std::string& destination) {
    // Checked in order: destination given, destination exists, archive exists, archive is an
    // archive. Each failure stops before any extraction.
    if (destination.empty()) {
        INFORMACAO("Informe diretório destino"_w);
        return;
    }
    if (!LEHDIR(destination)) {
        INFORMACAO("Pasta '" + destination + "' não existe"_w);
        return;
    }
    if (!LEHARQ(archive)) {
        INFORMACAO("'" + archive + "' não localizado"_w);
        return;
    }
    if (!startTest(log, archive)) return;
    bool confirmed = false;
    // A sound archive needs only a confirmation. A damaged one with no mask gets a warned
    // confirmation. A damaged one with a mask first tests just that mask, and a failure there ends
    // the action without asking.
    if (fullTest(archive)) {
        log(" Ok" + CRLF + CRLF);
        confirmed = LCONFIRMACAO(
            "'" + archive + "' está Ok."_w + CR +
                (mask.empty() ? "Todos os arquivos serão extraídos."_w + CR : "") +
                "Sobreposições não serão confirmadas!"_w + CR + CR + "Deseja continuar?",
            4, true);
    } else {
        log(" Está corrompido"_w + CRLF + CRLF);
        if (mask.empty()) {
            confirmed = LCONFIRMACAO("'" + archive + "' está corrompido, mas talvez "_w + CR +
                                         "seja possível extrair alguma coisa."_w + CR +
                                         "Sobreposições não serão confirmadas!"_w + CR + CR +
                                         "Deseja continuar?",
                                     4, true);
        } else {
            log("Testando apenas arquivo '" + mask + "'...");
            if (CIP32_EXTRAI(archive, "", mask, false) != kCipOk) {
                log(" Erro");
                return;
            }
            log(" Ok" + CRLF + CRLF);
            confirmed = LCONFIRMACAO("Arquivo '" + mask + "' está Ok."_w + CR +
                                         "Sobreposição não será confirmada!"_w + CR + CR +
                                         "Deseja continuar?",
                                     4, true);
        }
    }
    if (!confirmed) {
        log("Ação cancelada"_w);
        return;
    }
    log("Extraindo arquivo(s)...");
    // The real extraction passes true and the destination; a failure is reported without undoing
    // what was already written.
    log(CIP32_EXTRAI(archive, destination, mask, true) == kCipOk
            ? " Ok"
            : " Falhou (mas talvez tenha extraído algo)"_w);
}

void CIPTESTA(const CipLog& log, const std::string& archive, const std::string& mask) {
    if (!LEHARQ(archive)) {
        INFORMACAO("'" + archive + "' não localizado"_w);
        return;
    }
    if (!startTest(log, archive)) return;
    // Runs the full test even when a mask is given, so the log always shows the archive's state
    // first.
    const bool sound = fullTest(archive);
    log(sound ? " Ok" : " Está corrompido"_w);
    if (mask.empty()) return;
    log(CRLF + CRLF + "Testando apenas arquivo(s) '" + mask + "'...");
    if (CIP32_EXTRAI(archive, "", mask, false) == kCipOk)
        log(" Ok");
    else
        log(sound ? " Não localizado"_w : " Erro");
}

void CIPSUBMETE(const CipLog& log, int action, std::string archive, std::string targets,
                std::string destination) {
    // A path of only blanks counts as empty.
    if (semBrancos(archive).empty()) {
        INFORMACAO("Informe o arquivo Cip a manipular.");
        return;
    }
    archive = semBrancos(archive);
    targets = semBrancos(targets);
    destination = semBrancos(destination);
    // Action numbers other than 1, 2 and 3 do nothing.
    if (action == 1)
        CIPADICIONA(log, archive, targets);
    else if (action == 2)
        CIPEXTRAI(log, archive, targets, destination);
    else if (action == 3)
        CIPTESTA(log, archive, targets);
}

JANELA* CIPUTIL() {
    struct Fields {
        // Starts at 1.0, the radio value of "Adicionar".
        Value action = 1.0;
        Value archive;
        Value targets;
        Value destination;
        Value log;
    };
    // Shared because the radio and button blocks read the fields after this function returns.
    auto fields = std::make_shared<Fields>();
    fields->archive = Value(programFolder());
    int state = 1;
    auto* dialog = (new CAIXADIALOGOVORLANE)
                       ->Cria("CIP util", "Manipulação de arquivos compactados"_w, true, true,
                              JANELAAPLICATIVO::principal(), {}, state);
    auto* actionGroup = (new CAIXAGRUPO)->Cria("Ação"_w, TAM_AUTO, TAM_AUTO, dialog);
    actionGroup->InfoPos(POS_ESQUERDA, dialog, 0, POS_TOPO, dialog, 0);
    auto* radio =
        (new RADIOMENU)
            ->Cria({"Adicionar", "Extrair", "Testar"}, Array{1.0, 2.0, 3.0},
                   vinculo(fields->action), {}, TAM_AUTO, TAM_AUTO, false, 8, 0, actionGroup);
    radio->InfoPos(POS_ESQUERDA, actionGroup, 0, POS_TOPO, actionGroup, 0);
    auto* submit = (new BOTAO)->Cria("Submeter", {}, TAM_AUTO, TAM_AUTO, dialog);
    submit->InfoPos(POS_DEPOIS, actionGroup, 16, POS_CENTRO, actionGroup, 0);

    auto* params = (new CAIXAGRUPO)->Cria("Parâmetros"_w, TAM_AUTO, TAM_AUTO, dialog);
    params->InfoPos(POS_ESQUERDA, dialog, 0, POS_ABAIXO, actionGroup, 8);
    params->InfoTam(TAM_ATEBORDA, 0, 0, 0);
    CONTROLE* above = nullptr;
    std::vector<CONTROLE*> labels;
    ROTULO* destinationLabel = nullptr;
    CAIXAEDICAO* destinationField = nullptr;
    // Each call puts an edit box below the previous one, with its label to the left. It overwrites
    // destinationLabel and destinationField, so the last call, "Pasta destino", is the one shown
    // and hidden.
    auto field = [&](const std::string& caption, Value& variable) {
        auto* l = (new ROTULO)->Cria(caption, POS_DIREITA, TAM_AUTO, TAM_AUTO, params);
        auto* e =
            (new CAIXAEDICAO)
                ->Cria(vinculo(variable), POS_ESQUERDA, 0, -25, TAM_AUTO, false, false, params);
        e->TamTexto(100);
        if (above)
            e->InfoPos(POS_DEPOIS, l, 4, POS_ABAIXO, above, 4);
        else
            e->InfoPos(POS_DEPOIS, l, 4, POS_TOPO, params, 0);
        e->InfoTam(TAM_ATEBORDA, 0, 0, 0);
        l->InfoPos(POS_ESQUERDA, params, 0, POS_CENTRO, e, 0);
        above = e;
        labels.push_back(l);
        destinationLabel = l;
        destinationField = e;
    };
    field("Arquivo Cip", fields->archive);
    field("Arquivo(s) alvo", fields->targets);
    field("Pasta destino", fields->destination);
    // All three labels get the same width, so the edit boxes start at the same x.
    labels[0]->nMesmaLarg({labels[1], labels[2]}, 0); // the fields line up
    auto showDestination = [destinationLabel, destinationField, fields] {
        // The destination row is visible only for action 2, extract.
        const bool on = fields->action.number() == 2;
        destinationLabel->Exibe(on);
        destinationField->Exibe(on);
    };
    radio->bAcao([showDestination](const Array&) {
        showDestination();
        return Value();
    });
    // Applies the initial action's visibility once before the dialog opens.
    showDestination();

    auto* caption = (new ROTULO)->Cria("Resposta", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, dialog);
    caption->InfoPos(POS_ESQUERDA, dialog, 0, POS_ABAIXO, params, 8);
    auto* log = (new CAIXAEDICAOMEMO)
                    ->Cria(vinculo(fields->log), POS_ESQUERDA, -10, -5, true, false, true, dialog);
    log->InfoPos(POS_ESQUERDA, dialog, 0, POS_ABAIXO, caption, 4);
    log->InfoTam(TAM_ATEBORDA, 0, TAM_ATEBORDA, 0);

    QPointer<CAIXAEDICAOMEMO> logGuard = log;
    submit->bAcao([=] {
        // Called before the field values are read below.
        dialog->AtzVariavel();
        // Inputs stay disabled while the action runs and are enabled again once it returns,
        // whatever it reported.
        actionGroup->Desabilita();
        params->Desabilita();
        submit->Desabilita();
        if (logGuard) logGuard->cTexto(std::string());
        // Each message is appended to the memo; the guard skips writes once the memo has been
        // destroyed.
        const CipLog append = [logGuard](const std::string& text) {
            if (logGuard) logGuard->cTexto(logGuard->cTexto() + text);
        };
        CIPSUBMETE(append, static_cast<int>(fields->action.number()), fields->archive.text(),
                   fields->targets.text(), fields->destination.text());
        actionGroup->Habilita();
        params->Habilita();
        submit->Habilita();
    });
    // Opened non-modal, so the dialog is returned while it is still open.
    dialog->Abre(false, state);
    return dialog;
}

} // namespace vorlap
