#include "exchange/conteudo.h"

#include "data/base/shareddbf.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/fileio.h"
#include "support/archive/archive.h"
#include "support/archive/recursos.h"
#include "support/files.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/mensagens.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlap {

namespace fs = std::filesystem;

namespace {

const char CR = '\r';

std::string extensaoMaiuscula(const std::string& name) {
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : CMAIUSCULAS(name.substr(dot + 1));
}

std::string semExtensao(const std::string& name) {
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The plain files of a folder (no link, no folder), by name.
std::vector<ArquivoDados> arquivosDaPasta(const std::string& folder) {
    std::vector<ArquivoDados> out;
    std::error_code ec;
    for (fs::directory_iterator it(nativePath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec || !fs::is_regular_file(st)) continue;
        ArquivoDados f;
        f.nome = fromPath(it->path().filename());
        f.origem = CCONCATDIR(folder, f.nome);
        f.tamanho = it->file_size(ec);
        if (ec) continue;
        out.push_back(std::move(f));
    }
    std::sort(out.begin(), out.end(),
              [](const ArquivoDados& a, const ArquivoDados& b) { return a.nome < b.nome; });
    return out;
}

void removeQuieto(const std::string& path) {
    table::removeFile(path);
}

// Makes a written file durable.
bool sincronizaArquivo(const std::string& path) {
    table::FileHandle f(table::openFile(path, table::OpenMode::Read));
    return f.valid() && table::syncFile(f.fd());
}

// True when the archive lists exactly the names and sizes handed in, in that order. A file
// that another copy of the program changed meanwhile (tables grow while it appends) is taken
// as it stood when its entry was made: a size between the one handed in and the present one.
bool conteudoConfere(const std::string& archive, const std::vector<ArquivoDados>& files) {
    std::vector<CipEntryInfo> entries;
    if (CipListEntries(archive, entries) != kCipOk || entries.size() != files.size()) return false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (entries[i].name != files[i].nome) return false;
        if (entries[i].size == files[i].tamanho) continue;
        std::error_code ec;
        const std::uint64_t now = fs::file_size(nativePath(files[i].origem), ec);
        if (ec) return false;
        const std::uint64_t low = std::min(now, files[i].tamanho);
        const std::uint64_t high = std::max(now, files[i].tamanho);
        if (now == files[i].tamanho || entries[i].size < low || entries[i].size > high)
            return false;
    }
    return true;
}

// A data file is built under a passing name beside its target: the target's name, ".~", the
// writer's process id, "-" and a number of the writer's own. The writer creates the passing file
// new and holds a lock on it (kBytePassagem) until the file has taken its final name or is gone;
// a writer killed midway, or a machine that stopped, leaves it unlocked, and the next write to
// that place removes it (varrePassagens).
constexpr off_t kBytePassagem = table::kLockBase;

std::string nomePassagem(const std::string& destination) {
    static std::atomic<unsigned> sequence{0};
    return destination + ".~" + std::to_string(::getpid()) + "-" + std::to_string(++sequence);
}

// The passing files of this program copy are made and swept one thread at a time, so that no
// sweep of this copy sees one of them between its creation and its lock.
std::mutex& mutexPassagens() {
    static std::mutex m;
    return m;
}

// A number written as a writer writes it: decimal digits, no leading zero, not zero.
bool numeroCanonico(std::string_view digits, long long& value) {
    if (digits.empty() || digits.size() > 10 || digits.front() == '0') return false;
    value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Splits a passing name into its target's name and its writer's process id: exactly target +
// ".~" + process id + "-" + number. False for any other name.
bool partesPassagem(std::string_view name, std::string_view& target, long long& pid) {
    const auto dash = name.find_last_of('-');
    if (dash == std::string_view::npos) return false;
    long long number = 0;
    if (!numeroCanonico(name.substr(dash + 1), number)) return false;
    const auto mark = name.rfind(".~", dash);
    if (mark == std::string_view::npos || mark == 0) return false;
    if (!numeroCanonico(name.substr(mark + 2, dash - mark - 2), pid) || pid > 0x7FFFFFFF)
        return false;
    target = name.substr(0, mark);
    return true;
}

// A process of that id runs on this machine (one that this program may not signal included).
bool processoAtivo(long long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The name stands, itself and not through a link, for the regular file open as `fd`.
bool nomeDoArquivo(const std::string& path, int fd) {
    struct stat named {
    }, opened{};
    return ::lstat(nativePath(path).c_str(), &named) == 0 && ::fstat(fd, &opened) == 0 &&
           S_ISREG(named.st_mode) && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Removes the passing files of the folder whose target `alvo` accepts and that no writer
// writes: a file is removed only when this sweep can lock it (its writer ended: the system
// dropped the writer's lock with it) and when no process of the writer's id runs, this copy
// apart (whose own writers hold their locks). A writer of a program copy that takes no lock,
// or one that created its file and is about to lock it on a medium where the folder's guard
// cannot be had, so keeps its file; a file of any other name is never touched.
// Called holding mutexPassagens and, where it can be had, the folder's guard.
void varrePassagens(const std::string& folder,
                    const std::function<bool(std::string_view target)>& alvo) {
    std::error_code ec;
    for (fs::directory_iterator it(nativePath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = fromPath(it->path().filename());
        std::string_view target;
        long long pid = 0;
        if (!partesPassagem(name, target, pid) || !alvo(target)) continue;
        const std::string path = CCONCATDIR(folder, name);
        table::FileHandle h(table::openFile(path, table::OpenMode::Read));
        if (!h.valid() || !nomeDoArquivo(path, h.fd())) continue;
        if (!table::lockByte(h.fd(), kBytePassagem, table::LockKind::Read, false)) continue;
        if (pid != ::getpid() && processoAtivo(pid)) continue;
        if (nomeDoArquivo(path, h.fd())) table::removeFile(path);
    }
}

// Creates the passing file of the destination, new, and locks it; its name, or "" when it
// cannot be made. Called as varrePassagens is.
std::string criaPassagem(const std::string& destination, table::FileHandle& held) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = nomePassagem(destination);
        table::FileHandle h(table::openFile(name, table::OpenMode::CreateNew));
        if (!h.valid()) {
            if (errno == EEXIST) continue;
            return {};
        }
        if (!table::lockByte(h.fd(), kBytePassagem, table::LockKind::Write, false)) {
            if (errno == EAGAIN || errno == EACCES) {
                // A sweep that the folder's guard does not keep out (another machine's, on a
                // shared folder) is looking at the new file: it is given up for another name.
                if (nomeDoArquivo(name, h.fd())) table::removeFile(name);
                continue;
            }
            // A file system that keeps no locks: the file goes unlocked, and no sweep can
            // lock it either.
        }
        // Such a sweep may also have removed it before the lock.
        if (!nomeDoArquivo(name, h.fd())) continue;
        held = std::move(h);
        return name;
    }
    return {};
}

const std::string& avisoCopia() {
    static const std::string text =
        "Não foi possível copiar o arquivo compactado para a pasta destino."_w + CR +
        "Certifique-se de que haja espaço livre suficiente no disco destino e de que o mesmo "
        "não esteja protegido contra gravação ou danificado."_w;
    return text;
}

} // namespace

std::vector<ArquivoDados> listaArquivosAvaliacao(const std::string& folder,
                                                 const std::string& updateLog) {
    std::vector<ArquivoDados> out;
    for (ArquivoDados& f : arquivosDaPasta(folder)) {
        const std::string ext = extensaoMaiuscula(f.nome);
        // A rebuild's passing copy is never part of the evaluation.
        if ((ext == "DBF" || ext == "DBT") && !lNomeCopiaEnxuga(f.nome))
            out.push_back(std::move(f));
    }
    std::error_code ec;
    const fs::path log = nativePath(updateLog);
    if (!updateLog.empty() && fs::is_regular_file(log, ec)) {
        ArquivoDados f;
        f.nome = kNomeLogAtz;
        f.origem = fromPath(log);
        f.tamanho = fs::file_size(log, ec);
        if (!ec && fromPath(log.filename()) == kNomeLogAtz) out.push_back(std::move(f));
    }
    return out;
}

std::vector<ArquivoDados> listaQuestionarios(const std::string& folder) {
    std::vector<ArquivoDados> out;
    for (ArquivoDados& f : arquivosDaPasta(folder)) {
        const std::string ext = extensaoMaiuscula(f.nome);
        const std::string base = CMAIUSCULAS(semExtensao(f.nome));
        if ((ext == "DBF" || ext == "DBT") && (base == "NAEX-RESP" || base == "NARG-RESP" ||
                                               base == "NASR-RESP" || base == "NAP-RESP"))
            out.push_back(std::move(f));
    }
    return out;
}

std::string nomeArquivoDados(const std::string& candidateId, int examiner,
                             const std::string& extension) {
    char number[16];
    std::snprintf(number, sizeof number, "%05d", examiner);
    return "Vor-" + candidateId + "-" + number + "." + extension;
}

std::string extensaoDados() {
    const std::string ext = UINFOAPP(10);
    return ext.empty() ? std::string("bd") : ext;
}

std::string CNOMEDEFBKP(const std::string& extension) {
    std::string id = "???";
    int examiner = 0;
    if (OBASESIS && OBASESIS->oCtrl) {
        id = CTRIMCRLF(CDECRIPTO(OBASESIS->oCtrl->uValor("IDCAND", "").text()));
        examiner = static_cast<int>(OBASESIS->oCtrl->uValor("NUMEX", 0).number());
    }
    return nomeArquivoDados(id, examiner, extension.empty() ? extensaoDados() : extension);
}

std::vector<std::string> nomesBackupAuto(const std::string& evaluationFolderName,
                                         const std::tm& moment, const std::string& extension) {
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d.%02d.%02d", moment.tm_year + 1900,
                  moment.tm_mon + 1, moment.tm_mday, moment.tm_hour, moment.tm_min, moment.tm_sec);
    const std::string base = evaluationFolderName + "_" + stamp;
    std::vector<std::string> names{base + "." + extension};
    for (int n = 1; n <= 99; ++n)
        names.push_back(base + "_(" + std::to_string(n) + ")." + extension);
    return names;
}

bool lNomeBackupAuto(std::string_view name, std::string_view evaluationFolderName,
                     std::string_view extension) {
    const std::string_view stampMask = "####-##-##_##.##.##";
    const std::size_t head = evaluationFolderName.size() + 1;
    if (name.size() < head + stampMask.size() + 1 + extension.size() ||
        name.substr(0, head - 1) != evaluationFolderName || name[head - 1] != '_')
        return false;
    for (std::size_t i = 0; i < stampMask.size(); ++i) {
        const char c = name[head + i];
        if (stampMask[i] == '#' ? (c < '0' || c > '9') : c != stampMask[i]) return false;
    }
    std::string_view rest = name.substr(head + stampMask.size());
    if (rest.size() < extension.size() + 1 ||
        rest.substr(rest.size() - extension.size() - 1) != "." + std::string(extension))
        return false;
    rest = rest.substr(0, rest.size() - extension.size() - 1);
    if (rest.empty()) return true;
    long long n = 0;
    return rest.size() > 3 && rest.substr(0, 2) == "_(" && rest.back() == ')' &&
           numeroCanonico(rest.substr(2, rest.size() - 3), n) && n <= 99;
}

void removePassagensOrfas(const std::string& folder,
                          const std::function<bool(std::string_view target)>& alvo) {
    const std::lock_guard<std::mutex> lock(mutexPassagens());
    const FolderGuard guard(folder);
    varrePassagens(folder, alvo);
}

std::vector<std::string> backupsAExcluir(std::vector<BackupPresente> present, std::size_t keep) {
    std::vector<std::string> out;
    if (keep == 0 || present.size() < keep) return out;
    std::sort(present.begin(), present.end(), [](const BackupPresente& a, const BackupPresente& b) {
        return a.modificacao != b.modificacao ? a.modificacao < b.modificacao : a.nome < b.nome;
    });
    const std::size_t count = present.size() - keep + 1;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(present[i].nome);
    return out;
}

std::string digitosVerificacao(int digitSum) {
    const int rest = digitSum % 100;
    char text[8];
    std::snprintf(text, sizeof text, "%02d", rest == 0 ? 0 : 100 - rest);
    return text;
}

std::string protocoloRemessa(int day, int month, int comments, int blankScores, int examiner) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%02d%03d%02d%02d%05d", day % 100, comments % 1000,
                  month % 100, blankScores % 100, examiner % 100000);
    int sum = 0;
    for (const char* p = digits; *p; ++p)
        sum += *p - '0';
    return std::string(digits) + digitosVerificacao(sum);
}

