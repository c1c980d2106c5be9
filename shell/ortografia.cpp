/*
 * Sends evaluation texts to an outside program for review and writes the corrected texts back to
 * their records. LORTOGRAFIA's dialog gathers a SelecaoRevisao and hands it to ORTOGCONT.
 * ORTOGCONT collects the chosen comments and conclusions with aPorcoesRevisao and writes them into
 * a temporary document: the texts stand between two copies of a timestamp marker, each under an
 * identifier line "[tag]". It then launches the program through REVMANUAL and waits for it.
 * lLeDocumentoRevisao splits the revised file back into texts and needs the tags in the order they
 * were written; GravaRevisao stores each changed text, and cMensagemRevisao and cTextosNaoGravados
 * report what could not be placed or stored. The open evaluation, its parameters and the current
 * candidate and examiner numbers come from the shared globals OBASESIS, OPARMSIS, NCANDSIS and
 * NEXSIS.
 */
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

// CR alone separates the lines of the messages shown to the examiner; CRLF ends the lines of the
// temporary document.
const std::string CR = "\r";
const std::string CRLF = "\r\n";

// A portion's text as it is written back: without leading blanks and line breaks, without
// trailing blanks, line breaks and NULs.
std::string aparaPorcao(const std::string& text) {
    // Leading trim set is blank, CR and LF only; a NUL at the start is kept as text.
    const std::size_t first = text.find_first_not_of(std::string(" \r\n", 3));
    if (first == std::string::npos) return {};
    // The explicit length 4 is what puts the NUL into the set: built from the literal alone, the
    // string would stop before it. For " \0" the first kept char is the NUL at 1, no char survives
    // the trailing set, and the result is "".
    const std::size_t last = text.find_last_not_of(std::string(" \r\n\0", 4));
    // Every char before `first` also belongs to the trailing set, so `last` can fall before
    // `first` only as npos; both cases give an empty text.
    if (last == std::string::npos || last < first) return {};
    return text.substr(first, last - first + 1);
}

