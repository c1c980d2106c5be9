#include "shell/ortografia.h"

#include "data/base/configdbf.h"
#include "data/base/internos.h"
#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/base/textosguardados.h"
#include "data/comentarios/comradbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/tabelas/basevorlane.h"
#include "data/textos/concritdbf.h"
#include "data/textos/congerdbf.h"
#include "platform/table/fileio.h"
#include "platform/table/workarea.h"
#include "shell/janelaprincipal.h"
#include "shell/servicos.h"
#include "support/files.h"
#include "support/nativeprocess.h"
#include "support/recortes.h"
#include "support/shellservices.h"
#include "support/tempfolders.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/ui/filedialog.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"

#include <QDateTime>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace vorlap {

namespace {

const std::string CR = "\r";
const std::string CRLF = "\r\n";

// A portion's text as it is written back: without leading blanks and line breaks, without
// trailing blanks, line breaks and NULs.
std::string aparaPorcao(const std::string& text) {
    const std::size_t first = text.find_first_not_of(std::string(" \r\n", 3));
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(std::string(" \r\n\0", 4));
    if (last == std::string::npos || last < first) return {};
    return text.substr(first, last - first + 1);
}

// The lines of a text, at CR LF, CR or LF.
std::vector<std::string> linhas(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    out.push_back(line);
    return out;
}

bool temLinhaDeIdentificador(const std::string& text) {
    for (const std::string& line : linhas(text))
        if (LEHLINID(line)) return true;
    return false;
}

// The UTF-8 sequence of each Windows-1252 byte, and back.
const std::unordered_map<std::string, char>& bytesDoUtf8() {
    static const std::unordered_map<std::string, char> map = [] {
        std::unordered_map<std::string, char> m;
        for (int b = 1; b < 256; ++b) {
            const std::string one(1, static_cast<char>(b));
            m.emplace(toUtf8(one), static_cast<char>(b));
        }
        return m;
    }();
    return map;
}

// Strict UTF-8 to Windows-1252: false for bytes that are not UTF-8; `representable` false when
// a character has no place in the code page (it becomes "?").
bool doUtf8(const std::string& in, std::string& out, bool& representable) {
    out.clear();
    representable = true;
    const auto& map = bytesDoUtf8();
    for (std::size_t i = 0; i < in.size();) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        std::size_t n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            n = 1;
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n > in.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(in[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp == 0) {
            out += '\0';
        } else {
            const auto it = map.find(in.substr(i, n));
            if (it != map.end()) {
                out += it->second;
            } else {
                out += '?';
                representable = false;
            }
        }
        i += n;
    }
    return true;
}

std::string cincoDigitos(double n) {
    char text[16];
    std::snprintf(text, sizeof text, "%05ld", static_cast<long>(n));
    return text;
}

// A portion's tag split into its kind, up to and with the first '_' ("ComREX_"), and the rest.
struct PartesDaTag {
    std::string kind, rest;
    explicit PartesDaTag(const std::string& tag) {
        const std::size_t under = tag.find('_');
        kind = under == std::string::npos ? tag : tag.substr(0, under + 1);
        if (under != std::string::npos) rest = tag.substr(under + 1);
    }
};

// Seeks the record of a portion's tag; the table, order and key, or false for a kind that
// names no table of the open evaluation.
bool registroDaTag(const std::string& tag, SHAREDDBF*& table, int& order, std::string& key) {
    if (!OBASESIS) return false;
    const PartesDaTag partes(tag);
    const std::string &kind = partes.kind, &rest = partes.rest;
    if (kind == "ComREX_" || kind == "ComRA_") {
        if (rest.size() < 8) return false;
        const long number = std::strtol(rest.substr(0, 5).c_str(), nullptr, 10);
        table = kind == "ComREX_" ? static_cast<SHAREDDBF*>(OBASESIS->oComRex.get())
                                  : static_cast<SHAREDDBF*>(OBASESIS->oComRa.get());
        order = 1;
        key = dados::cStrN(number, 5) + rest.substr(5, 3);
        return table != nullptr;
    }
    if (kind == "ConCrit_") {
        if (!OPARMSIS || !OPARMSIS->lConCrit) return false;
        table = OBASESIS->oConCrit.get();
        order = 1;
        key = dados::cStrN(NCANDSIS, 4) + dados::cPad(rest, 7);
        return table != nullptr;
    }
    if (kind == "ConGer_") {
        table = OBASESIS->oConGer.get();
        order = 1;
        key = dados::cStrN(NCANDSIS, 4);
        return table != nullptr;
    }
    return false;
}

// The comments of a table in the order of the named sort choice (the table's first order when
// it has none of that name).
void porcoesDeComentarios(SHAREDDBF& table, const std::string& orderName, const std::string& kind,
                          const std::string& codeField,
                          const std::function<bool(table::WorkArea&)>& wanted,
                          std::vector<PorcaoRevisao>& out, std::vector<std::string>& leftOut) {
    dados::AreaPropria a(table, 1);
    if (!a.ok()) return;
    const std::string key = table.cChaveOrdem(orderName);
    if (!key.empty()) table.NtxTemp(a.numero(), key);
    for (a->goTop(); !a->eof(); a->skip()) {
        if (!wanted(*a)) continue;
        const std::string tag =
            kind + cincoDigitos(dados::nCampo(*a, "NUMEX")) + dados::cCampo(*a, codeField);
        const std::string text = dados::cCampoDecripto(*a, "TEXTO");
        if (temLinhaDeIdentificador(text))
            leftOut.push_back(tag);
        else
            out.push_back({tag, text});
    }
    if (!key.empty()) table.FimNtxTemp(a.numero());
}

std::string codigoDoItem(const table::WorkArea& a) {
    return dados::semBrancosDireita(dados::cCampo(a, "CODCRIT"));
}

} // namespace

