/*
 * Keeps the update log, a text file named Atualizacoes.def in the program folder with one record
 * per line: {version, kind, codes, types}, where versions are held internally in hundredths. The
 * static maisRecente is the highest log version known. INICLOGATZ sets it at start-up, NOVOLOGATZ
 * raises it when an evaluation brings a newer log, and portaDoLog compares the program against it.
 * INICLOGATZ must run first, or portaDoLog's early exit rests on a zero. LPODELERDADOS and
 * portaDoLog walk the records in file order and stop at the first record no newer than the
 * program.
 */
#include "shell/atualizacoes.h"

#include "data/base/parmsistema.h"
#include "support/files.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/valuetext.h"
#include "toolkit/mensagens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace vorlap {

namespace {

constexpr char CR = '\r';

int& maisRecente() {
    // Zero until INICLOGATZ runs; held in hundredths, like every version here.
    static int version = 0;
    return version;
}

// Example: {4003,4004} gives "{4003,4004}", and an empty list gives "{}".
std::string lista(const std::vector<int>& numbers) {
    std::string text = "{";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(numbers[i]);
    }
    return text + "}";
}

// A list of whole numbers; false for anything else.
bool numeros(const Value& value, std::vector<int>& out) {
    // Out is cleared only after the array check, and a failure midway leaves a partial list in it.
    // Each element is rounded, so 3.6 gives 4. The 1e9 bound keeps the value within int.
    if (!value.isArray()) return false;
    out.clear();
    for (const Value& v : value.array()) {
        if (!v.isNumber() || !std::isfinite(v.number()) || std::fabs(v.number()) > 1e9)
            return false;
        out.push_back(static_cast<int>(std::lround(v.number())));
    }
    return true;
}

bool contem(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

int tipoAberto() {
    // Zero when no evaluation parameters are loaded.
    return OPARMSIS ? OPARMSIS->nTipoAval : 0;
}

} // namespace

int versaoPrograma() {
    // Example: NVERSAOSIS() answering 26 gives 2600.
    return NVERSAOSIS() * 100;
}

int versaoMaisRecente() {
    return maisRecente();
}

std::string cVersao(int hundredths) {
    const bool negative = hundredths < 0;
    // The absolute value is taken in long long, so even the smallest int does not overflow.
    // Example: 2605 gives "26.05", 7 gives "0.07", -5 gives "-0.05".
    const long long v = std::llabs(static_cast<long long>(hundredths));
    std::string cents = std::to_string(v % 100);
    if (cents.size() < 2) cents.insert(0, 1, '0');
    return (negative ? "-" : "") + std::to_string(v / 100) + "." + cents;
}

std::string CARQLOGATZ(const std::string& folder) {
    return CCONCATDIR(folder.empty() ? programFolder() : folder, "Atualizacoes.def");
}

bool GERALOGATZ(const std::string& path) {
    // The record is written under a name made unique by the process id and renamed over the log
    // only after both the write and the close succeed. Any failure erases the temporary file and
    // leaves the old log in place.
    const std::string passing = path + ".tmp" + std::to_string(::getpid());
    const FileHandle file = fileCreate(passing);
    if (file < 0) return false;
    // The one record carries this program's own version, so portaDoLog, which looks only at
    // records newer than the program, never stops the program that wrote it. The code -1 matches
    // every code.
    const bool written = LGRAVALOGATZ(file, versaoPrograma(), 4, {-1}, {4003, 4004, 4002, 4001});
    const bool closed = fileClose(file);
    if (written && closed && ::rename(nativePath(passing).c_str(), nativePath(path).c_str()) == 0)
        return true;
    fileErase(passing);
    return false;
}

bool LGRAVALOGATZ(FileHandle file, int version, int kind, const std::vector<int>& codes,
                  const std::vector<int>& types) {
    // Example: version 2600, kind 4, codes {-1} and types {4003} give "{26.00,4,{-1},{4003}}"
    // followed by CR LF.
    const std::string line = "{" + cVersao(version) + "," + std::to_string(kind) + "," +
                             lista(codes) + "," + lista(types) + "}\r\n";
    return fileWrite(file, line.data(), static_cast<long>(line.size())) ==
           static_cast<long>(line.size());
}

bool LLELOGATZ(FileHandle file, int& version, int& kind, std::vector<int>& codes,
               std::vector<int>& types) {
    // Reads a single line per call. The outputs are changed only when the whole record checks out,
    // so a false leaves them as they were.
    const Value line = CLELINHATXT(file);
    if (!line.isTextOrMemo()) return false;
    const Value record = UVALOREXP(line.text());
    if (!record.isArray() || record.size() != 4) return false;
    // at() is used from 1 to 4 on a record of size 4, so its elements count from 1. The 1e7 bound
    // keeps the version times 100 within int.
    const Value& v = record.at(1);
    const Value& k = record.at(2);
    if (!v.isNumber() || !k.isNumber() || !std::isfinite(v.number()) ||
        !std::isfinite(k.number()) || std::fabs(v.number()) > 1e7 || std::fabs(k.number()) > 1e9)
        return false;
    std::vector<int> c, t;
    if (!numeros(record.at(3), c) || !numeros(record.at(4), t)) return false;
    // Example: a record starting with 26.05 gives 2605.
    version = static_cast<int>(std::lround(v.number() * 100));
    kind = static_cast<int>(std::lround(k.number()));
    codes = std::move(c);
    types = std::move(t);
    return true;
}

