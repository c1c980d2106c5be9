/*
 * Turns coded values (percentages, plan and situation codes, opinions, time stamps, examiner
 * lists, default colours) into their display and index texts, and registers some of them as
 * functions of the expression engine. Two hooks live in function-local statics and can be
 * replaced: setWallClock swaps the clock that CDHATUAL reads, and installCodeSelection swaps the
 * test that lCodCritSelecionado calls. registerDataFunctions registers its functions only once,
 * however many times it is called.
 */
#include "data/base/termos.h"

#include "data/base/recortes.h"
#include "platform/expr/expr.h"
#include "support/colour.h"
#include "support/files.h"
#include "support/lists.h"
#include "support/numtext.h"
#include "support/text1252.h"
#include "support/textutil.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace vorlap {

using dados::semBrancos;
using dados::semBrancosDireita;

namespace {

// Holds the installed test, which lCodCritSelecionado reads atomically; it stays null until
// installCodeSelection sets it.
std::atomic<SelecaoCodCrit>& selecaoCodigos() {
    static std::atomic<SelecaoCodCrit> test{nullptr};
    return test;
}

RelogioParede& relogio() {
    static RelogioParede clock;
    return clock;
}

// Reads the installed clock when one is set, else the system time, and breaks it into local time.
std::tm lerRelogio() {
    const std::time_t now = relogio() ? relogio()() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

Date dataDe(const std::tm& t) {
    return Date::fromYmd(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

std::string horaDe(const std::tm& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

} // namespace

// Adding 10^9 makes to_string give at least ten digits, and the last width of them are kept: 42 at
// width 5 gives "1000000042", then "00042". A negative number gives width nines.
std::string CZEROSESQ(long long number, int width) {
    if (width <= 0) return {};
    if (number < 0) return std::string(static_cast<std::size_t>(width), '9');
    const std::string text = std::to_string(1000000000LL + number);
    const auto w = static_cast<std::size_t>(width);
    return text.size() > w ? text.substr(text.size() - w) : text;
}

// A percentage of -1 shows as dashes; width 5 with the sign gives six dashes, one for the "%"
// place.
std::string CSTRPERC(double percentage, int width, int decimals, bool sign) {
    if (percentage == -1)
        return std::string(static_cast<std::size_t>(std::max(width, 0) + (sign ? 1 : 0)), '-');
    return STR(percentage, width, decimals) + (sign ? "%" : "");
}

// For -1 the short form gives three dashes; otherwise it gives width + 1 dashes, matching the "%"
// suffix.
std::string CTXTPERC(double percentage, int width, int decimals, bool shortForm) {
    if (percentage == -1)
        return std::string(shortForm ? 3 : static_cast<std::size_t>(std::max(width, 0) + 1), '-');
    return STR(percentage, width, decimals) + "%";
}

// Reads the leading run of digits and points after trimming: " 12.5 %" gives 12.5. A text with no
// such run (empty, or "-3") gives -1, the value the functions above show as dashes.
double NTXTPARAPERC(std::string_view text) {
    const std::string trimmed = semBrancos(text);
    std::size_t n = 0;
    while (n < trimmed.size() && ((trimmed[n] >= '0' && trimmed[n] <= '9') || trimmed[n] == '.'))
        ++n;
    if (n == 0) return -1;
    return VAL(trimmed.substr(0, n));
}

// Decimals default to 0 below width 5 and to 1 from width 5 on. A percentage of -1 gives blanks
// across the full width.
std::string CNTXPERC(double percentage, int width, std::optional<int> decimals) {
    const int dec = decimals.value_or(width < 5 ? 0 : 1);
    if (percentage == -1) return std::string(static_cast<std::size_t>(std::max(width, 0)), ' ');
    return STR(percentage, width, dec);
}

// Trims only the right, then drops at most one leading character that is neither alphanumeric nor
// "*": "  12" becomes " 12".
std::string CTRIMSUBCOD(std::string_view subCode) {
    std::string out = semBrancosDireita(subCode);
    if (!out.empty()) {
        const auto c = static_cast<unsigned char>(out[0]);
        const bool keep = std::isalnum(c) || c == '*';
        if (!keep) out.erase(0, 1);
    }
    return out;
}

// Builds a fixed 100-character key from the text: the first 100 characters, with each CR and LF
// turned into a space, then upper-cased and padded or cut back to 100.
std::string CNTXMEMO(std::string_view text) {
    std::string out(text.substr(0, std::min<std::size_t>(text.size(), 100)));
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    out = CMAIUSCULAS(out);
    out.resize(100, ' ');
    return out;
}

std::string CPFOMPARAC(int code) {
    switch (code) {
    case 1:
        return "++";
    case 2:
        return "+";
    case 3:
        return "-";
    case 4:
        return "--";
    case 5:
        return "NA";
    default:
        return {};
    }
}

std::string CPFOUOM(int code) {
    if (code == 1 || code == 2) return "PF";
    if (code == 3 || code == 4) return "OM";
    if (code == 5) return "---";
    return {};
}

// Groups codes as CPFOUOM does (1 and 2, 3 and 4, then 5), in that order; any other code gives
// "0", which sorts first.
std::string CNTXPFOM(int code) {
    if (code == 1 || code == 2) return "1";
    if (code == 3 || code == 4) return "2";
    if (code == 5) return "3";
    return "0";
}

// Plan 1 offers codes 0 to 4 and plan 2 adds 5 ("NA"). Any other plan leaves both lists empty.
// Code 0 shows as an empty text.
void OPCOESPFOM(int plan, std::vector<std::string>& texts, std::vector<int>& codes) {
    texts.clear();
    codes.clear();
    if (plan == 1)
        codes = {0, 1, 2, 3, 4};
    else if (plan == 2)
        codes = {0, 1, 2, 3, 4, 5};
    for (const int c : codes)
        texts.push_back(CPFOMPARAC(c));
}

std::string CPLANOPARAC(int plan) {
    if (plan == 1) return "Excelência"_w;
    if (plan == 2) return "Conformidade";
    return {};
}

void OPCSITEXCEL(std::vector<std::string>& texts, std::vector<int>& codes) {
    codes = {0, 1, 2, 3};
    texts.clear();
    for (const int c : codes)
        texts.push_back(CSITPARAC(c));
}

std::string CSITPARAC(int code) {
    switch (code) {
    case 1:
        return "+";
    case 2:
        return "=";
    case 3:
        return "-";
    default:
        return {};
    }
}

std::string CDEPPARAC(int code) {
    switch (code) {
    case 1:
        return "Ok";
    case 2:
        return "Ignorado";
    case 3:
        return "Contido em outro";
    case 4:
        return "Semelhante a outro";
    case 5:
        return "Inconsistente";
    case 6:
        return "Contraditório a outro"_w;
    case 7:
        return "Confuso";
    default:
        return "ainda não depurado"_w;
    }
}

// Offers only codes 0 to 2 of CDEPPARAC's range, so code 0 shows as "ainda não depurado".
void OPCSITDEP(std::vector<int>& codes, std::vector<std::string>& texts) {
    codes = {0, 1, 2};
    texts.clear();
    for (const int c : codes)
        texts.push_back(CDEPPARAC(c));
}

bool LSITDEPVISIVEL(int code) {
    return code == 0 || code == 1;
}

std::string CPARECERPARATXT(int code) {
    switch (code) {
    case 1:
        return "Parecer ainda não informado"_w;
    case 2:
        return "Proposta";
    case 3:
        return "Concordo";
    case 4:
        return "Discordo";
    default:
        return {};
    }
}

void setWallClock(RelogioParede clock) {
    relogio() = std::move(clock);
}

// Date and time come from separate readings. When a third reading falls on another day than the
// first, both are read again, so a stamp taken across midnight does not pair the old date with the
// new day's time.
std::string CDHATUAL() {
    std::tm date = lerRelogio();
    std::tm time = lerRelogio();
    // Midnight passed between the two readings: both are read once more.
    if (dataDe(lerRelogio()) != dataDe(date)) {
        date = lerRelogio();
        time = lerRelogio();
    }
    return CDEHPARADH(dataDe(date), horaDe(time));
}

// DTOS's eight date digits followed by the time with its colons removed: "14:07:09" adds "140709".
std::string CDEHPARADH(Date date, std::string_view time) {
    std::string digits;
    for (const char c : time)
        if (c != ':') digits += c;
    return DTOS(date) + digits;
}

// Pads the stamp to 14 characters and rearranges it as DD/MM/YYYY - HH:MM:SS; a blank stamp gives
// "---".
std::string CDHPARATXT(std::string_view stamp) {
    if (semBrancos(stamp).empty()) return "---";
    std::string s(stamp);
    s.resize(14, ' ');
    return s.substr(6, 2) + "/" + s.substr(4, 2) + "/" + s.substr(0, 4) + " - " + s.substr(8, 2) +
           ":" + s.substr(10, 2) + ":" + s.substr(12, 2);
}

// Reads only the first eight characters, the date part of the stamp.
Date DDHPARAD(std::string_view stamp) {
    return STOD(stamp.substr(0, std::min<std::size_t>(stamp.size(), 8)));
}

// Joins five-digit examiner numbers with ", " and puts " e " before the last: {3, 12} gives "00003
// e 00012".
std::string CTXTLSTEXS(const std::vector<int>& examiners) {
    std::string out;
    for (std::size_t i = 0; i < examiners.size(); ++i) {
        if (i > 0) out += i + 1 == examiners.size() ? " e " : ", ";
        out += CZEROSESQ(examiners[i], 5);
    }
    return out;
}

std::string CPICTLISTA(std::string_view list, std::optional<int> width, bool none) {
    const int w = width.value_or(static_cast<int>(list.size()));
    std::string out;
    const std::string trimmed = semBrancos(list);
    bool todos = false;
    {
        std::string words = CMAIUSCULAS(trimmed);
        while (!words.empty() && !todos)
            todos = semBrancos(CPROXDALISTA(words)) == "TODOS";
    }
    if (trimmed.empty())
        out = none ? "NENHUM" : "TODOS";
    else if (todos)
        out = "TODOS";
    else
        out = std::string(list.substr(list.find_first_not_of(' ')));
    out.resize(static_cast<std::size_t>(std::max(w, 0)), ' ');
    return out;
}

// Puts the separator before each added line except while the text is still empty, so an empty
// starting text gets no leading separator.
std::string CTXTBULLETS(std::string text, const std::vector<std::string>& lines,
                        std::string_view bullet, std::string_view separator) {
    for (const auto& line : lines) {
        if (!text.empty()) text += separator;
        text += bullet;
        text += line;
    }
    return text;
}

// A folder counts only when both CONTROLE.DBF and EXAM.DBF are in it.
bool LEHDDVORLANE(std::string_view folder) {
    return LEHARQ(CCONCATDIR(folder, "CONTROLE.DBF")) && LEHARQ(CCONCATDIR(folder, "EXAM.DBF"));
}

namespace {

// Numbers the table from 1 and cycles through it: with 14 entries, n = 15 gives the first entry
// again, and n = 0 gives the last one, because a negative remainder is shifted up by count.
long corDaTabela(const Rgb* table, int count, int n) {
    int i = (n - 1) % count;
    if (i < 0) i += count;
    const Rgb& c = table[i];
    return NRGB(c[0], c[1], c[2]);
}

} // namespace

long NCORPADRAO(int n) {
    static const Rgb table[] = {{255, 0, 0},   {0, 255, 0},    {0, 0, 255},     {255, 255, 0},
                                {0, 255, 255}, {255, 0, 255},  {192, 192, 192}, {128, 0, 0},
                                {0, 128, 0},   {0, 0, 128},    {128, 128, 0},   {0, 128, 128},
                                {128, 0, 128}, {128, 128, 128}};
    return corDaTabela(table, 14, n);
}

long NCOREXPADRAO(int n) {
    static const Rgb table[] = {{255, 224, 224}, {224, 255, 224}, {224, 224, 255}, {255, 255, 192},
                                {192, 255, 255}, {255, 192, 255}, {255, 240, 208}, {208, 255, 240},
                                {240, 208, 255}, {240, 255, 208}, {208, 240, 255}, {255, 208, 240}};
    return corDaTabela(table, 12, n);
}

namespace {

Error tipoErrado(const char* function, const char* wanted) {
    return Error{std::string(function) + "() takes " + wanted};
}

} // namespace

void installCodeSelection(SelecaoCodCrit test) {
    selecaoCodigos() = test;
}

// The static initialiser runs the registrations once, even when calls come from several threads,
// so repeated calls add nothing.
void registerDataFunctions() {
    static const bool done = [] {
        expr::registerFunction("cNtxMemo", [](const Array& a, expr::Context*) -> Result<Value> {
            if (a.size() != 1 || !a[0].isTextOrMemo()) return tipoErrado("cNtxMemo", "a text");
            return Value(CNTXMEMO(a[0].text()));
        });
        expr::registerFunction("cNtxPFOM", [](const Array& a, expr::Context*) -> Result<Value> {
            if (a.size() != 1 || !a[0].isNumber()) return tipoErrado("cNtxPFOM", "a number");
            return Value(CNTXPFOM(static_cast<int>(a[0].number())));
        });
        expr::registerFunction("cNtxPerc", [](const Array& a, expr::Context*) -> Result<Value> {
            if (a.empty() || a.size() > 3 || !a[0].isNumber() ||
                (a.size() > 1 && !a[1].isNumber() && !a[1].isNil()) ||
                (a.size() > 2 && !a[2].isNumber() && !a[2].isNil()))
                return tipoErrado("cNtxPerc", "a number, an optional width and decimals");
            // Width defaults to 5, so CNTXPERC then defaults the decimals to 1. A NIL argument
            // counts as absent.
            const int width = a.size() > 1 && a[1].isNumber() ? static_cast<int>(a[1].number()) : 5;
            std::optional<int> dec;
            if (a.size() > 2 && a[2].isNumber()) dec = static_cast<int>(a[2].number());
            if (width < 0 || width > 64) return tipoErrado("cNtxPerc", "a width from 0 to 64");
            return Value(CNTXPERC(a[0].number(), width, dec));
        });
        expr::registerFunction(
            "lCodCritSelecionado", [](const Array& a, expr::Context*) -> Result<Value> {
                if (a.size() != 2 || !a[0].isTextOrMemo() || !a[1].isTextOrMemo())
                    return tipoErrado("lCodCritSelecionado", "a code and a list");
                // With no test installed, the function answers false instead of failing.
                const SelecaoCodCrit test = selecaoCodigos().load();
                return Value(test && test(a[0].text(), a[1].text()));
            });
        expr::registerFunction("lSitDepVisivel",
                               [](const Array& a, expr::Context*) -> Result<Value> {
                                   if (a.size() != 1 || !a[0].isNumber())
                                       return tipoErrado("lSitDepVisivel", "a number");
                                   return Value(LSITDEPVISIVEL(static_cast<int>(a[0].number())));
                               });
        expr::registerFunction("cDecripto", [](const Array& a, expr::Context*) -> Result<Value> {
            if (a.size() != 1 || !a[0].isTextOrMemo()) return tipoErrado("cDecripto", "a text");
            return Value(CDECRIPTO(a[0].text()));
        });
        expr::registerFunction("cDescendente", [](const Array& a, expr::Context*) -> Result<Value> {
            if (a.size() != 1 || !a[0].isTextOrMemo()) return tipoErrado("cDescendente", "a text");
            return Value(CDESCENDENTE(a[0].text()));
        });
        return true;
    }();
    (void)done;
}

} // namespace vorlap