bool LEHLINID(const std::string& line) {
    return !line.empty() && line.front() == '[' && line.back() == ']';
}

std::vector<PorcaoRevisao> aPorcoesRevisao(const SelecaoRevisao& choice,
                                           std::vector<std::string>& leftOut) {
    std::vector<PorcaoRevisao> out;
    leftOut.clear();
    if (!OBASESIS) return out;
    CRITDBF* crit = OBASESIS->oCrit.get();
    auto selecionado = [crit](const std::string& code, const std::string& list) {
        return crit ? crit->lCodCritSel(code, list) : semBrancos(list) == "TODOS";
    };
    if (choice.lIndividuais && OBASESIS->oComRex) {
        porcoesDeComentarios(
            *OBASESIS->oComRex, "Ordem do Formulário 1B por Requisito"_w, "ComREX_", "CODREX",
            [&](table::WorkArea& a) {
                if (!selecionado(codigoDoItem(a), choice.cCodsIndividuais)) return false;
                return !choice.lSoProprios || dados::nCampo(a, "NUMEX") == NEXSIS;
            },
            out, leftOut);
    }
    if (choice.lEquipe && OBASESIS->oComRa) {
        porcoesDeComentarios(
            *OBASESIS->oComRa, "Ordem do Formulário 6 por Requisito"_w, "ComRA_", "CODRA",
            [&](table::WorkArea& a) {
                return !a.fieldGet("IGNRA").logical() &&
                       selecionado(codigoDoItem(a), choice.cCodsEquipe);
            },
            out, leftOut);
    }
    if (choice.lConclusoes && OPARMSIS && OPARMSIS->lConCrit && OBASESIS->oConCrit) {
        dados::AreaPropria a(*OBASESIS->oConCrit, 1);
        if (a.ok()) {
            for (a->goTop(); !a->eof(); a->skip()) {
                if (dados::nCampo(*a, "NUMCAND") != NCANDSIS) continue;
                const std::string code = codigoDoItem(*a);
                if (!selecionado(code, choice.cCodsConclusoes)) continue;
                const std::string tag = "ConCrit_" + semBrancos(code);
                const std::string text = dados::cCampoDecripto(*a, "TEXTO");
                if (temLinhaDeIdentificador(text))
                    leftOut.push_back(tag);
                else
                    out.push_back({tag, text});
            }
        }
    }
    if (choice.lGeral && OBASESIS->oConGer) {
        std::string text;
        dados::AreaPropria a(*OBASESIS->oConGer, 1);
        if (a.ok() && dados::lBusca(*a, dados::cStrN(NCANDSIS, 4)))
            text = dados::cCampoDecripto(*a, "TEXTO");
        if (temLinhaDeIdentificador(text))
            leftOut.push_back("ConGer_1");
        else
            out.push_back({"ConGer_1", text});
    }
    return out;
}

std::string cMarcadorRevisao(int year, int month, int day, int hour, int minute, int second) {
    char text[40];
    std::snprintf(text, sizeof text, "[Rev_%04d%02d%02d%02d:%02d:%02d]", year, month, day, hour,
                  minute, second);
    return text;
}

std::string cDocumentoRevisao(const std::string& marker,
                              const std::vector<PorcaoRevisao>& portions) {
    std::string doc = marker + CRLF + CRLF;
    for (const PorcaoRevisao& p : portions)
        doc += "[" + p.cTag + "]" + CRLF + CRLF + toUtf8(p.cTexto) + CRLF + CRLF;
    doc += marker + CRLF;
    return doc;
}