int NVERSAOLOGATZ(const std::string& folder) {
    // Only the first record is read. A missing, unreadable or malformed log gives 0.
    const FileHandle file = fileOpen(CARQLOGATZ(folder), kOpenRead | kShareDenyNone);
    if (file < 0) return 0;
    int version = 0, kind = 0;
    std::vector<int> codes, types;
    if (!LLELOGATZ(file, version, kind, codes, types)) version = 0;
    fileClose(file);
    return version;
}

void INICLOGATZ() {
    maisRecente() = NVERSAOLOGATZ();
    // A missing log, or one older than the program, is rewritten with this program's record.
    // maisRecente takes the program's version even when that write fails. Example: log 2500 and
    // program 2600 give a new log and 2600.
    if (maisRecente() == 0 || maisRecente() < versaoPrograma()) {
        GERALOGATZ(CARQLOGATZ());
        maisRecente() = versaoPrograma();
    }
}

void NOVOLOGATZ(const std::string& folder) {
    const int version = NVERSAOLOGATZ(folder);
    // A log that is not newer than the known one is ignored, and no message is shown.
    if (version <= maisRecente()) return;
    // The copy takes the log's name only once whole: a failed copy keeps the local log.
    if (!LCOPIAARQ(CARQLOGATZ(folder), CARQLOGATZ())) return;
    maisRecente() = version;
    const std::string title = UINFOAPP(1);
    INFORMACAO("O arquivo de avaliação fornecido foi gerado por uma versão mais recente ("_w +
               cVersao(version) + ") do " + title + "." + CR +
               "Não será necessário atualizar sua versão a menos que o prório "_w + title +
               " solicite.");
    LATVOBSOLETA(-2);
}

bool LPODELERDADOS(int dataVersion, int evaluationType) {
    const int program = versaoPrograma();
    // Data no newer than the program is always readable. A newer version with no local log is not.
    if (program >= dataVersion) return true;
    const FileHandle file = fileOpen(CARQLOGATZ(), kOpenRead | kShareDenyNone);
    if (file < 0) return false;
    bool answer = true;
    int version = 0, kind = 0;
    std::vector<int> codes, types;
    // The records must run newest first. Those newer than the data are skipped, the scan stops at
    // the first record no newer than the program, and a kind-1 record in between for this type or
    // -1 refuses. Example: program 2600 and data 2700; 2800 is skipped, {27.00,1,..,{-1}} answers
    // false.
    while (LLELOGATZ(file, version, kind, codes, types)) {
        if (version > dataVersion) continue;
        if (version <= program) break;
        if (kind == 1 && (contem(types, evaluationType) || contem(types, -1))) {
            answer = false;
            break;
        }
    }
    fileClose(file);
    return answer;
}

bool portaDoLog(int code) {
    const int program = versaoPrograma();
    // Returns at once when no known log is newer than the program.
    if (program >= maisRecente()) return false;
    const FileHandle file = fileOpen(CARQLOGATZ(), kOpenRead | kShareDenyNone);
    if (file < 0) return false;
    const int type = tipoAberto();
    int blockKind = 0;
    bool improvement = false;
    int version = 0, kind = 0;
    std::vector<int> codes, types;
    // Only records newer than the program are examined. A kind 2 or 4 record matching both the
    // code and the open evaluation's type blocks, and the first such record wins. Kind 3 only
    // marks an improvement, and scanning goes on.
    while (LLELOGATZ(file, version, kind, codes, types) && version > program) {
        if (!(contem(codes, code) || contem(codes, -1))) continue;
        if (!(contem(types, type) || contem(types, -1))) continue;
        if (kind == 2 || kind == 4) {
            blockKind = kind;
            break;
        }
        if (kind == 3) improvement = true;
    }
    fileClose(file);

    const std::string title = UINFOAPP(1);
    // -2 picks the wording about the whole program; any other code picks the wording about the
    // function that was called.
    const bool general = code == -2;
    if (blockKind) {
        const std::string which = blockKind == 2 ? "críticas"_w : "mandatórias"_w;
        if (general)
            ALERTA("Existem atualizações "_w + which + " para o " + title + "." + CR +
                   (blockKind == 2 ? "Obtenha e instale o quanto antes a versão mais recente do "
                                     "aplicativo para não prejudicar seu trabalho."_w
                                   : "Obtenha e instale o quanto antes a versão mais recente do "
                                     "aplicativo."_w));
        else
            ALERTA("Existem atualizações "_w + which + " para a função acionada. "_w + CR +
                   "Você precisa obter e instalar a versão mais recente do "_w + title +
                   " para utilizar essa função."_w);
        // True only for a blocking record; an improvement message still answers false.
        return true;
    }
    if (improvement) {
        if (general)
            INFORMACAO("Existem melhorias para o "_w + title + "." + CR +
                       "Quando dispuser de algum tempo, obtenha e instale a versão mais recente "
                       "do aplicativo para usufruir dessas melhorias."_w);
        else
            INFORMACAO("Existem melhorias para a função acionada. "_w + CR +
                       "Obtenha e instale a versão mais recente do "_w + title +
                       " para usufruir dessas melhorias." + CR +
                       "(A função acionada iniciará normalmente quando esta janela de aviso for "
                       "fechada.)"_w);
    }
    return false;
}

} // namespace vorlap
