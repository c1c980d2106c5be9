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
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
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

std::string nomePassagem(const std::string& destination) {
    static int sequence = 0;
    return destination + ".~" + std::to_string(::getpid()) + "-" + std::to_string(++sequence);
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
    const std::string passing = nomePassagem(destinations.front());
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