bool lLeDocumentoRevisao(const std::string& bytes, const std::string& marker,
                         const std::vector<std::string>& tags,
                         std::vector<PorcaoRevisao>& portions) {
    portions.clear();
    std::string text = bytes;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3); // a byte-order mark
    std::string plain;
    bool unused = true;
    if (!doUtf8(text, plain, unused)) return false;
    // Read again line by line: each portion knows whether its own text fits the code page.
    const std::vector<std::string> raw = linhas(text);
    if (raw.empty() || raw.front() != marker) return false;
    // The end of the portions: the closing marker, or the end of the document.
    std::size_t fim = 1;
    while (fim < raw.size() && raw[fim] != marker)
        ++fim;
    // The identifier lines of written tags, and how often each tag stands in the document.
    auto ordem = [&tags](const std::string& tag) {
        return static_cast<std::size_t>(std::find(tags.begin(), tags.end(), tag) - tags.begin());
    };
    std::map<std::size_t, std::string> linhasDeTag;
    std::map<std::string, int> vezes;
    for (std::size_t i = 1; i < fim; ++i) {
        if (!LEHLINID(raw[i])) continue;
        std::string tag;
        bool representable = true;
        doUtf8(raw[i].substr(1, raw[i].size() - 2), tag, representable);
        if (ordem(tag) == tags.size()) continue;
        linhasDeTag[i] = tag;
        ++vezes[tag];
    }
    auto ambigua = [&vezes](const std::string& tag) { return vezes[tag] > 1; };
    // A tag that stands more than once (a reviewer pasted a block holding it) could open any of
    // its copies: it opens none. The others open a portion at a tag still ahead in the written
    // order, each once.
    std::map<std::size_t, std::string> abertura; // line -> the tag whose portion opens there
    auto pending = tags.begin();
    for (const auto& [line, tag] : linhasDeTag) {
        if (ambigua(tag)) continue;
        const auto written = std::find(pending, tags.end(), tag);
        if (written == tags.end()) continue;
        pending = written + 1;
        abertura[line] = tag;
    }
    // A copy of a repeated tag stands in its place when the portions around it come before and
    // after it in the written order; otherwise it is the pasted copy, and the portion it stands
    // in is not written either (its text may hold another comment's).
    std::map<std::size_t, std::string> estragada; // opening line -> the repeated tag in it
    for (const auto& [line, tag] : linhasDeTag) {
        if (!ambigua(tag)) continue;
        const auto next = abertura.upper_bound(line);
        const bool antes = next == abertura.begin() || ordem(std::prev(next)->second) < ordem(tag);
        const bool depois = next == abertura.end() || ordem(next->second) > ordem(tag);
        if (!antes || !depois)
            if (next != abertura.begin()) estragada.emplace(std::prev(next)->first, tag);
    }
    // The portion whose text is being read (an index of `portions`; -1 for none), and whether
    // it is the text after a copy of a repeated tag.
    long current = -1;
    bool copia = false;
    std::vector<std::string> body;
    std::set<std::string> ambiguas;
    // The portion each line's text belongs to (an index of `portions`; -1 for none, kAntes for
    // the text before the first portion).
    constexpr long kAntes = -2;
    std::vector<long> dono(fim, -1);
    std::vector<std::string> antes; // the lines before the first portion
    auto junta = [](const std::vector<std::string>& lines, bool& representable) {
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i)
            joined += (i ? CRLF : std::string()) + lines[i];
        std::string converted;
        representable = true;
        doUtf8(joined, converted, representable);
        return aparaPorcao(converted);
    };
    auto fecha = [&] {
        if (current < 0) return;
        PorcaoRevisao& p = portions[static_cast<std::size_t>(current)];
        bool representable = true;
        const std::string text = junta(body, representable);
        if (copia) {
            p.acCopias.push_back(text);
        } else {
            p.cTexto = text;
            p.lRepresentavel = representable;
        }
        body.clear();
    };
    for (std::size_t i = 1; i < fim; ++i) {
        const auto opens = abertura.find(i);
        if (opens != abertura.end()) {
            fecha();
            const auto spoiled = estragada.find(i);
            portions.push_back({opens->second,
                                {},
                                true,
                                spoiled == estragada.end() ? std::string() : spoiled->second});
            current = static_cast<long>(portions.size()) - 1;
            copia = false;
            dono[i] = current;
            continue;
        }
        const auto tag = linhasDeTag.find(i);
        if (tag != linhasDeTag.end() && ambigua(tag->second)) {
            // Its text belongs to no portion that can be written; it is kept with the tag.
            fecha();
            if (ambiguas.insert(tag->second).second)
                portions.push_back({tag->second, {}, true, tag->second});
            current = static_cast<long>(std::find_if(portions.begin(), portions.end(),
                                                     [&tag](const PorcaoRevisao& p) {
                                                         return p.cTag == tag->second &&
                                                                p.cRepetida == tag->second;
                                                     }) -
                                        portions.begin());
            copia = true;
            continue;
        }
        // Any other bracket line (a reviewer's note) is text of the portion it stands in.
        if (current >= 0) {
            body.push_back(raw[i]);
            if (!copia) dono[i] = current;
        } else {
            antes.push_back(raw[i]);
            dono[i] = kAntes;
        }
    }
    fecha();
    // A written tag that opens no portion and stands no more than once lost its identifier line:
    // removed, changed (it no longer has the shape, or names another tag) or moved out of the
    // order. Its text stands where its line stood, before the next portion of the written order
    // that opened, and the moved line may stand elsewhere: the portions there may hold another
    // comment's text.
    std::set<std::string> abertas;
    for (const auto& [line, tag] : abertura)
        abertas.insert(tag);
    std::vector<std::string> antesDe; // the tags whose text may stand before the first portion
    auto marca = [&](std::size_t line, const std::string& gone) {
        if (line < 1 || line >= fim || dono[line] == -1) return;
        std::vector<std::string>& list =
            dono[line] == kAntes ? antesDe
                                 : portions[static_cast<std::size_t>(dono[line])].acSemCodigo;
        if (std::find(list.begin(), list.end(), gone) == list.end()) list.push_back(gone);
    };
    for (const std::string& gone : tags) {
        if (abertas.count(gone) || vezes[gone] > 1) continue;
        std::size_t next = fim;
        for (const auto& [line, tag] : abertura)
            if (ordem(tag) > ordem(gone)) {
                next = line;
                break;
            }
        marca(next - 1, gone);
        for (const auto& [line, tag] : linhasDeTag)
            if (tag == gone) marca(line, gone);
    }
    bool representable = true;
    const std::string before = junta(antes, representable);
    if (!antesDe.empty() && !before.empty()) {
        PorcaoRevisao first{{}, before, representable};
        first.acSemCodigo = antesDe;
        portions.insert(portions.begin(), std::move(first));
    }
    return true;
}

namespace {

// "[A], [B]": tags as the messages name them.
std::string entreColchetes(const std::vector<std::string>& tags) {
    std::string text;
    for (std::size_t k = 0; k < tags.size(); ++k)
        text += (k ? ", [" : "[") + tags[k] + "]";
    return text;
}

} // namespace