// The lines of a text, at CR LF, CR or LF.
std::vector<std::string> linhas(const std::string& text) {
    // Each CR LF pair counts as one break, while a lone CR or LF counts as one each. A text ending
    // in a break yields a final empty line: "a\r\nb\n" gives {"a", "b", ""}, and "" gives {""}.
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

// A text holding a line like "[x]" could not be told apart from a portion's identifier line once
// written, so its portion is left out of the review.
bool temLinhaDeIdentificador(const std::string& text) {
    for (const std::string& line : linhas(text))
        if (LEHLINID(line)) return true;
    return false;
}

// The UTF-8 sequence of each Windows-1252 byte, and back.
const std::unordered_map<std::string, char>& bytesDoUtf8() {
    // Built once, on first use, by converting each byte 1 to 255 alone through toUtf8 and keying
    // the result by its UTF-8 sequence. Byte 0 is left out and handled by doUtf8 itself. When two
    // bytes give the same sequence, emplace keeps the lower byte.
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
    // Decodes one sequence per step to validate it, but the Windows-1252 byte is found by looking
    // up the raw sequence in the map, not the code point. "é" as C3 A9 decodes to 0xE9 and maps
    // back to the byte whose toUtf8 is C3 A9.
    out.clear();
    representable = true;
    const auto& map = bytesDoUtf8();
    for (std::size_t i = 0; i < in.size();) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        std::size_t n = 0;
        char32_t cp = 0;
        // The lead byte fixes the sequence length. A continuation byte (80 to BF), C0, C1 and F5
        // to FF cannot start a sequence, so the whole input is refused.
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
        // A sequence cut off by the end of the input is refused.
        if (i + n > in.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(in[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong three- and four-byte forms, values past 0x10FFFF and surrogate halves are
        // refused; overlong two-byte forms never get here because the lead range starts at C2.
        if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        // NUL has no key in the map, so it is copied directly.
        if (cp == 0) {
            out += '\0';
        } else {
            const auto it = map.find(in.substr(i, n));
            if (it != map.end()) {
                out += it->second;
            } else {
                // A valid character outside the code page is kept as "?", and the caller learns
                // through `representable` that the text lost something.
                out += '?';
                representable = false;
            }
        }
        i += n;
    }
    return true;
}

// Truncates toward zero and pads to five digits: 42.7 gives "00042". A number of more digits keeps
// them all, so the tag grows longer.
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
    // No open evaluation, no record: every kind needs OBASESIS's tables.
    if (!OBASESIS) return false;
    const PartesDaTag partes(tag);
    const std::string &kind = partes.kind, &rest = partes.rest;
    if (kind == "ComREX_" || kind == "ComRA_") {
        // The rest must hold five number characters then three code characters, as
        // porcoesDeComentarios builds them. "ComRA_00042ABC" seeks cStrN(42, 5) + "ABC" in the
        // team table.
        if (rest.size() < 8) return false;
        const long number = std::strtol(rest.substr(0, 5).c_str(), nullptr, 10);
        table = kind == "ComREX_" ? static_cast<SHAREDDBF*>(OBASESIS->oComRex.get())
                                  : static_cast<SHAREDDBF*>(OBASESIS->oComRa.get());
        order = 1;
        key = dados::cStrN(number, 5) + rest.substr(5, 3);
        return table != nullptr;
    }
    if (kind == "ConCrit_") {
        // Conclusions per criterion exist only when the evaluation's parameters enable them, as in
        // aPorcoesRevisao.
        if (!OPARMSIS || !OPARMSIS->lConCrit) return false;
        table = OBASESIS->oConCrit.get();
        order = 1;
        // The code was written without blanks in the tag, so it is padded back to seven characters
        // after the candidate's number to match the record's key.
        key = dados::cStrN(NCANDSIS, 4) + dados::cPad(rest, 7);
        return table != nullptr;
    }
    if (kind == "ConGer_") {
        table = OBASESIS->oConGer.get();
        order = 1;
        // The general conclusion is keyed by the candidate alone; the "1" after the kind is never
        // read.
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
    // A work area of its own on order 1, so the table's shared position and order are left as they
    // were.
    dados::AreaPropria a(table, 1);
    if (!a.ok()) return;
    // A temporary order is built only when the table knows the named order, and it is ended after
    // the loop under the same condition; without it the records come in order 1.
    const std::string key = table.cChaveOrdem(orderName);
    if (!key.empty()) table.NtxTemp(a.numero(), key);
    for (a->goTop(); !a->eof(); a->skip()) {
        if (!wanted(*a)) continue;
        // The tag joins the kind, the five-digit examiner number and the record's code field, the
        // layout registroDaTag takes apart again to find the record.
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

// The item's criterion code, without trailing blanks, as the selection lists and name messages use
// it.
std::string codigoDoItem(const table::WorkArea& a) {
    return dados::semBrancosDireita(dados::cCampo(a, "CODCRIT"));
}

} // namespace

// Any line that starts with '[' and ends with ']' counts, "[]" included; the marker lines match as
// well, which is why lLeDocumentoRevisao stops at the closing marker before looking for tags.
bool LEHLINID(const std::string& line) {
    return !line.empty() && line.front() == '[' && line.back() == ']';
}

// Portions come in a fixed order: individual comments, team comments, conclusions per criterion,
// then the general conclusion. This order is the written order, and ORTOGCONT passes the tags back
// to lLeDocumentoRevisao in it. Portions whose text already holds an identifier-like line go to
// `leftOut` instead.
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
                // With "only own" ticked, only the records of the examiner NEXSIS are taken.
                return !choice.lSoProprios || dados::nCampo(a, "NUMEX") == NEXSIS;
            },
            out, leftOut);
    }
    if (choice.lEquipe && OBASESIS->oComRa) {
        porcoesDeComentarios(
            *OBASESIS->oComRa, "Ordem do Formulário 6 por Requisito"_w, "ComRA_", "CODRA",
            [&](table::WorkArea& a) {
                // Team comments marked IGNRA are never offered for review.
                return !a.fieldGet("IGNRA").logical() &&
                       selecionado(codigoDoItem(a), choice.cCodsEquipe);
            },
            out, leftOut);
    }
    if (choice.lConclusoes && OPARMSIS && OPARMSIS->lConCrit && OBASESIS->oConCrit) {
        dados::AreaPropria a(*OBASESIS->oConCrit, 1);
        if (a.ok()) {
            for (a->goTop(); !a->eof(); a->skip()) {
                // Only the current candidate's conclusions are taken; the loop reads the whole
                // table in order 1.
                if (dados::nCampo(*a, "NUMCAND") != NCANDSIS) continue;
                const std::string code = codigoDoItem(*a);
                if (!selecionado(code, choice.cCodsConclusoes)) continue;
                // The code loses its blanks here; registroDaTag pads it back to seven when
                // writing.
                const std::string tag = "ConCrit_" + semBrancos(code);
                const std::string text = dados::cCampoDecripto(*a, "TEXTO");
                if (temLinhaDeIdentificador(text))
                    leftOut.push_back(tag);
                else
                    out.push_back({tag, text});
            }
        }
    }
    // This portion is added even when the candidate has no record, with an empty text.
    // GravaRevisao then finds no record for it and writes nothing.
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

// The format is "[Rev_" with a four-digit year, then two digits each for month, day and hour, then
// ":mm:ss" and "]". Being a bracketed line, it must differ from every tag line, and the seconds
// make one run's marker unlikely to match another's.
std::string cMarcadorRevisao(int year, int month, int day, int hour, int minute, int second) {
    char text[40];
    std::snprintf(text, sizeof text, "[Rev_%04d%02d%02d%02d:%02d:%02d]", year, month, day, hour,
                  minute, second);
    return text;
}

// Layout: marker, blank line, then for each portion "[tag]", a blank line, its text converted from
// Windows-1252 to UTF-8 and a blank line, and finally the marker again. Tags are written
// unconverted.
std::string cDocumentoRevisao(const std::string& marker,
                              const std::vector<PorcaoRevisao>& portions) {
    std::string doc = marker + CRLF + CRLF;
    for (const PorcaoRevisao& p : portions)
        doc += "[" + p.cTag + "]" + CRLF + CRLF + toUtf8(p.cTexto) + CRLF + CRLF;
    doc += marker + CRLF;
    return doc;
}

bool lLeDocumentoRevisao(const std::string& bytes, const std::string& marker,
                         const std::vector<std::string>& tags, DocumentoRevisado& read) {
    // `read` is emptied first, so a refused document leaves nothing behind from an earlier read.
    read = {};
    std::string text = bytes;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3); // a byte-order mark
    std::string plain;
    bool unused = true;
    // The whole document must be valid UTF-8 or it is refused; the converted text is not kept,
    // since each line is converted again below.
    if (!doUtf8(text, plain, unused)) return false;
    // Read again line by line: each text knows whether it fits the code page.
    const std::vector<std::string> raw = linhas(text);
    // The first line must equal this run's marker exactly; a file from another run or a changed
    // marker is refused.
    if (raw.empty() || raw.front() != marker) return false;
    // The end of the portions: the closing marker, or the end of the document.
    std::size_t fim = 1;
    // The closing marker is optional. Lines after it are ignored, and without it the portions run
    // to the end of the file.
    while (fim < raw.size() && raw[fim] != marker)
        ++fim;
    const std::size_t n = tags.size();
    std::map<std::string, std::size_t> ordem; // a written tag -> its place in the written order
    for (std::size_t k = 0; k < n; ++k)
        ordem.emplace(tags[k], k);
    // The identifier lines of written tags (line -> the tag's place), and how often each stands.
    std::map<std::size_t, std::size_t> linhasDeTag;
    std::vector<int> vezes(n, 0);
    for (std::size_t i = 1; i < fim; ++i) {
        if (!LEHLINID(raw[i])) continue;
        std::string tag;
        bool representable = true;
        // The bracketed text is converted like any text before it is looked up; a bracketed line
        // that names no written tag stays ordinary text.
        doUtf8(raw[i].substr(1, raw[i].size() - 2), tag, representable);
        const auto written = ordem.find(tag);
        if (written == ordem.end()) continue;
        linhasDeTag[i] = written->second;
        ++vezes[written->second];
    }
    // A tag that stands once opens its portion when every other tag that stands once stands on
    // its side of it in the written order: it is taken to stand where it was written. A tag
    // that stands more than once opens nothing, since any of its lines may be the pasted one.
    std::vector<std::size_t> unicas; // the tags that stand once, in the document's order
    // linhasDeTag is ordered by line, so `unicas` lists the once-standing tags in document order.
    for (const auto& [line, k] : linhasDeTag)
        if (vezes[k] == 1) unicas.push_back(k);
    // menorDepois[j] is the smallest written place among unicas[j..]; the extra slot holds n so
    // the last tag always passes the test below.
    std::vector<std::size_t> menorDepois(unicas.size() + 1, n);
    for (std::size_t j = unicas.size(); j-- > 0;)
        menorDepois[j] = std::min(unicas[j], menorDepois[j + 1]);
    std::vector<bool> abre(n, false);
    std::vector<std::size_t> aberturas; // the opening tags, in the document's (and written) order
    std::size_t maiorAntes = 0;         // the greatest place among the tags before
    // A tag opens when its place is above all once-standing tags before it and below all after it.
    // Written A(0), B(1), C(2) but standing A, C, B gives menorDepois {0, 1, 1, 3}: A opens; C
    // fails 2 < 1; B fails 1 > 2. B and C both end up out of order.
    for (std::size_t j = 0; j < unicas.size(); ++j) {
        // The first tag needs its own case, because maiorAntes starts at 0 and a tag at place 0 is
        // not greater than it.
        const bool depoisDosAnteriores = j == 0 || unicas[j] > maiorAntes;
        if (depoisDosAnteriores && unicas[j] < menorDepois[j + 1]) {
            abre[unicas[j]] = true;
            aberturas.push_back(unicas[j]);
        }
        maiorAntes = j == 0 ? unicas[j] : std::max(maiorAntes, unicas[j]);
    }
    for (std::size_t k = 0; k < n; ++k) {
        PorcaoLida p;
        p.cTag = tags[k];
        p.nVezes = vezes[k];
        // Standing more than once gives Repetida, never gives Ausente, and once gives Abre or
        // ForaDeOrdem depending on the test above.
        p.eLinha = vezes[k] > 1    ? LinhaDaTag::Repetida
                   : vezes[k] == 0 ? LinhaDaTag::Ausente
                   : abre[k]       ? LinhaDaTag::Abre
                                   : LinhaDaTag::ForaDeOrdem;
        read.aPorcoes.push_back(p);
    }
    // The document in parts, each from an opening line up to the next (the first before any):
    // a part holds the text of its opening and may hold the texts of the portions written
    // between its opening and the next, [de, ate) in the written order. Within a part, the
    // line of any other written tag starts a text of its own.
    struct Parte {
        long abertura;
        std::size_t de, ate;
        std::vector<std::size_t> trechos;
    };
    // The first part has no opening (-1) and spans the places written before the first opening, or
    // all of them when nothing opens: text before any opening line may belong to any of those
    // portions.
    std::vector<Parte> partes{{-1, 0, aberturas.empty() ? n : aberturas.front(), {}}};
    std::vector<int> copias(n, 0);
    // Before any tag line, cabeca is -1, so leading text has no tag.
    long cabeca = -1; // the tag of the line the text being read follows; -1 before the first
    std::vector<std::string> body;
    // Each text is its lines joined with CRLF, then converted to Windows-1252 (lRepresentavel
    // turns false when a char became "?") and trimmed as aparaPorcao does.
    auto fecha = [&] {
        std::string joined;
        for (std::size_t i = 0; i < body.size(); ++i)
            joined += (i ? CRLF : std::string()) + body[i];
        body.clear();
        TrechoRevisado t;
        doUtf8(joined, t.cTexto, t.lRepresentavel);
        t.cTexto = aparaPorcao(t.cTexto);
        // Empty text before the first tag line is dropped. Text after a tag line is kept even when
        // empty, so an opening always gets an nTrecho.
        if (cabeca < 0 && t.cTexto.empty()) return;
        if (cabeca >= 0) {
            const auto k = static_cast<std::size_t>(cabeca);
            t.cTag = tags[k];
            // The copies of a repeated tag are numbered 1, 2, ... in document order, for the
            // messages of GravaRevisao.
            if (vezes[k] > 1) t.nCopia = ++copias[k];
            if (abre[k]) read.aPorcoes[k].nTrecho = static_cast<long>(read.aTrechos.size());
        }
        // The text joins the part now at the back. The main loop calls fecha before pushing a new
        // part, so the text after a line belongs to the part that line stood in.
        partes.back().trechos.push_back(read.aTrechos.size());
        read.aTrechos.push_back(std::move(t));
    };
    for (std::size_t i = 1; i < fim; ++i) {
        const auto tag = linhasDeTag.find(i);
        if (tag == linhasDeTag.end()) {
            // Any other line, in brackets or not, is text where it stands.
            body.push_back(raw[i]);
            continue;
        }
        // A tag line ends the text gathered so far, whether it opens or not.
        fecha();
        const std::size_t k = tag->second;
        cabeca = static_cast<long>(k);
        // A line that does not open starts a new text within the current part instead of a new
        // part.
        if (!abre[k]) continue;
        // partes holds the leading part plus one per opening so far, so its size is the index in
        // `aberturas` of the next opening. After the first opening is pushed, the size is 2 and
        // aberturas[1] is the second opening.
        const std::size_t seguinte = partes.size(); // the place in `aberturas` of the next one
        partes.push_back(
            {cabeca, k + 1, seguinte < aberturas.size() ? aberturas[seguinte] : n, {}});
    }
    // The text after the last tag line, up to the closing marker or the end of the file.
    fecha();
    // What each text may hold besides the text of the line it follows: the texts of the
    // portions written within its part and, after a line that does not open, the rest of the
    // text of the part's opening. A part that spans portions written after its opening, or in
    // which another written tag's line stands (a line the reviewer moved or pasted there, or
    // the pasted copy may be the one in its place), may give its opening another's text or only
    // part of its own: the opening is not written.
    auto nomes = [&tags](const std::set<std::size_t>& places) {
        std::vector<std::string> out;
        for (std::size_t k : places)
            out.push_back(tags[k]);
        return out;
    };
    // perdidas holds the places written between this part's opening and the next. Their lines
    // stood elsewhere or not at all, so their text may be inside this part.
    for (const Parte& parte : partes) {
        std::set<std::size_t> perdidas;
        for (std::size_t k = parte.de; k < parte.ate; ++k)
            perdidas.insert(k);
        std::set<std::size_t> copiadas, textoDe;
        for (std::size_t t : parte.trechos) {
            TrechoRevisado& trecho = read.aTrechos[t];
            // Each text may hold the texts of the lost portions and of the part's opening, except
            // for the portion it follows.
            std::set<std::size_t> outras = perdidas;
            if (parte.abertura >= 0) outras.insert(static_cast<std::size_t>(parte.abertura));
            if (!trecho.cTag.empty()) {
                const std::size_t k = ordem[trecho.cTag];
                outras.erase(k);
                // A foreign tag line inside the part makes the opening suspect. A repeated tag
                // counts as a copy; a tag that stands once counts as a portion whose text the
                // opening may hold.
                if (static_cast<long>(k) != parte.abertura)
                    (vezes[k] > 1 ? copiadas : textoDe).insert(k);
            }
            trecho.acTextoDe = nomes(outras);
        }
        // The leading part has no opening to report on; only its texts' acTextoDe are set.
        if (parte.abertura < 0) continue;
        // A lost portion not seen as a copy is one whose text the opening may hold.
        for (std::size_t k : perdidas)
            if (!copiadas.count(k)) textoDe.insert(k);
        PorcaoLida& p = read.aPorcoes[static_cast<std::size_t>(parte.abertura)];
        p.acCopias = nomes(copiadas);
        p.acTextoDe = nomes(textoDe);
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

// Why a portion whose identifier line opens nothing was not written.
std::string motivoDaLinha(LinhaDaTag line) {
    switch (line) {
    case LinhaDaTag::Ausente:
        return "linha de código removida ou alterada"_w;
    case LinhaDaTag::ForaDeOrdem:
        return "linha de código fora de ordem"_w;
    case LinhaDaTag::Repetida:
        return "código repetido"_w;
    case LinhaDaTag::Abre:
        break;
    }
    return {};
}

// The singular wording is used for one tag, the plural for more.
std::string motivoDasCopias(const std::vector<std::string>& copied) {
    return (copied.size() == 1 ? "contém uma cópia do código "_w : "contém cópias dos códigos "_w) +
           entreColchetes(copied);
}

std::string motivoDoTexto(const std::vector<std::string>& others) {
    return "pode conter o texto de " + entreColchetes(others);
}

// Why a portion was not written: its line, or what stands with its text.
std::string motivoDaPorcao(const PorcaoLida& p) {
    if (p.eLinha != LinhaDaTag::Abre) return motivoDaLinha(p.eLinha);
    std::string why = p.acCopias.empty() ? std::string() : motivoDasCopias(p.acCopias);
    if (!p.acTextoDe.empty()) why += (why.empty() ? "" : "; ") + motivoDoTexto(p.acTextoDe);
    return why;
}

// The other portions whose text a shown text may hold, after why it is shown.
std::string tambem(const std::vector<std::string>& others) {
    return others.empty() ? std::string()
                          : "; pode conter também o texto de "_w + entreColchetes(others);
}

} // namespace

// Works through the texts in document order. Only the text that a portion's opening line
// introduces can be written, and only when lGravavel allows it, the text changed, and it fits the
// code page. Every other changed text is kept in aTextos with its reason.
ResultadoRevisao GravaRevisao(const std::vector<PorcaoRevisao>& original,
                              const DocumentoRevisado& revised) {
    ResultadoRevisao result;
    std::map<std::string, std::string> before;
    // The originals are trimmed like the texts read back, so an untouched portion compares equal
    // and is not rewritten.
    for (const PorcaoRevisao& p : original)
        before.emplace(p.cTag, aparaPorcao(p.cTexto));
    // Only the portions the document was written with reach a record.
    std::map<std::string, const PorcaoLida*> lidas;
    // lidas points into `revised`, which must outlive this function's loop; tags not in the
    // original never reach a record.
    for (const PorcaoLida& p : revised.aPorcoes)
        if (before.count(p.cTag)) lidas.emplace(p.cTag, &p);
    // The revised text of a portion not written, when it holds something its record does not.
    auto guarda = [&result, &before](const std::string& tag, const std::string& why,
                                     const std::string& text) {
        const auto it = before.find(tag);
        if (text.empty() || (it != before.end() && text == it->second)) return;
        result.aTextos.push_back({tag, why, text});
    };
    for (std::size_t i = 0; i < revised.aTrechos.size(); ++i) {
        const TrechoRevisado& t = revised.aTrechos[i];
        const auto lida = lidas.find(t.cTag);
        if (lida == lidas.end()) {
            // The text before the first identifier line, shown under the first portion whose
            // text may stand there.
            if (!t.cTag.empty() || t.acTextoDe.empty()) continue;
            const auto first = lidas.find(t.acTextoDe.front());
            if (first == lidas.end()) continue;
            guarda(first->first,
                   motivoDaLinha(first->second->eLinha) +
                       tambem({t.acTextoDe.begin() + 1, t.acTextoDe.end()}),
                   t.cTexto);
            continue;
        }
        const PorcaoLida& p = *lida->second;
        // nTrecho names the text of an opening line; any other text of the same tag followed a
        // copy or a line that did not open.
        if (p.nTrecho != static_cast<long>(i)) {
            // The text after a line that opens nothing: a copy of a repeated tag, or a line out
            // of the order.
            const std::string why = p.eLinha == LinhaDaTag::Repetida
                                        ? "código repetido: texto após a cópia "_w +
                                              std::to_string(t.nCopia) + " de " +
                                              std::to_string(p.nVezes)
                                        : motivoDaLinha(p.eLinha);
            guarda(p.cTag, why + tambem(t.acTextoDe), t.cTexto);
            continue;
        }
        // The portion opened, but its part holds copies or may hold others' texts, so its own text
        // is not trusted.
        if (!p.lGravavel()) {
            guarda(p.cTag, motivoDaPorcao(p), t.cTexto);
            continue;
        }
        // An emptied or unchanged text is never written, so a review cannot blank a record.
        if (t.cTexto.empty() || t.cTexto == before[p.cTag]) continue;
        // A text with characters the code page lacks would store "?" instead, so it is listed and
        // kept for copying.
        if (!t.lRepresentavel) {
            result.acNaoGravadas.push_back(p.cTag);
            guarda(p.cTag, "caracteres que o Vorlane não aceita trocados por \"?\""_w, t.cTexto);
            continue;
        }
        SHAREDDBF* table = nullptr;
        int order = 1;
        std::string key;
        // A tag of no known kind, or with no table, is skipped silently.
        if (!registroDaTag(p.cTag, table, order, key)) continue;
        dados::AreaPropria a(*table, order);
        // The record is sought in a work area of its own; a missing record is skipped silently.
        if (!a.ok() || !dados::lBusca(*a, key)) continue;
        const long record = a->recNo();
        // The text is stored encrypted in TEXTO through lGravaRegistro, whose false result the
        // message below treats as the record being in use elsewhere.
        const bool written = dados::lGravaRegistro(*table, *a, record, [&t](table::WorkArea& w) {
            return dados::GravaCripto(w, "TEXTO", t.cTexto);
        });
        if (written) {
            ++result.nGravadas;
        } else {
            result.acNaoGravadas.push_back(p.cTag);
            guarda(p.cTag, "registro em uso em outra cópia do programa"_w, t.cTexto);
        }
        // Lets the interface process events between records.
        dados::processaMensagens();
    }
    // Every written portion that could not be stored from its own line, for cMensagemRevisao.
    for (const PorcaoLida& p : revised.aPorcoes)
        if (!p.lGravavel() && lidas.count(p.cTag)) result.aForaDoLugar.push_back(p);
    return result;
}

namespace {

// The file is replaced, written from offset 0 and synced; any failing step gives false.
bool gravaArquivo(const std::string& path, const std::string& bytes) {
    table::FileHandle file(table::openFile(path, table::OpenMode::Replace));
    return file.valid() && table::writeAt(file.fd(), bytes.data(), bytes.size(), 0) &&
           table::syncFile(file.fd());
}

// An empty file reads as success without a read call.
bool leArquivo(const std::string& path, std::string& bytes) {
    const table::FileHandle file(table::openFile(path, table::OpenMode::Read));
    if (!file.valid()) return false;
    const off_t size = table::fileSize(file.fd());
    if (size < 0) return false;
    bytes.assign(static_cast<std::size_t>(size), '\0');
    return size == 0 || table::readAt(file.fd(), bytes.data(), bytes.size(), 0);
}

// stat follows links, so a link to an executable regular file also counts.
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

// Checks run in order and stop at the first failure, which has already been shown. Something must
// be ticked, then each ticked kind's code list must pass the criteria table, when there is one,
// and then the program field must name an executable regular file.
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
        // Conclusions use the level arguments (0, 1) that name nivel1 in LORTOGRAFIA, the comment
        // lists (0, -1) like niveis.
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
    // The last program confirmed is stored under "ExeRevisor"; without it, the desktop's program
    // for documents is offered.
    std::string program =
        OCONFIG ? semBrancos(OCONFIG->uValor("ExeRevisor", Value(std::string())).text())
                : std::string();
    if (program.empty()) program = programaParaDocumentos();
    // Pads with blanks up to the width and keeps longer texts whole: pad("ab", 4) gives "ab  ".
    auto pad = [](const std::string& text, std::size_t width) {
        return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
    };
    // The values are shared because the bound controls and the button callbacks hold them beyond
    // this scope.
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
    // The conclusions block exists only when the evaluation's parameters enable conclusions per
    // criterion.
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
    // A block without a list value gets only its check box, as the general conclusion does.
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
    // The examiner's number as it appears in the tags, five digits.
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

    // The individual caption sets one width for itself and the team caption, plus the conclusions
    // caption when it exists.
    std::vector<CONTROLE*> legendas{ra.legenda};
    if (conc.legenda) legendas.push_back(conc.legenda);
    ind.legenda->nMesmaLarg(legendas, TAM_AUTO);

    // A box stands 8 below the control above it, or at the group's top. Its field goes under the
    // box, right after the caption, and the caption is indented 32 from the box and centred on the
    // field.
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
    // The "only own" box goes under the individual field, lined up with its caption.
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
            // The field's current text is copied into the value first, so a path typed but not yet
            // confirmed becomes the browsing start.
            campoApp->AtzVariavel();
            std::string start = semBrancos(vProgram->text());
            if (start.empty()) start = "/usr/bin";
            std::vector<FileFilter> filters{{"Aplicativos (*)", "*"}};
            // The dialog's native window becomes the owner of the file chooser, or 0 when it has
            // none.
            const std::uintptr_t owner =
                dlg->oC3 ? static_cast<std::uintptr_t>(dlg->oC3->winId()) : 0;
            const std::string chosen =
                CSELARQ(owner, "Selecione o aplicativo para revisão ortográfica"_w, start, filters,
                        "", false, true);
            // A cancelled choice leaves the field as it was.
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
    // Run once so the enabled state matches the initial values before the dialog opens.
    DLGORTATZ1({});
    DLGORTATZ2({});
    if (conc.caixa) DLGORTATZ3({});

    dlg->NovoGrupo();
    // The OK callback captures by value, so the flag is shared to let the result be seen after
    // Abre returns.
    auto confirmed = std::make_shared<bool>(false);
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    SWBOTOKCAN(ok, cancel, dlg, [=] {
        // Control contents are copied into the values before validation, so the check sees what is
        // on screen; on failure the dialog stays open.
        dlg->AtzVariavel();
        if (!LVRFORTOG(vInd->logical(), ind.campo, vRa->logical(), ra.campo, vConc->logical(),
                       conc.campo, vGeral->logical(), campoApp))
            return;
        *confirmed = true;
        dlg->lFim();
    });
    dlg->Abre(true, state, [campoApp] { campoApp->RecebeFoco(); });
    // Closed without a valid OK: nothing is generated.
    if (!*confirmed) return false;

    const std::string chosen = semBrancos(vProgram->text());
    // The program is remembered even when the review cannot start below.
    if (OCONFIG) OCONFIG->NovoValor("ExeRevisor", Value(chosen));
    // The review needs the other work windows closed; the dialog was confirmed, so true is still
    // returned.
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
    // Without conclusions per criterion the box never existed, so the selection is forced off.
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
    // The path is resolved the way /proc fd links show it, so the comparison below can match; an
    // unresolvable path counts as not in use.
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::weakly_canonical(document, ec);
    if (ec) return false;
    // The lock file name is ".~lock." + the document's name + "#", in the same folder.
    const std::filesystem::path lock =
        path.parent_path() / (".~lock." + path.filename().string() + "#");
    if (std::filesystem::exists(lock, ec)) return true;
    // This program's own process is skipped.
    const std::string self = std::to_string(::getpid());
    for (const auto& proc : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = proc.path().filename().string();
        // Only numeric entries of /proc are processes.
        if (pid.empty() ||
            !std::all_of(pid.begin(), pid.end(),
                         [](unsigned char c) { return std::isdigit(c) != 0; }) ||
            pid == self)
            continue;
        // Processes whose fd folder cannot be read, such as those of other users, are skipped
        // through the error code.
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
    // QPointer turns null if the main window goes away, so restaura does nothing then.
    QPointer<QWidget> main = OJANPRI ? OJANPRI->oC3.data() : nullptr;
    // The window state before minimising, restored when the review ends or on Concluir.
    const Qt::WindowStates before = main ? main->windowState() : Qt::WindowStates();
    auto restaura = [main, before] {
        if (main) {
            main->setWindowState(before);
            main->show();
        }
    };
    // The popup's only way out shown here is its "Concluir" button.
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
    // Shared so both the open callback and the end of this function see the launched process.
    auto process = std::make_shared<long>(0);
    auto timer = std::make_shared<TEMPORIZADOR*>(nullptr);
    QPointer<QWidget> popupWidget = popup->oC3.data();
    BOTAO* concluir = SWBOTAO(
        "Concluir",
        [popup, timer, restaura] {
            // Concluir stops the polling, brings the main window back and ends the popup, whether
            // or not the program has exited.
            if (*timer) (*timer)->Ativa(false);
            restaura();
            popup->Fim();
        },
        TAM_AUTO, popup);
    nomeia(concluir, "concluir");
    concluir->InfoPos(POS_DIREITA, popup, 0, POS_CENTRO, popup, 0);
    labels.front()->InfoPos(POS_ESQUERDA, popup, 0, POS_TOPO, popup, 0);
    // Once the popup is open, the main window is minimised and the program is launched with the
    // document path in quotes.
    popup->Abre(true, 1, [=] {
        if (main) main->showMinimized();
        *process = W32_LAUNCHAPPLICATION(program, " \"" + document + "\"", kShowNormal);
        // A program that hands the document to one already running ends at once, while the
        // review goes on there: the main window stays down as long as the document is open.
        *timer = (new TEMPORIZADOR)->Cria(popup, 1000, [timer, process, restaura, document] {
            // Polls every 1000 ms. The main window comes back once the process has ended and the
            // document is no longer held, but the popup stays until Concluir.
            if (W32_PROCESSSTILLACTIVE(*process) || documentoEmUso(document)) return;
            (*timer)->Ativa(false);
            restaura();
        });
        (*timer)->Ativa(true);
    });
    // Reached after the popup ends; the launch handle is closed only when the launch returned one.
    if (*process) W32_CLOSEHANDLE(*process);
}

void ORTOGCONT(const std::string& program, const SelecaoRevisao& choice) {
    // Both temporary documents live in a folder of their own, removed by termina on each way out.
    const std::string folder = CNOVODIRTEMP();
    if (folder.empty()) return; // the folder's own message was shown
    const QDateTime now = QDateTime::currentDateTime();
    const std::string marker =
        cMarcadorRevisao(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                         now.time().minute(), now.time().second());
    // The program edits only the copy; the untouched original lets LARQSIGUAIS tell whether
    // anything changed.
    const std::string original = CCONCATDIR(folder, "Original.txt");
    const std::string revised = CCONCATDIR(folder, "Revisado.txt");

    JANELA* wait = SWJANAGUARDE(OJANPRI, CR + "Gerando documento temporário..."_w);
    std::vector<std::string> leftOut;
    const std::vector<PorcaoRevisao> portions = aPorcoesRevisao(choice, leftOut);
    const bool written = gravaArquivo(original, cDocumentoRevisao(marker, portions));
    if (wait) wait->Fim();
    // The portions left out are named at the end of each final message.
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
    // Marker lines alone leave nothing to review.
    if (portions.empty()) {
        ALERTA("Nenhuma porção de texto se encaixou na seleção."_w + deixadas);
        termina();
        return;
    }
    // No review without the working copy.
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
    // The reading below relies on REVMANUAL returning only after its popup ends.
    REVMANUAL(program, revised);

    // Either document may have been moved or deleted during the review.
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
    // The tags in the order the portions were written, which lLeDocumentoRevisao needs to decide
    // which lines open.
    std::vector<std::string> tags;
    for (const PorcaoRevisao& p : portions)
        tags.push_back(p.cTag);
    DocumentoRevisado back;
    if (!lLeDocumentoRevisao(bytes, marker, tags, back)) {
        ALERTA("O formato do documento com o resultado da revisão é inválido."_w);
        termina();
        return;
    }
    JANELA* processing =
        SWJANAGUARDE(OJANPRI, CR + "Processando documento temporário revisado..."_w);
    const ResultadoRevisao result = GravaRevisao(portions, back);
    if (processing) processing->Fim();
    // The folder goes before the messages; everything needed from it is already in `result`.
    termina();
    INFORMACAO(cMensagemRevisao(result) + deixadas);
    // The examiner's corrections that were not written, to be copied before they go.
    const std::string naoGravados = cTextosNaoGravados(result);
    if (!naoGravados.empty())
        MOSTRATEXTORECUPERADO("TextoRevisado", "Verificação ortográfica"_w,
                              "Os textos revisados abaixo não foram gravados."_w, naoGravados);
}

// Starts with whether anything was stored, then the tags that failed on characters or a busy
// record, then the portions whose lines could not be trusted.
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
    // A portion may be named in both lists: a copy of a repeated tag and another's text may
    // stand with its own.
    std::string repetidas, semCodigo;
    for (const PorcaoLida& p : result.aForaDoLugar) {
        const std::string tag = CR + "[" + p.cTag + "] (";
        // A repeated tag is named for its repetition; an opening that holds copies is named for
        // them.
        if (p.eLinha == LinhaDaTag::Repetida)
            repetidas += tag + motivoDaLinha(p.eLinha) + ")";
        else if (!p.acCopias.empty())
            repetidas += tag + motivoDasCopias(p.acCopias) + ")";
        // A missing or out-of-order line is named for that; an opening that may hold others' texts
        // is named for them, so an opening can appear in both lists.
        if (p.eLinha == LinhaDaTag::Ausente || p.eLinha == LinhaDaTag::ForaDeOrdem)
            semCodigo += tag + motivoDaLinha(p.eLinha) + ")";
        else if (!p.acTextoDe.empty())
            semCodigo += tag + motivoDoTexto(p.acTextoDe) + ")";
    }
    if (!repetidas.empty())
        message += CR + CR +
                   "As porções de texto abaixo não foram atualizadas porque um código de "
                   "identificação aparece mais de uma vez no documento revisado, e não se sabe "
                   "a que texto cada cópia pertence:"_w +
                   repetidas;
    if (!semCodigo.empty())
        message += CR + CR +
                   "As porções de texto abaixo não foram atualizadas porque uma linha de código "
                   "de identificação foi removida ou alterada no documento revisado, e não se "
                   "sabe a que porção pertence o texto que a seguia:"_w +
                   semCodigo;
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

// Each kept text is headed by "[tag]", its name and its reason in parentheses, then handed with
// the others to cJuntaPartes.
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