bool gravaArquivoDados(const std::vector<std::string>& destinations,
                       const std::vector<ArquivoDados>& files, bool replace, std::string* written,
                       const CipWriteProgress& progress) {
    auto stage = [&](const std::string& text) {
        if (progress.label) progress.label(text);
    };
    if (files.empty()) {
        ALERTA("Seus arquivos de dados não foram localizados."_w + CR +
               "Solicite suporte da Taldrum Informática."_w);
        return false;
    }
    if (destinations.empty()) return false;
    // The passing file's lock, held until the file has its final name or is gone.
    table::FileHandle passingLock;
    std::string passing;
    {
        const std::lock_guard<std::mutex> lock(mutexPassagens());
        const std::string folder = table::folderOf(destinations.front());
        const FolderGuard guard(folder);
        std::set<std::string, std::less<>> targets;
        for (const std::string& d : destinations)
            if (table::folderOf(d) == folder) targets.insert(CREMOVECAMINHO(d));
        varrePassagens(folder, [&](std::string_view t) { return targets.count(t) > 0; });
        passing = criaPassagem(destinations.front(), passingLock);
    }
    if (passing.empty()) {
        ALERTA("Não foi possível gerar todo o arquivo compactado."_w + CR +
               "Verifique se existe espaço livre suficiente em seu disco rígido."_w);
        return false;
    }
    std::vector<std::string> sources;
    for (const ArquivoDados& f : files)
        sources.push_back(f.origem);
    // Another copy of the program may be writing the tables: each stands still, as a reader of
    // the engine would hold it, while the archive takes it and its memo file.
    std::vector<table::FileHandle> held;
    for (const ArquivoDados& f : files) {
        if (CMAIUSCULAS(extensaoMaiuscula(f.nome)) != "DBF") continue;
        table::FileHandle h(table::openFile(f.origem, table::OpenMode::Read));
        if (h.valid() &&
            table::lockByte(h.fd(), table::kUpdateLockByte, table::LockKind::Read, true))
            held.push_back(std::move(h));
    }
    const bool built = CipBuildFiles(passing, sources, nullptr, [&](std::size_t i) {
        if (progress.advance) progress.advance(files[i].tamanho);
    });
    for (table::FileHandle& h : held)
        table::unlockByte(h.fd(), table::kUpdateLockByte);
    held.clear();
    if (!built) {
        removeQuieto(passing);
        ALERTA("Não foi possível gerar todo o arquivo compactado."_w + CR +
               "Verifique se existe espaço livre suficiente em seu disco rígido."_w);
        return false;
    }
    // The archive reaches the medium here.
    stage("Copiando arquivo compactado para pasta destino..."_w);
    if (!sincronizaArquivo(passing)) {
        removeQuieto(passing);
        ALERTA(avisoCopia());
        return false;
    }
    stage("Testando arquivo compactado..."_w);
    if (CIP32_EXTRAI(passing, "", "*", false) != kCipOk || !conteudoConfere(passing, files)) {
        removeQuieto(passing);
        ALERTA("O arquivo compactado não passou no teste de integridade."_w + CR +
               "Verifique se o disco onde o arquivo foi gravado não está danificado."_w);
        return false;
    }
    std::string taken;
    if (replace) {
        if (table::renameFile(passing, destinations.front())) taken = destinations.front();
    } else {
        for (const std::string& d : destinations) {
            if (table::fileExists(d)) continue;
            if (table::renameNoReplace(passing, d)) {
                taken = d;
                break;
            }
            if (errno != EEXIST) break;
        }
    }
    if (taken.empty()) {
        removeQuieto(passing);
        ALERTA(avisoCopia());
        return false;
    }
    table::syncFolder(CREMOVEARQ(taken));
    if (written) *written = taken;
    return true;
}

} // namespace vorlap