ResultadoRevisao GravaRevisao(const std::vector<PorcaoRevisao>& original,
                              const std::vector<PorcaoRevisao>& revised) {
    ResultadoRevisao result;
    std::map<std::string, std::string> before;
    for (const PorcaoRevisao& p : original)
        before.emplace(p.cTag, aparaPorcao(p.cTexto));
    // The revised text of a portion not written, when it holds something its record does not.
    auto guarda = [&result, &before](const std::string& tag, const std::string& why,
                                     const std::string& text) {
        const auto it = before.find(tag);
        if (text.empty() || (it != before.end() && text == it->second)) return;
        result.aTextos.push_back({tag, why, text});
    };
    std::set<std::string> seen;
    // The portions that may hold another's text, and those whose identifier line went.
    std::map<std::string, std::vector<std::string>> semCodigo;
    for (const PorcaoRevisao& p : revised) {
        // Text before the first portion, where the text of the first tags whose line went
        // stands.
        if (p.cTag.empty() && !p.acSemCodigo.empty() && before.count(p.acSemCodigo.front())) {
            const std::vector<std::string> others(p.acSemCodigo.begin() + 1, p.acSemCodigo.end());
            guarda(p.acSemCodigo.front(),
                   "linha de código removida ou alterada"_w +
                       (others.empty()
                            ? std::string()
                            : "; pode conter também o texto de "_w + entreColchetes(others)),
                   p.cTexto);
            continue;
        }
        // Only the portions the document was written with, each once: a tag the reviewer
        // made up or repeated never reaches a record.
        const auto it = before.find(p.cTag);
        if (it == before.end() || !seen.insert(p.cTag).second) continue;
        if (!p.acSemCodigo.empty()) semCodigo[p.cTag] = p.acSemCodigo;
        if (!p.cRepetida.empty()) result.aRepetidas.push_back({p.cTag, p.cRepetida});
        if (p.cRepetida == p.cTag) {
            for (std::size_t k = 0; k < p.acCopias.size(); ++k)
                guarda(p.cTag,
                       "código repetido: texto após a cópia "_w + std::to_string(k + 1) + " de " +
                           std::to_string(p.acCopias.size()),
                       p.acCopias[k]);
            continue;
        }
        if (!p.acSemCodigo.empty() || !p.cRepetida.empty()) {
            std::string why;
            if (!p.cRepetida.empty()) why = "contém uma cópia do código ["_w + p.cRepetida + "]";
            if (!p.acSemCodigo.empty())
                why += (why.empty() ? "" : "; ") + "pode conter o texto de "_w +
                       entreColchetes(p.acSemCodigo);
            guarda(p.cTag, why, p.cTexto);
            continue;
        }
        if (p.cTexto.empty() || p.cTexto == it->second) continue;
        if (!p.lRepresentavel) {
            result.acNaoGravadas.push_back(p.cTag);
            guarda(p.cTag, "caracteres que o Vorlane não aceita trocados por \"?\""_w, p.cTexto);
            continue;
        }
        SHAREDDBF* table = nullptr;
        int order = 1;
        std::string key;
        if (!registroDaTag(p.cTag, table, order, key)) continue;
        dados::AreaPropria a(*table, order);
        if (!a.ok() || !dados::lBusca(*a, key)) continue;
        const long record = a->recNo();
        const bool written = dados::lGravaRegistro(*table, *a, record, [&p](table::WorkArea& w) {
            return dados::GravaCripto(w, "TEXTO", p.cTexto);
        });
        if (written) {
            ++result.nGravadas;
        } else {
            result.acNaoGravadas.push_back(p.cTag);
            guarda(p.cTag, "registro em uso em outra cópia do programa"_w, p.cTexto);
        }
        dados::processaMensagens();
    }
    for (const PorcaoRevisao& p : original) {
        const auto it = semCodigo.find(p.cTag);
        if (it != semCodigo.end())
            result.aSemCodigo.push_back(*it);
        else if (!seen.count(p.cTag))
            result.aSemCodigo.push_back({p.cTag, {}});
    }
    return result;
}

namespace {

bool gravaArquivo(const std::string& path, const std::string& bytes) {
    table::FileHandle file(table::openFile(path, table::OpenMode::Replace));
    return file.valid() && table::writeAt(file.fd(), bytes.data(), bytes.size(), 0) &&
           table::syncFile(file.fd());
}

bool leArquivo(const std::string& path, std::string& bytes) {
    const table::FileHandle file(table::openFile(path, table::OpenMode::Read));
    if (!file.valid()) return false;
    const off_t size = table::fileSize(file.fd());
    if (size < 0) return false;
    bytes.assign(static_cast<std::size_t>(size), '\0');
    return size == 0 || table::readAt(file.fd(), bytes.data(), bytes.size(), 0);
}

bool ehPrograma(const std::string& path) {
    struct stat st;
    const std::string native = nativePath(path).string();
    return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(native.c_str(), X_OK) == 0;
}

// The tags of the portions not written back, for the final message.
std::string listaDeTags(const std::vector<std::string>& tags) {
    std::string text;
    for (const std::string& tag : tags)
        text += CR + "[" + tag + "]";
    return text;
}

// The program of the desktop for documents, asked with a probe document in the program folder.
std::string programaParaDocumentos() {
    const std::string probe = CCONCATDIR(CDIREXE(), "_FindExe.doc");
    if (!gravaArquivo(probe, probe)) return {};
    const std::string program = CNOMEEXEDOC(probe);
    table::removeFile(probe);
    return program;
}

} // namespace

bool LVRFORTOG(bool individual, CONTROLE* individualField, bool team, CONTROLE* teamField,
               bool conclusions, CONTROLE* conclusionsField, bool general,
               CAIXAEDICAO* programField) {
    if (!individual && !team && !conclusions && !general) {
        ALERTA("Você não selecionou nada para revisar."_w);
        return false;
    }
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (crit) {
        if (individual && !crit->lVrfLstCods({}, individualField, 0, -1, false)) return false;
        if (team && !crit->lVrfLstCods({}, teamField, 0, -1, false)) return false;
        if (conclusions && !crit->lVrfLstCods({}, conclusionsField, 0, 1, false)) return false;
    }
    const std::string program = programField ? semBrancos(programField->cTexto()) : std::string();
    if (program.empty()) {
        ALERTA("Indique o aplicativo que deseja acionar para verificar a ortografia.");
        if (programField) programField->RecebeFoco();
        return false;
    }
    if (!ehPrograma(program)) {
        ALERTA("O aplicativo "_w + program + " não foi localizado."_w);
        if (programField) programField->RecebeFoco();
        return false;
    }
    return true;
}

