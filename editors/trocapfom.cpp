/*
 * Loads the phrase list lazily into a function-local optional shared by the whole process, matches
 * texts against it and asks the examiner about a comment's sign. ACPADROESOM makes up to three
 * attempts. Each attempt gets the resource path from CRECURSO, strips the line breaks and
 * evaluates the text as an array expression; when the text is not an array, its file is removed
 * first. A loaded list, even an empty one, stays until esquecePadroesOM, while a failed load
 * leaves the optional unset so that the next call tries again. LTROCAPFOMPADROES asks only when
 * the list has phrases and the text's reading disagrees with the side of the sign.
 */
#include "editors/trocapfom.h"

#include "platform/table/fileio.h"
#include "support/archive/recursos.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/value.h"
#include "support/valuetext.h"
#include "toolkit/mensagens.h"

#include <filesystem>
#include <optional>

namespace vorlap {

namespace {

constexpr const char* kArquivoPadroes = "padroes_OM.txt";

std::optional<std::vector<std::string>>& padroes() {
    // nullopt means never loaded, which is not the same as a loaded list that is empty.
    static std::optional<std::vector<std::string>> list;
    return list;
}

// One attempt: the resource read whole, line breaks removed, read as a literal array.
bool carregaUmaVez(std::vector<std::string>& out) {
    const std::string path = CRECURSO(kArquivoPadroes);
    if (path.empty()) return false;
    // Read through the file layer: a file that cannot be read (a folder in its place, an
    // input/output error) is an attempt that failed, like one that does not parse.
    std::string text;
    {
        const table::FileHandle fd(table::openFile(path, table::OpenMode::Read));
        // A failed open or read leaves the text empty, and the attempt goes on to the parse.
        if (!fd.valid() || table::appendWholeFile(fd.fd(), text) < 0) text.clear();
    }
    std::string flat;
    flat.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') flat.push_back(c);
    const Value v = UVALOREXP(flat);
    if (!v.isArray()) {
        // Extracted again at the next attempt.
        std::error_code ec;
        std::filesystem::remove(toPath(path), ec);
        return false;
    }
    out.clear();
    for (const Value& item : v.array()) {
        if (!item.isTextOrMemo()) continue;
        // Folded so that it compares with the folded text in LPROVAVELOM; an entry that folds to
        // nothing is dropped.
        std::string folded = CSEMACENTOS(item.text());
        if (!folded.empty()) out.push_back(std::move(folded));
    }
    return true;
}

} // namespace

const std::vector<std::string>& ACPADROESOM() {
    static const std::vector<std::string> none;
    auto& list = padroes();
    if (!list) {
        std::vector<std::string> loaded;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (carregaUmaVez(loaded)) {
                list = std::move(loaded);
                break;
            }
        }
    }
    // After three failed attempts the static empty list is returned.
    return list ? *list : none;
}

bool LPROVAVELOM(std::string_view text, const std::vector<std::string>& phrases) {
    const std::string folded = CSEMACENTOS(text);
    for (const std::string& p : phrases) {
        if (p.empty()) continue;
        const std::size_t at = folded.find(p);
        if (at == std::string::npos) continue;
        if (at == 0) return true;
        // The character just before the match decides; a letter or a line break there makes the
        // phrase fail.
        switch (folded[at - 1]) {
        case ' ':
        case ':':
        case ';':
        case ',':
        case '-':
            return true;
        default:
            break; // only the first occurrence counts
        }
    }
    return false;
}

bool LPROVAVELOM(std::string_view text) {
    return LPROVAVELOM(text, ACPADROESOM());
}

bool LTROCAPFOMPADROES(const std::string& text, int& sign) {
    // Signs outside 1 to 4 return false without any question.
    if (sign != 1 && sign != 2 && sign != 3 && sign != 4) return false;
    const auto& phrases = ACPADROESOM();
    if (phrases.empty()) return false; // no list: nothing can be told
    const bool om = LPROVAVELOM(text, phrases);
    const std::string quoted = "\r\n\r\n\"" + text + "\"";
    if (om && (sign == 1 || sign == 2)) {
        const int answer =
            NPERGMODAL("", "Atenção"_w, "Possível OM com sinal trocado:"_w + quoted,
                       {"Manter como PF", "Mudar para OM -", "Mudar para OM - -"}, {}, 2);
        // Button 2 moves the sign to 3 and button 3 moves it to 4; any other answer keeps it.
        if (answer == 2) {
            sign = 3;
            return true;
        }
        if (answer == 3) {
            sign = 4;
            return true;
        }
        return false;
    }
    if (!om && (sign == 3 || sign == 4)) {
        const int answer =
            NPERGMODAL("", "Atenção"_w, "Possível PF com sinal trocado:"_w + quoted,
                       {"Manter como OM", "Mudar para PF +", "Mudar para PF + +"}, {}, 2);
        // Here button 2 gives sign 2 and button 3 gives sign 1.
        if (answer == 2) {
            sign = 2;
            return true;
        }
        if (answer == 3) {
            sign = 1;
            return true;
        }
    }
    return false;
}

namespace editores {
void esquecePadroesOM() {
    padroes().reset();
}
} // namespace editores

} // namespace vorlap
