/*
 * Restores a backup's evaluation into the program folder through a staging folder, and settles
 * stagings left behind by an interrupted run. restauraPasta fills a claimed staging from
 * criaStaging with compared copies, stamps the control table for ways 3 and 4, and makes it
 * durable with a phase-1 journal in fechaStaging. Ways 1 and 3 then rename it to a fresh Dados-
 * folder, while ways 2 and 4 swap it with the replaced evaluation in trocaStaging.
 * RECUPERARESTAURACOES rolls a phase-2 staging forward and discards the rest. LEBKP wraps
 * restauraPasta in the dialog, checks and automatic backup, and recebeDados checks received data
 * before handing them to the reading routine.
 */
#include "exchange/restauracao.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/tabelas/basevorlane.h"
#include "exchange/dialogos.h"
#include "exchange/gravacao.h"
#include "platform/table/fileio.h"
#include "support/files.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/mensagens.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace vorlap {

namespace fs = std::filesystem;

namespace {

const char CR = '\r';
constexpr const char* kJournal = "Restauracao.jnl";
constexpr int kFaseCopia = 1; // the staging is being filled: never the one to keep
constexpr int kFaseTroca = 2; // verified; the target's name goes to it

// Set through defineDialogoRestauracao. When it holds a callable, DLGRESTAURACAO uses it instead
// of the window.
DialogoRestauracao& dialogo() {
    static DialogoRestauracao d;
    return d;
}

std::string agora() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    // Fourteen digits plus the terminator fit in the 16-byte buffer.
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

std::string msgPasta() {
    return "Não foi possível criar a pasta que armazenaria a avaliação."_w;
}

// The plain files and the folders of a folder (no "." or ".."), by name.
std::vector<std::pair<std::string, bool>> entradas(const std::string& folder) {
    // An entry whose status cannot be read is left out, and an iteration error ends the listing
    // with what was found so far. symlink_status makes a link count as a plain file.
    std::vector<std::pair<std::string, bool>> out;
    std::error_code ec;
    for (fs::directory_iterator it(nativePath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec) continue;
        out.emplace_back(fromPath(it->path().filename()), fs::is_directory(st));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Removes a folder with everything in it; links are removed, never followed.
bool apagaPasta(const std::string& folder) {
    bool ok = true;
    for (const auto& [name, isFolder] : entradas(folder)) {
        const std::string path = CCONCATDIR(folder, name);
        // Failures are recorded but the loop goes on, so everything removable is removed; rmdir
        // then fails if anything is still left.
        ok = (isFolder ? apagaPasta(path) : table::removeFile(path)) && ok;
    }
    return ::rmdir(toPath(folder).c_str()) == 0 && ok;
}

// A whole copy into a staging, which is made durable whole once it is filled (fechaStaging):
// nothing in it counts before that.
bool copiaArquivo(const std::string& from, const std::string& to) {
    table::FileHandle in(table::openFile(from, table::OpenMode::Read));
    if (!in.valid()) return false;
    table::FileHandle out(table::openFile(to, table::OpenMode::CreateNew));
    if (!out.valid()) return false;
    // Copies in 1 MiB blocks at explicit offsets; a short read just advances by what was read, and
    // 0 ends the copy. Nothing is synced here.
    std::unique_ptr<char[]> buffer(new char[1 << 20]);
    off_t offset = 0;
    for (;;) {
        const long long n = table::readSome(in.fd(), buffer.get(), 1 << 20, offset);
        if (n < 0) return false;
        if (n == 0) break;
        if (!table::writeAt(out.fd(), buffer.get(), static_cast<std::size_t>(n), offset))
            return false;
        offset += n;
    }
    return true;
}

// The journal of a staging: the target's bare name and the phase, written whole and durable.
bool escreveJournal(const std::string& staging, const std::string& target, int phase) {
    const std::string path = CCONCATDIR(staging, kJournal);
    const std::string passing = path + ".~";
    // For example "alvo=Dados-X\nfase=2\n". An empty target writes "alvo=" with nothing after it,
    // which leJournal refuses, so recovery then has no target.
    const std::string text = "alvo=" + target + "\nfase=" + std::to_string(phase) + "\n";
    {
        // Written and synced under a side name, then renamed over the journal, so a reader finds
        // either the previous journal or the new one whole; the folder sync makes the rename
        // durable.
        table::FileHandle f(table::openFile(passing, table::OpenMode::Replace));
        if (!f.valid() || !table::writeAt(f.fd(), text.data(), text.size(), 0) ||
            !table::syncFile(f.fd()))
            return false;
    }
    return table::renameFile(passing, path) && table::syncFolder(staging);
}

bool leJournal(const std::string& staging, std::string& target, int& phase) {
    target.clear();
    phase = 0;
    table::FileHandle f(table::openFile(CCONCATDIR(staging, kJournal), table::OpenMode::Read));
    if (!f.valid()) return false;
    char buffer[512];
    // Only the first 512 bytes are read. The text must start with "alvo=", and the target is what
    // lies between it and "\nfase=".
    const long long n = table::readSome(f.fd(), buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    const std::string text(buffer, static_cast<std::size_t>(n));
    const auto a = text.find("alvo=");
    const auto b = text.find("\nfase=");
    if (a != 0 || b == std::string::npos) return false;
    target = text.substr(5, b - 5);
    // atoi gives 0 for an unreadable phase, which matches neither phase constant.
    phase = std::atoi(text.c_str() + b + 6);
    // Only an evaluation folder's bare name is a target.
    if (target.rfind("Dados-", 0) != 0 || target.find_first_of("/\\") != std::string::npos ||
        target == "." || target == "..") {
        target.clear();
        return false;
    }
    return true;
}

bool nomeStaging(const std::string& name, bool old) {
    // "Restauracao-" + three digits, and "-a" for an old content set aside.
    const std::size_t len = old ? 17 : 15;
    if (name.size() != len || name.rfind("Restauracao-", 0) != 0) return false;
    for (std::size_t i = 12; i < 15; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return !old || name.substr(15) == "-a";
}

} // namespace

// A new staging folder of the program folder, created exclusively and claimed.
std::string criaStaging() {
    // The guard on the program folder is held for the whole search, so a name is checked, created
    // and claimed in one go.
    const std::string base = programFolder();
    const FolderGuard guard(base);
    for (int n = 1; n <= 999; ++n) {
        char name[24];
        std::snprintf(name, sizeof name, "Restauracao-%03d", n);
        const std::string path = CCONCATDIR(base, name);
        // A number is skipped while either its staging or the "-a" folder set aside beside it
        // exists, so recovery never pairs a new staging with an old one.
        if (LEHDIR(path) || LEHDIR(path + "-a")) continue;
        if (!W32_CREATEDIRECTORY(path)) {
            // A create that fails because the folder appeared in the meantime moves on to the next
            // number; any other failure gives up with an empty path.
            if (LEHDIR(path)) continue;
            return {};
        }
        // A folder this process cannot claim is removed again, and no staging is returned.
        if (!claimFolder(path)) {
            LMATADIR(path);
            return {};
        }
        return path;
    }
    return {};
}

// Deletes the staging before releasing its claim, so no other process can claim it while it is
// still being removed.
void descartaStaging(const std::string& staging) {
    apagaPasta(staging);
    releaseFolder(staging);
}

// The copy counts only when LARQSIGUAIS finds the two files equal.
bool copiaConferida(const std::string& from, const std::string& to) {
    return copiaArquivo(from, to) && LARQSIGUAIS(from, to);
}

namespace {

std::string cargoNome(int role) {
    const auto& f = servicosIntercambio().nomeCargo;
    return f ? f(role) : CNOMECARGO(role);
}

// Without the service: a folder this process holds is not open elsewhere. A claim that fails means
// another copy holds it, but only when the folder exists. A successful claim is released at once.
bool emOutraCopia(const std::string& folder) {
    const auto& f = servicosIntercambio().abertaEmOutraCopia;
    if (f) return f(folder);
    if (holdsFolder(folder)) return false;
    if (!claimFolder(folder)) return LEHDIR(folder);
    releaseFolder(folder);
    return false;
}

} // namespace

// Every plain file is opened first, and any that fails to open stops the close before the journal
// is written. Only after all are synced together does the phase-1 journal appear, naming the
// target's bare name or none.
bool fechaStaging(const std::string& staging, const std::string& target) {
    // Every file reaches the disk, all of them together.
    std::vector<table::FileHandle> files;
    std::vector<int> fds;
    for (const auto& [name, isFolder] : entradas(staging)) {
        if (isFolder) continue;
        files.emplace_back(table::openFile(CCONCATDIR(staging, name), table::OpenMode::ReadWrite));
        if (!files.back().valid()) return false;
        fds.push_back(files.back().fd());
    }
    if (!table::syncFiles(fds)) return false;
    files.clear();
    return escreveJournal(staging, target.empty() ? std::string() : CREMOVECAMINHO(target),
                          kFaseCopia);
}

// Any failure before the swap discards the staging and hands the target's Backup folder back to
// it. After a successful swap, the old content left under the other name is deleted.
bool trocaStaging(const std::string& staging, const std::string& target) {
    const std::string base = programFolder();
    const std::string targetName = CREMOVECAMINHO(target);
    auto falha = [&] {
        descartaStaging(staging);
        return false;
    };
    // The target's backups go with the new content.
    const std::string targetBackup = CCONCATDIR(target, "Backup");
    const std::string stagingBackup = CCONCATDIR(staging, "Backup");
    const bool hadBackup = LEHDIR(targetBackup);
    // The target's Backup folder is moved into the staging first, so the backups stay with the
    // evaluation's name once the content is swapped.
    if (hadBackup && !table::renameNoReplace(targetBackup, stagingBackup)) return falha();
    table::syncFolder(target);
    table::syncFolder(staging);
    auto giveBack = [&] {
        if (hadBackup && table::renameNoReplace(stagingBackup, targetBackup))
            table::syncFolder(target);
    };
    std::string old;
    // After an atomic exchange, the staging's path holds the replaced content, which is deleted
    // below.
    if (table::renameExchange(staging, target)) {
        old = staging; // now the replaced content
    } else if (errno == EINVAL) {
        // No one-step swap here: the verified staging is marked to roll forward, then the
        // target steps aside and the staging takes its name.
        old = staging + "-a";
        // Phase 2 goes to disk before the target moves aside. If either step fails, the journal
        // goes back to phase 1 so that recovery will discard the staging, not roll it forward.
        if (!escreveJournal(staging, targetName, kFaseTroca) ||
            !table::renameNoReplace(target, old)) {
            escreveJournal(staging, targetName, kFaseCopia);
            giveBack();
            return falha();
        }
        table::syncFolder(base);
        if (!table::renameNoReplace(staging, target)) {
            // The target's name is free and the staging verified: recovery rolls it forward.
            releaseFolder(staging);
            RECUPERARESTAURACOES();
            // Recovery renames a phase-2 staging only when the target's name is free; if the
            // target is still missing after it, the swap has failed.
            if (!LEHDIR(target)) return false;
        }
    } else {
        giveBack();
        return falha();
    }
    table::syncFolder(base);
    releaseFolder(staging);
    // The journal travelled with the content into the target and has no meaning there.
    table::removeFile(CCONCATDIR(target, kJournal));
    table::syncFolder(target);
    if (LEHDIR(old)) apagaPasta(old);
    table::syncFolder(base);
    return true;
}

void defineDialogoRestauracao(DialogoRestauracao d) {
    dialogo() = std::move(d);
}

std::string nomePastaRestaurada(const std::string& candidateId) {
    // Without the service, the first free Dados-<id>-NNN of the program folder is returned, free
    // meaning neither a folder nor a file of that name; after 999 names the result is empty.
    if (const auto& f = servicosIntercambio().nomeNovoDir) return f(candidateId);
    const std::string base = programFolder();
    for (int n = 1; n <= 999; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", n);
        const std::string path = CCONCATDIR(base, "Dados-" + candidateId + "-" + number);
        if (!LEHDIR(path) && !LEHARQ(path)) return path;
    }
    return {};
}

OpcoesRestauracao opcoesRestauracao(const ValoresArquivo& b,
                                    const std::vector<AvaliacaoPresente>& present) {
    OpcoesRestauracao o;
    for (const AvaliacaoPresente& e : present) {
        // Only evaluations with the same candidate id, candidate name and evaluation type are
        // offered; the creation stamp then separates the original from the others.
        if (e.idCand != b.idCand || e.nomeCand != b.nomeCand || e.tipoAval != b.tipoAval) continue;
        if (e.dhCria == b.dhCria) {
            // Two that match cannot be told apart: the last one found serves.
            o.temOriginal = true;
            o.original = e;
        } else {
            o.outras.push_back(e);
        }
    }
    for (const AvaliacaoPresente& e : o.outras) {
        const std::string label = e.idCand + " - " + e.nomeCand;
        // Repeated labels are numbered. Three others with the same id and name get "X - N", "X - N
        // (2)" and "X - N (3)": the third finds two labels already taken, so it gets (2+1).
        const long same =
            std::count_if(o.rotulos.begin(), o.rotulos.end(), [&](const std::string& l) {
                return l == label || l.rfind(label + " (", 0) == 0;
            });
        o.rotulos.push_back(same == 0 ? label : label + " (" + std::to_string(same + 1) + ")");
    }
    o.formaInicial = o.temOriginal ? 2 : 1;
    return o;
}

// Way 1 is offered only without an original, ways 2 and 3 only with one, and way 4 only with other
// evaluations. Either way 1 or way 2 is always offered, so the loop always ends.
EstadoRestauracao ATZDLGLEBKP(bool hasOriginal, bool hasOthers, int selectedWay) {
    EstadoRestauracao s;
    s.forma[1] = !hasOriginal;
    s.forma[2] = hasOriginal;
    s.forma[3] = hasOriginal;
    s.forma[4] = hasOthers;
    // An out-of-range choice becomes 1, then moves on cyclically, 1 to 2 to 3 to 4 to 1, to the
    // first way that is offered. For example, with an original and way 1 asked, the result is 2.
    s.selecionada = selectedWay >= 1 && selectedWay <= 4 ? selectedWay : 1;
    for (int i = 0; i < 4 && !s.forma[s.selecionada]; ++i)
        s.selecionada = s.selecionada % 4 + 1;
    s.lista = s.selecionada == 4 && hasOthers;
    return s;
}

bool restauraPasta(const std::string& tempFolder, const ValoresArquivo& v, int way,
                   const std::string& target, const std::string& keptCreation,
                   std::string& restored) {
    restored.clear();
    const std::string base = programFolder();
    const std::string staging = criaStaging();
    if (staging.empty()) {
        ERRO(msgPasta());
        return false;
    }
    auto fail = [&](const std::string& message) {
        descartaStaging(staging);
        ERRO(message);
        return false;
    };
    const std::string copyFailed =
        "Não foi possível copiar os dados da cópia de segurança para a pasta "_w + staging + ".";
    // The content, copied whole and compared.
    for (const auto& [name, isFolder] : entradas(tempFolder)) {
        // Sub-folders of the temporary folder are not copied; only its plain files make the
        // content.
        if (isFolder) continue;
        const std::string from = CCONCATDIR(tempFolder, name);
        const std::string to = CCONCATDIR(staging, name);
        if (!copiaArquivo(from, to) || !LARQSIGUAIS(from, to)) return fail(copyFailed);
    }
    // The staging must pass LEHDDVORLANE and every .DBF in it must open with tabelaAbreLimpa
    // before it counts as a restorable evaluation.
    if (!LEHDDVORLANE(staging)) return fail(copyFailed);
    for (const auto& [name, isFolder] : entradas(staging)) {
        if (isFolder || !matchesMask(name, "*.DBF")) continue;
        if (!tabelaAbreLimpa(CCONCATDIR(staging, name))) return fail(copyFailed);
    }
    // The way's stamps, before the content takes the target's name.
    if (way == 3 || way == 4) {
        CTRLDBF ctrl;
        ctrl.Cria(staging);
        const std::string now = agora();
        // Way 3 gives the copy a new creation stamp and a new access stamp, both the current time.
        // Way 4 keeps the creation stamp of the evaluation it replaces.
        const bool ok = way == 3 ? ctrl.AtzCriacao(now) && ctrl.NovoValor("DHACESSO", now)
                                 : ctrl.AtzCriacao(keptCreation);
        ctrl.Fim();
        if (!ok) return fail(copyFailed);
    }
    // Only ways 2 and 4 name a target in the journal. A staging of way 1 or 3 left by a crash
    // therefore has no target, and recovery discards it.
    if (!fechaStaging(staging, way == 2 || way == 4 ? target : std::string()))
        return fail(copyFailed);

    if (way == 1 || way == 3) {
        std::string dest;
        for (int tries = 0; tries < 999; ++tries) {
            dest = nomePastaRestaurada(v.idCand);
            if (dest.empty()) break;
            if (table::renameNoReplace(staging, dest)) break;
            // EEXIST means another process took the name between the check and the rename, so a
            // new name is sought; any other error stops the search, and so does running out of
            // names.
            if (errno != EEXIST) {
                dest.clear();
                break;
            }
            dest.clear();
        }
        if (dest.empty()) return fail(msgPasta());
        releaseFolder(staging);
        table::syncFolder(base);
        table::removeFile(CCONCATDIR(dest, kJournal));
        table::syncFolder(dest);
        restored = dest;
        return true;
    }

    // Ways 2 and 4.
    if (!trocaStaging(staging, target)) {
        ERRO(copyFailed);
        return false;
    }
    restored = target;
    return true;
}

void RECUPERARESTAURACOES() {
    const std::string base = programFolder();
    if (base.empty()) return;
    const FolderGuard guard(base);
    const auto all = entradas(base);
    // Stagings are settled first and the "-a" folders after them, so a staging rolled forward
    // frees its "-a" folder to be deleted in the same run. A folder held here or claimed by
    // another process is left alone.
    for (bool old : {false, true}) {
        for (const auto& [name, isFolder] : all) {
            if (!isFolder || !nomeStaging(name, old)) continue;
            const std::string staging = CCONCATDIR(base, name);
            if (!LEHDIR(staging) || holdsFolder(staging) || !claimFolder(staging)) continue;
            if (old) {
                // Set aside by a swap in two renames: its staging still working keeps it.
                const std::string sibling = staging.substr(0, staging.size() - 2);
                // The "-a" folder is kept while its staging still exists, and is deleted once that
                // staging is gone.
                if (!LEHDIR(sibling))
                    descartaStaging(staging);
                else
                    releaseFolder(staging);
                continue;
            }
            std::string targetName;
            int phase = 0;
            leJournal(staging, targetName, phase);
            const std::string target =
                targetName.empty() ? std::string() : CCONCATDIR(base, targetName);
            // Only a phase-2 staging whose target's name is free is renamed into place; this
            // completes a swap interrupted between its two renames.
            if (!target.empty() && phase == kFaseTroca && !LEHDIR(target) &&
                table::renameNoReplace(staging, target)) {
                releaseFolder(staging);
                table::syncFolder(base);
                table::removeFile(CCONCATDIR(target, kJournal));
                table::syncFolder(target);
                continue;
            }
            const std::string backup = CCONCATDIR(staging, "Backup");
            // Before the staging is discarded, a Backup folder it carries goes back to the target,
            // unless the target is missing or already has one.
            if (!target.empty() && LEHDIR(backup) && LEHDIR(target) &&
                !LEHDIR(CCONCATDIR(target, "Backup")) &&
                table::renameNoReplace(backup, CCONCATDIR(target, "Backup"))) {
                table::syncFolder(target);
            }
            descartaStaging(staging);
        }
    }
    table::syncFolder(base);
}

void LEBKP(const std::string& tempFolder, const ValoresArquivo& v, int, bool& anotherFile) {
    anotherFile = false;
    const auto& scan = servicosIntercambio().avaliacoesPresentes;
    const OpcoesRestauracao options =
        opcoesRestauracao(v, scan ? scan(v.remetente) : std::vector<AvaliacaoPresente>{});
    const EscolhaRestauracao choice = DLGRESTAURACAO(v, options);
    // A negative way asks for another backup file; 0 is a cancel and restores nothing.
    if (choice.forma < 0) {
        anotherFile = true;
        return;
    }
    const int way = choice.forma;
    if (way == 0) return; // cancelled
    // A way the dialog did not offer, or no evaluation chosen for way 4, restores nothing and
    // says so.
    const EstadoRestauracao state = ATZDLGLEBKP(options.temOriginal, !options.outras.empty(), way);
    // The way must be one that ATZDLGLEBKP offers for these options, and for way 4 the chosen
    // index must fall within the other evaluations.
    const bool offered = way >= 1 && way <= 4 && state.forma[way] &&
                         (way != 4 || (choice.outra >= 0 && static_cast<std::size_t>(choice.outra) <
                                                                options.outras.size()));
    if (!offered) {
        ALERTA("A forma de restauração indicada não está disponível para esta cópia de "
               "segurança. Nada foi restaurado."_w);
        return;
    }
    AvaliacaoPresente replaced;
    if (way == 2) replaced = options.original;
    if (way == 4) replaced = options.outras[static_cast<std::size_t>(choice.outra)];
    const bool replaces = way == 2 || way == 4;
    if (replaces) {
        // Asks for confirmation when the replaced evaluation's last access is later than the
        // backup's.
        if (replaced.dhAcesso > v.dhAcesso &&
            !LCONFIRMACAO("ATENÇÃO!"_w + CR + CR +
                              "O último acesso à avaliação que terá os dados substituídos é mais "
                              "recente que a cópia de segurança fornecida. É possível que você "
                              "esteja prestes a substituir dados atualizados por dados antigos."_w +
                              CR + CR +
                              "Tem certeza de que deseja substituir o conteúdo da avaliação com "
                              "os dados da cópia de segurança mesmo assim?"_w,
                          9, true))
            return;
        if (emOutraCopia(replaced.pasta)) {
            ALERTA("A avaliação "_w + replaced.pasta + " está aberta em outra cópia do "_w +
                   UINFOAPP(1) + ".");
            return;
        }
    }
    const std::string open = pastaAvaliacaoAberta();
    const bool sameAsOpen =
        replaces && !open.empty() && nativePath(open) == nativePath(replaced.pasta);
    const auto& fecha = servicosIntercambio().fechaDir;
    // The close service is told whether the replaced evaluation is something other than the open
    // one; a false return cancels the restoration.
    if (fecha && !fecha(!sameAsOpen)) {
        INFORMACAO("A restauração de cópia de segurança foi cancelada."_w);
        return;
    }
    std::string autoBackup;
    if (replaces) {
        // The replaced evaluation is backed up before anything is touched. The path is shown at
        // the end so that the restoration can be undone.
        autoBackup = CBKPAUTO(replaced.pasta);
        if (autoBackup.empty() &&
            !LCONFIRMACAO("Não foi possível criar uma cópia de segurança automática dos dados "
                          "da avaliação que está prestes a ser substituída."_w +
                              CR + CR + "Deseja prosseguir mesmo assim?",
                          4, true))
            return;
    }
    std::string restored;
    if (!restauraPasta(tempFolder, v, way, replaced.pasta, replaced.dhCria, restored)) return;
    const auto& abre = servicosIntercambio().abreDir;
    // A restoration that opens nothing still leaves the restored folder in place, and the message
    // gives its path.
    if (!abre || !abre(restored, v.remetente, v.cargo, true)) {
        ALERTA("A avaliação foi restaurada na pasta "_w + restored +
               ", mas não pôde ser aberta."_w);
        return;
    }
    std::string text = "A avaliação da cópia de segurança fornecida foi restaurada e está aberta "
                       "com as funções de "_w +
                       cargoNome(v.cargo) + " habilitadas.";
    if (!autoBackup.empty())
        text += std::string(2, CR) +
                "Se for necessário desfazer essa restauração, recorra ao seguinte arquivo de "
                "cópia de segurança automática que o Vorlane gerou:"_w +
                CR + autoBackup;
    INFORMACAO(text);
}

void recebeDados(int purpose, int role, const std::string& tempFolder, const ValoresArquivo& v,
                 const std::function<void()>& afterAction) {
    const PARMSISTEMA neutros;
    // Without the system parameters, a default-built PARMSISTEMA supplies the texts and the
    // evaluation type.
    const PARMSISTEMA& own = OPARMSIS ? *OPARMSIS : neutros;
    int creator = 0;
    std::string ownId;
    if (OBASESIS && OBASESIS->oCtrl) {
        creator = static_cast<int>(OBASESIS->oCtrl->uValor("NUMEX", 0).number());
        ownId = CDECRIPTO(OBASESIS->oCtrl->uValor("IDCAND", "").text());
    }
    // Data sent by the examiner who created this evaluation are refused, and so are data of
    // another evaluation type; a different candidate id only asks for confirmation.
    if (v.remetente == creator) {
        ALERTA("Os dados do arquivo pertencem ao " + own.cNomeEX + " que criou esta avaliação."_w);
        return;
    }
    if (v.tipoAval != own.nTipoAval) {
        PARMSISTEMA theirs;
        // A PARMSISTEMA built for the file's evaluation type supplies that type's name for the
        // message.
        theirs.Cria(v.tipoAval);
        ALERTA("Os dados do arquivo correspondem a uma " + theirs.cNomeAval +
               " e não podem ser mesclados com os de uma "_w + own.cNomeAval + ".");
        return;
    }
    if (v.idCand != ownId &&
        !LCONFIRMACAO("ATENÇÃO!"_w + CR + CR + "O identificador de Candidata (" + v.idCand +
                          ") contido no arquivo fornecido é diferente do identificador de "
                          "Candidata ("_w +
                          ownId + ") desta avaliação."_w + CR + CR +
                          "Tem certeza de que deseja proceder ao recebimento de dados mesmo "
                          "assim?"_w,
                      9, true))
        return;
    const auto& routine = servicosIntercambio().rotinaLeitura;
    LeituraRecebida r;
    r.finalidade = purpose;
    r.cargo = role;
    r.pastaTemp = tempFolder;
    r.remetente = v.remetente;
    r.protegeIniEx = v.protegeIniEx;
    r.posAcao = afterAction;
    // A missing reading routine, or one that returns false, gets the not-available notice, from
    // the service if one is set. The protection update runs only after the routine has succeeded.
    if (!routine || !routine(r)) {
        if (const auto& aviso = servicosIntercambio().avisoNaoDisponivel)
            aviso();
        else
            INFORMACAO("Esta função ainda não está disponível."_w);
        return;
    }
    if (const auto& f = servicosIntercambio().atzProtIniEx) f();
}

EscolhaRestauracao DLGRESTAURACAO(const ValoresArquivo& backup, const OpcoesRestauracao& options) {
    if (dialogo()) return dialogo()(backup, options);
    return dialogoRestauracaoJanela(backup, options);
}

} // namespace vorlap