bool LORTOGRAFIA() {
    if (LATVOBSOLETA(1400)) return false;
    std::string program =
        OCONFIG ? semBrancos(OCONFIG->uValor("ExeRevisor", Value(std::string())).text())
                : std::string();
    if (program.empty()) program = programaParaDocumentos();
    auto pad = [](const std::string& text, std::size_t width) {
        return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
    };
    auto vProgram = std::make_shared<Value>(pad(program, 260));
    auto vInd = std::make_shared<Value>(false);
    auto vCodInd = std::make_shared<Value>(CPICTLISTA("TODOS", 60));
    auto vSoProprios = std::make_shared<Value>(true);
    auto vRa = std::make_shared<Value>(false);
    auto vCodRa = std::make_shared<Value>(CPICTLISTA("TODOS", 60));
    auto vConc = std::make_shared<Value>(false);
    auto vCodConc = std::make_shared<Value>(CPICTLISTA("TODOS", 20));
    auto vGeral = std::make_shared<Value>(false);

    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    const bool comConclusoes = OPARMSIS && OPARMSIS->lConCrit;
    const std::string nomeEx = OPARMSIS ? OPARMSIS->cNomeEX : std::string("Avaliador");
    const std::string iniRa = OPARMSIS ? OPARMSIS->cIniRA : std::string();
    const std::string niveis = crit ? crit->cTxtSaySel(0, -1) : std::string();
    const std::string nivel1 = crit ? crit->cTxtSaySel(0, 1) : std::string();

    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO("VerifOrtografica1", "Verificação Ortográfica"_w, true,
                                         false, OJANPRI, {}, state);
    int width = 200;
    std::vector<ROTULO*> texto = AOSAYTXTDLG(
        "Este recurso gera um documento temporário com as porções de texto selecionadas ao lado "
        "devidamente identificadas e aciona outro aplicativo (por exemplo, um processador de "
        "textos) para revisá-lo. Após a revisão, o Vorlane recupera os textos do documento e "
        "atualiza"_w +
            std::string(" os dados da avaliação."_w),
        width, dlg);
    CAIXAGRUPO* textos = SWGRUPO("Textos a revisar", true, dlg);
    CAIXAGRUPO* gerencia = SWGRUPO("Gerenciamento da revisão"_w, true, dlg);

    // Group of texts: check box, caption and code-list field of each kind.
    struct Bloco {
        CHECKBOX* caixa = nullptr;
        ROTULO* legenda = nullptr;
        CAIXAEDICAO* campo = nullptr;
    };
    auto bloco = [&](const std::string& caption, std::shared_ptr<Value> ticked,
                     const std::string& hint, const std::string& listCaption,
                     std::shared_ptr<Value> list, const std::string& listHint, double listWidth) {
        Bloco b;
        b.caixa = SWCHECKBOX(caption, dados::vinculoDe(ticked), {}, TAM_AUTO, textos, {}, hint);
        if (list) {
            b.legenda = SWROTULO(listCaption, POS_DIREITA, TAM_AUTO, TAM_AUTO, textos);
            b.campo =
                SWTEXTO(dados::vinculoDe(list), 32, listWidth, false, false, textos, {}, listHint);
        }
        return b;
    };
    Bloco ind =
        bloco("Comentários individuais"_w, vInd,
              "Assinale para verificar comentários individuais"_w, niveis, vCodInd,
              "Indique os "_w + niveis + " dos comentários individuais que deseja revisar"_w, -18);
    std::string numero = cincoDigitos(NEXSIS);
    CHECKBOX* soProprios = SWCHECKBOX(
        "Somente do " + nomeEx + " " + numero + " - " + semBrancos(CINIEXPROTEGIDA(NEXSIS)),
        dados::vinculoDe(vSoProprios), {}, TAM_AUTO, textos, {},
        "Assinale para selecionar somente comentários individuais desse "_w + nomeEx);
    Bloco ra = bloco(
        "Comentários do "_w + iniRa, vRa, "Assinale para verificar comentários do "_w + iniRa,
        niveis, vCodRa,
        "Indique os "_w + niveis + " dos comentários do "_w + iniRa + " que deseja revisar", -18);
    Bloco conc;
    if (comConclusoes) {
        const std::string palavra = CTRADUZTOKEN("criterio");
        conc = bloco("Conclusões por "_w + palavra, vConc,
                     "Assinale para verificar conclusões por "_w + palavra, nivel1, vCodConc,
                     "Indique os "_w + nivel1 + " das conclusões que deseja revisar"_w, -8);
    }
    Bloco geral = bloco("Conclusão Geral"_w, vGeral, "Assinale para verificar a conclusão geral"_w,
                        {}, nullptr, {}, 0);
    nomeia(ind.caixa, "individuais");
    nomeia(ind.campo, "codigosIndividuais");
    nomeia(soProprios, "soProprios");
    nomeia(ra.caixa, "equipe");
    nomeia(ra.campo, "codigosEquipe");
    nomeia(conc.caixa, "conclusoes");
    nomeia(conc.campo, "codigosConclusoes");
    nomeia(geral.caixa, "geral");

    std::vector<CONTROLE*> legendas{ra.legenda};
    if (conc.legenda) legendas.push_back(conc.legenda);
    ind.legenda->nMesmaLarg(legendas, TAM_AUTO);

    auto posiciona = [](Bloco& b, CONTROLE* above, CONTINENTE* group) {
        if (above)
            b.caixa->InfoPos(POS_ESQUERDA, group, 0, POS_ABAIXO, above, 8);
        else
            b.caixa->InfoPos(POS_ESQUERDA, group, 0, POS_TOPO, group, 0);
        if (b.campo) {
            b.campo->InfoPos(POS_DEPOIS, b.legenda, 4, POS_ABAIXO, b.caixa, 4);
            b.legenda->InfoPos(POS_ESQUERDA, b.caixa, 32, POS_CENTRO, b.campo, 0);
        }
    };
    posiciona(ind, nullptr, textos);
    soProprios->InfoPos(POS_ESQUERDA, ind.legenda, 0, POS_ABAIXO, ind.campo, 4);
    posiciona(ra, soProprios, textos);
    CONTROLE* ultimo = ra.campo;
    if (conc.caixa) {
        posiciona(conc, ultimo, textos);
        ultimo = conc.campo;
    }
    posiciona(geral, ultimo, textos);

    // Group of the review's program.
    ROTULO* lblApp = SWROTULO("Aplicativo", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, gerencia);
    CAIXAEDICAO* campoApp =
        SWTEXTO(dados::vinculoDe(vProgram), 1, -18, false, false, gerencia, {},
                "Indique qual aplicativo deseja utilizar para revisar suas porções de texto"_w);
    nomeia(campoApp, "aplicativo");
    BOTAO* localizar = SWBOTAO(
        "Localizar",
        [dlg, campoApp, vProgram] {
            campoApp->AtzVariavel();
            std::string start = semBrancos(vProgram->text());
            if (start.empty()) start = "/usr/bin";
            std::vector<FileFilter> filters{{"Aplicativos (*)", "*"}};
            const std::uintptr_t owner =
                dlg->oC3 ? static_cast<std::uintptr_t>(dlg->oC3->winId()) : 0;
            const std::string chosen =
                CSELARQ(owner, "Selecione o aplicativo para revisão ortográfica"_w, start, filters,
                        "", false, true);
            if (!chosen.empty()) {
                *vProgram = Value(chosen);
                campoApp->cTexto(chosen);
            }
        },
        TAM_AUTO, gerencia, {},
        "Abre janela para localizar e selecionar o aplicativo que fará a revisão ortográfica"_w);
    nomeia(localizar, "localizar");
    lblApp->InfoPos(POS_ESQUERDA, gerencia, 0, POS_TOPO, gerencia, 0);
    campoApp->InfoPos(POS_ESQUERDA, gerencia, 0, POS_ABAIXO, lblApp, 4);
    localizar->InfoPos(POS_DEPOIS, campoApp, 4, POS_CENTRO, campoApp, 0);

    texto.front()->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    textos->InfoPos(POS_DEPOIS, texto.front(), 8, POS_TOPO, dlg, 0);
    gerencia->InfoPos(POS_ESQUERDA, textos, 0, POS_ABAIXO, textos, 8);
    gerencia->InfoTam(1, 1, 0, 0);

    // Each group's caption, field (and the only-own box) follow its check box.
    auto atualiza = [](Bloco b, CONTROLE* extra) {
        return [b, extra](const Array&) {
            const bool on = b.caixa->lValor();
            if (b.legenda) b.legenda->Habilita(on);
            if (b.campo) b.campo->Habilita(on);
            if (extra) extra->Habilita(on);
            return Value();
        };
    };
    const Block DLGORTATZ1 = atualiza(ind, soProprios);
    const Block DLGORTATZ2 = atualiza(ra, nullptr);
    const Block DLGORTATZ3 = atualiza(conc, nullptr);
    ind.caixa->bFuncao = DLGORTATZ1;
    ra.caixa->bFuncao = DLGORTATZ2;
    if (conc.caixa) conc.caixa->bFuncao = DLGORTATZ3;
    DLGORTATZ1({});
    DLGORTATZ2({});
    if (conc.caixa) DLGORTATZ3({});

    dlg->NovoGrupo();
    auto confirmed = std::make_shared<bool>(false);
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    SWBOTOKCAN(ok, cancel, dlg, [=] {
        dlg->AtzVariavel();
        if (!LVRFORTOG(vInd->logical(), ind.campo, vRa->logical(), ra.campo, vConc->logical(),
                       conc.campo, vGeral->logical(), campoApp))
            return;
        *confirmed = true;
        dlg->lFim();
    });
    dlg->Abre(true, state, [campoApp] { campoApp->RecebeFoco(); });
    if (!*confirmed) return false;

    const std::string chosen = semBrancos(vProgram->text());
    if (OCONFIG) OCONFIG->NovoValor("ExeRevisor", Value(chosen));
    if (OJANPRI && !OJANPRI->lFimJanelas()) {
        ALERTA("Feche as outras janelas de trabalho para poder acionar a revisão ortográfica."_w);
        return true;
    }
    SelecaoRevisao choice;
    choice.lIndividuais = vInd->logical();
    choice.cCodsIndividuais = vCodInd->text();
    choice.lSoProprios = vSoProprios->logical();
    choice.lEquipe = vRa->logical();
    choice.cCodsEquipe = vCodRa->text();
    choice.lConclusoes = comConclusoes && vConc->logical();
    choice.cCodsConclusoes = vCodConc->text();
    choice.lGeral = vGeral->logical();
    ORTOGCONT(chosen, choice);
    return true;
}

