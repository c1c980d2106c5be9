// The texts kept at the end of a session, one enciphered file each in the evaluation's folder.
//
// A file "Guardado-<stamp>-<process>-<count>.txg" holds, enciphered with the text cipher as a
// whole, the lines "VORLAP-GUARDADO", the examiner's number, where the text was typed and a
// line kept empty (earlier files held a note there, which is no longer shown), each ended by
// CR LF, then the text itself. It is written under a temporary name,
// flushed and only then given its name, so that a file found under the name is whole.

#include "data/base/textosguardados.h"

#include "data/base/registro.h"
#include "data/base/termos.h"
#include "platform/table/fileio.h"
#include "support/files.h"
#include "support/nativefiles.h"
#include "support/recortes.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/dlgedttxt.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace vorlap {

namespace {

constexpr const char* kMarcaGuardado = "VORLAP-GUARDADO";
constexpr const char* kPrefixoGuardado = "Guardado-";
constexpr const char* kExtensaoGuardado = ".txg";

bool ehNomeGuardado(const std::string& name) {
    return name.rfind(kPrefixoGuardado, 0) == 0 && name.size() > 13 &&
           name.compare(name.size() - 4, 4, kExtensaoGuardado) == 0;
}

// The next line of `text` from `at` (without its CR LF); false when no CR LF ends one.
bool proximaLinha(const std::string& text, std::size_t& at, std::string& line) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) return false;
    line = text.substr(at, end - at);
    at = end + 2;
    return true;
}

bool leGuardado(const std::filesystem::path& file, TextoGuardado& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::string stored((std::istreambuf_iterator<char>(in)), {});
    const std::string plain = CDECRIPTO(stored);
    std::size_t at = 0;
    std::string mark, examiner, unused;
    if (!proximaLinha(plain, at, mark) || mark != kMarcaGuardado) return false;
    if (!proximaLinha(plain, at, examiner) || examiner.empty() ||
        examiner.find_first_not_of("0123456789") != std::string::npos)
        return false;
    if (!proximaLinha(plain, at, out.cOrigem) || !proximaLinha(plain, at, unused)) return false;
    out.nEx = std::stoi(examiner.substr(0, 9));
    out.cTexto = plain.substr(at);
    out.cArquivo = fromPath(file);
    return true;
}

// A line of the file's head: its line breaks would end it early.
std::string umaLinha(std::string text) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

} // namespace

std::string cParteGuardada(const std::string& name, const std::string& text) {
    if (semBrancos(text).empty()) return {};
    return name.empty() ? text : name + ":\r\n" + text;
}

std::string cJuntaPartes(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += "\r\n\r\n";
        out += p;
    }
    return out;
}

bool LGUARDATEXTO(const std::string& origin, const std::string& text) {
    if (semBrancos(text).empty()) return true;
    const std::string folder = CDIRDADOS;
    if (folder.empty()) return false;
    static int contagem = 0;
    const std::string base = std::string(kPrefixoGuardado) + CDHATUAL() + "-" +
                             std::to_string(::getpid()) + "-" + std::to_string(++contagem);
    const std::string file = CCONCATDIR(folder, base + kExtensaoGuardado);
    const std::string temp = CCONCATDIR(folder, base + ".tmp");
    const std::string plain = std::string(kMarcaGuardado) + "\r\n" + std::to_string(NEXSIS) +
                              "\r\n" + umaLinha(origin) + "\r\n\r\n" + text;
    const std::string stored = CCRIPTO(plain);
    bool ok = false;
    {
        table::FileHandle fd(table::openFile(temp, table::OpenMode::CreateNew));
        ok = fd.valid() && table::writeAt(fd.fd(), stored.data(), stored.size(), 0) &&
             table::syncFile(fd.fd());
    }
    ok = ok && table::renameNoReplace(temp, file) && table::syncFolder(folder);
    if (!ok) table::removeFile(temp);
    return ok;
}

std::vector<TextoGuardado> aTextosGuardados(const std::string& folder, int examiner) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(nativePath(folder), ec), end; !ec && it != end;
         it.increment(ec))
        if (ehNomeGuardado(fromPath(it->path().filename())) && it->is_regular_file(ec))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    std::vector<TextoGuardado> out;
    for (const auto& f : files) {
        TextoGuardado t;
        if (leGuardado(f, t) && t.nEx == examiner) out.push_back(std::move(t));
    }
    return out;
}

bool lDescartaTextoGuardado(const TextoGuardado& kept) {
    if (kept.cArquivo.empty()) return false;
    if (!table::removeFile(kept.cArquivo) && table::fileExists(kept.cArquivo)) return false;
    table::syncFolder(CREMOVEARQ(kept.cArquivo));
    return true;
}

void MOSTRATEXTORECUPERADO(const std::string& id, const std::string& origin, const std::string& why,
                           const std::string& text) {
    MOSTRATEXTO(id, "Texto recuperado",
                origin + "\r" + why + "\r" +
                    "Copie o que desejar antes de fechar esta janela: ela não será exibida "_w
                    "novamente."_w,
                text);
}

void OFERECETEXTOSGUARDADOS() {
    if (CDIRDADOS.empty()) return;
    for (const TextoGuardado& t : aTextosGuardados(CDIRDADOS, NEXSIS)) {
        MOSTRATEXTORECUPERADO(
            "TextoGuardado", t.cOrigem,
            "Este texto foi digitado e não pôde ser salvo ao fim da sessão anterior."_w, t.cTexto);
        lDescartaTextoGuardado(t);
    }
}

} // namespace vorlap