namespace {

// Whether a program still has the document open: a process holding it among its open files,
// or the lock file an office suite writes beside the document it edits.
bool documentoEmUso(const std::string& document) {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::weakly_canonical(document, ec);
    if (ec) return false;
    const std::filesystem::path lock =
        path.parent_path() / (".~lock." + path.filename().string() + "#");
    if (std::filesystem::exists(lock, ec)) return true;
    const std::string self = std::to_string(::getpid());
    for (const auto& proc : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = proc.path().filename().string();
        if (pid.empty() ||
            !std::all_of(pid.begin(), pid.end(),
                         [](unsigned char c) { return std::isdigit(c) != 0; }) ||
            pid == self)
            continue;
        std::error_code fdError;
        for (const auto& fd : std::filesystem::directory_iterator(proc.path() / "fd", fdError)) {
            std::error_code linkError;
            if (std::filesystem::read_symlink(fd.path(), linkError) == path) return true;
        }
    }
    return false;
}

} // namespace

void REVMANUAL(const std::string& program, const std::string& document) {
    QPointer<QWidget> main = OJANPRI ? OJANPRI->oC3.data() : nullptr;
    const Qt::WindowStates before = main ? main->windowState() : Qt::WindowStates();
    auto restaura = [main, before] {
        if (main) {
            main->setWindowState(before);
            main->show();
        }
    };
    CAIXADIALOGO* popup =
        SWDIALOGOPOPUP("Revisão ortográfica manual"_w, true, OJANPRI, [] { return false; });
    // It stays on the screen while the main window is minimised.
    popup->FicaIndependente();
    int width = 300;
    std::vector<ROTULO*> labels = AOSAYTXTDLG(
        "O Vorlane acionou o aplicativo revisor e está aguardando o término da verificação "
        "ortográfica. Quando o documento revisado estiver pronto e salvo, clique o botão "_w +
            "\"Concluir\" para que as alterações possam ser processadas pelo Vorlane."_w,
        width, popup);
    popup->NovoGrupo();
    auto process = std::make_shared<long>(0);
    auto timer = std::make_shared<TEMPORIZADOR*>(nullptr);
    QPointer<QWidget> popupWidget = popup->oC3.data();
    BOTAO* concluir = SWBOTAO(
        "Concluir",
        [popup, timer, restaura] {
            if (*timer) (*timer)->Ativa(false);
            restaura();
            popup->Fim();
        },
        TAM_AUTO, popup);
    nomeia(concluir, "concluir");
    concluir->InfoPos(POS_DIREITA, popup, 0, POS_CENTRO, popup, 0);
    labels.front()->InfoPos(POS_ESQUERDA, popup, 0, POS_TOPO, popup, 0);
    popup->Abre(true, 1, [=] {
        if (main) main->showMinimized();
        *process = W32_LAUNCHAPPLICATION(program, " \"" + document + "\"", kShowNormal);
        // A program that hands the document to one already running ends at once, while the
        // review goes on there: the main window stays down as long as the document is open.
        *timer = (new TEMPORIZADOR)->Cria(popup, 1000, [timer, process, restaura, document] {
            if (W32_PROCESSSTILLACTIVE(*process) || documentoEmUso(document)) return;
            (*timer)->Ativa(false);
            restaura();
        });
        (*timer)->Ativa(true);
    });
    if (*process) W32_CLOSEHANDLE(*process);
}

void ORTOGCONT(const std::string& program, const SelecaoRevisao& choice) {
    const std::string folder = CNOVODIRTEMP();
    if (folder.empty()) return; // the folder's own message was shown
    const QDateTime now = QDateTime::currentDateTime();
    const std::string marker =
        cMarcadorRevisao(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                         now.time().minute(), now.time().second());
    const std::string original = CCONCATDIR(folder, "Original.txt");
    const std::string revised = CCONCATDIR(folder, "Revisado.txt");

    JANELA* wait = SWJANAGUARDE(OJANPRI, CR + "Gerando documento temporário..."_w);
    std::vector<std::string> leftOut;
    const std::vector<PorcaoRevisao> portions = aPorcoesRevisao(choice, leftOut);
    const bool written = gravaArquivo(original, cDocumentoRevisao(marker, portions));
    if (wait) wait->Fim();
    const std::string deixadas =
        leftOut.empty() ? std::string()
                        : CR + CR +
                              "Não foram incluídas na revisão as porções de texto que contêm "
                              "linhas no formato dos códigos de identificação:"_w +
                              listaDeTags(leftOut);
    auto termina = [&folder] { MATADIRTEMP(folder); };
    if (!written) {
        ALERTA("Não foi possível criar o documento temporário."_w);
        termina();
        return;
    }
    if (portions.empty()) {
        ALERTA("Nenhuma porção de texto se encaixou na seleção."_w + deixadas);
        termina();
        return;
    }
    if (!LCOPIAARQ(original, revised)) {
        termina();
        return;
    }
    INFORMACAO(
        "O Vorlane será minimizado e o aplicativo indicado para revisar o documento temporário "
        "será acionado. Quando a revisão terminar, feche o aplicativo e o Vorlane será restaurado "
        "para processar as alterações."_w +
        CR + CR +
        "IMPORTANTE 1: Não deixe a revisão alterar os códigos que identificam as porções "
        "de texto. "_w +
        "Se isso ocorrer, as porções de texto afetadas serão ignoradas pelo Vorlane. "_w +
        "No caso de um processador de textos, ligar a opção de \"Ignorar palavras com números\" "
        "facilita a preservação dos códigos."_w +
        CR + CR +
        "IMPORTANTE 2: Salve o documento revisado antes de fechar o aplicativo, mas não em outra "
        "pasta para não comprometer o sigilo de sua avaliação. "_w +
        "Não empregue nenhum tipo de formatação, salve apenas texto puro."_w);
    REVMANUAL(program, revised);

    if (!LEHARQ(original) || !LEHARQ(revised)) {
        ALERTA("Os documentos temporários não foram localizados."_w + CR +
               "A revisão foi cancelada."_w);
        termina();
        return;
    }
    if (LARQSIGUAIS(original, revised)) {
        INFORMACAO("A revisão foi concluída e nenhuma correção foi feita."_w + deixadas);
        termina();
        return;
    }
    if (!LCONFIRMACAO("Deseja efetivar as alterações feitas na revisão?"_w)) {
        termina();
        return;
    }
    std::string bytes;
    if (!leArquivo(revised, bytes)) {
        ALERTA("Não foi possível abrir o documento com o resultado da revisão."_w);
        termina();
        return;
    }
    std::vector<std::string> tags;
    for (const PorcaoRevisao& p : portions)
        tags.push_back(p.cTag);
    std::vector<PorcaoRevisao> back;
    if (!lLeDocumentoRevisao(bytes, marker, tags, back)) {
        ALERTA("O formato do documento com o resultado da revisão é inválido."_w);
        termina();
        return;
    }
    JANELA* processing =
        SWJANAGUARDE(OJANPRI, CR + "Processando documento temporário revisado..."_w);
    const ResultadoRevisao result = GravaRevisao(portions, back);
    if (processing) processing->Fim();
    termina();
    INFORMACAO(cMensagemRevisao(result) + deixadas);
    // The examiner's corrections that were not written, to be copied before they go.
    const std::string naoGravados = cTextosNaoGravados(result);
    if (!naoGravados.empty())
        MOSTRATEXTORECUPERADO("TextoRevisado", "Verificação ortográfica"_w,
                              "Os textos revisados abaixo não foram gravados."_w, naoGravados);
}

std::string cMensagemRevisao(const ResultadoRevisao& result) {
    std::string message = result.nGravadas > 0
                              ? "A revisão foi concluída."_w
                              : "A revisão foi concluída e nenhuma correção foi feita."_w;
    if (!result.acNaoGravadas.empty())
        message += CR + CR +
                   "As porções de texto abaixo não foram atualizadas porque contêm caracteres "
                   "que o Vorlane não aceita ou porque seus registros estão em uso em outra "
                   "cópia do programa:"_w +
                   listaDeTags(result.acNaoGravadas);
    if (!result.aRepetidas.empty()) {
        message += CR + CR +
                   "As porções de texto abaixo não foram atualizadas porque um código de "
                   "identificação aparece mais de uma vez no documento revisado, e não se sabe "
                   "a que texto cada cópia pertence:"_w;
        for (const auto& [tag, repeated] : result.aRepetidas)
            message += CR + "[" + tag + "]" +
                       (tag == repeated ? " (código repetido)"_w
                                        : " (contém uma cópia do código ["_w + repeated + "])");
    }
    if (!result.aSemCodigo.empty()) {
        message += CR + CR +
                   "As porções de texto abaixo não foram atualizadas porque uma linha de código "
                   "de identificação foi removida ou alterada no documento revisado, e não se "
                   "sabe a que porção pertence o texto que a seguia:"_w;
        for (const auto& [tag, gone] : result.aSemCodigo) {
            message += CR + "[" + tag + "]";
            if (gone.empty()) {
                message += " (linha de código removida ou alterada)"_w;
                continue;
            }
            message += " (pode conter o texto de ";
            for (std::size_t k = 0; k < gone.size(); ++k)
                message += (k ? ", [" : "[") + gone[k] + "]";
            message += ")";
        }
    }
    return message;
}

namespace {

// The comment or conclusion a tag names, as the examiner knows it ("" for a tag of no kind).
std::string nomeDaTag(const std::string& tag) {
    const PartesDaTag partes(tag);
    const std::string &kind = partes.kind, &rest = partes.rest;
    if (kind == "ConGer_") return "Conclusão Geral"_w;
    if (kind == "ConCrit_") return "Conclusão para "_w + CTRADUZTOKEN("o criterio") + " " + rest;
    if ((kind != "ComREX_" && kind != "ComRA_") || rest.size() < 8) return {};
    const std::string code = rest.substr(5, 3);
    std::string name = kind == "ComREX_"
                           ? "Comentário individual "_w + code
                           : "Comentário do "_w + (OPARMSIS ? OPARMSIS->cIniRA : "") + " " + code;
    const std::string examiner = OPARMSIS ? semBrancos(OPARMSIS->cNomeEX) : std::string();
    name += " do " + (examiner.empty() ? std::string() : examiner + " ") + rest.substr(0, 5);
    SHAREDDBF* table = nullptr;
    int order = 1;
    std::string key;
    if (registroDaTag(tag, table, order, key)) {
        dados::AreaPropria a(*table, order);
        if (a.ok() && dados::lBusca(*a, key)) {
            const std::string topic = codigoDoItem(*a);
            if (!topic.empty()) name += ", " + CTRADUZTOKEN("topico") + " " + topic;
        }
    }
    return name;
}

} // namespace

std::string cTextosNaoGravados(const ResultadoRevisao& result) {
    std::vector<std::string> parts;
    for (const TextoNaoGravado& t : result.aTextos) {
        std::string name = "[" + t.cTag + "]";
        const std::string about = nomeDaTag(t.cTag);
        if (!about.empty()) name += " " + about;
        if (!t.cMotivo.empty()) name += " (" + t.cMotivo + ")";
        parts.push_back(cParteGuardada(name, t.cTexto));
    }
    return cJuntaPartes(parts);
}

} // namespace vorlap
