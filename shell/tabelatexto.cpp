/*
 * Builds a new table from a text script. readScript loads the whole file into memory, Lines splits
 * it at CR the way CLELINHATXT reads a file, and Runner works through it in three stages: header
 * names the table and refuses existing files, fields collects the structure, creates the table
 * under a passing name and opens it in the lowest free area, and records appends blank records and
 * fills their fields through PREENCHECAMPO. Each stage stops at its first error by answering one
 * "Erro" line and returning false, so the && chain in run skips the later stages. run then closes
 * the area it opened, if any, and reselects the area that was selected before.
 */
#include "shell/tabelatexto.h"

#include "platform/table/fileio.h"
#include "platform/table/workarea.h"
#include "support/date.h"
#include "support/files.h"
#include "support/text1252.h"
#include "support/textutil.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <unistd.h>
#include <vector>

namespace vorlap {

namespace {

// Only ASCII a–z are raised; accented Windows-1252 letters stay as they are, so keywords and field
// names are compared in ASCII upper case only.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Only spaces are stripped, not tabs; an all-blank text gives an empty string.
std::string trimLeft(const std::string& text) {
    const std::size_t at = text.find_first_not_of(' ');
    return at == std::string::npos ? std::string() : text.substr(at);
}

std::string trimmed(const std::string& text) {
    const std::string left = trimLeft(text);
    const std::size_t end = left.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : left.substr(0, end + 1);
}

// The table type is the last letter of the script type, so "XC" becomes a 'C' field and "XM" an
// 'M' field.
bool knownType(const std::string& type) {
    return type == "N" || type == "L" || type == "D" || type == "C" || type == "M" ||
           type == "XC" || type == "XM";
}

// A non-negative whole number, or -1.
int wholeNumber(const std::string& word) {
    // At most four digits, so atoi cannot overflow: "0010" gives 10, while "", "-3" or "12a" give
    // -1.
    if (word.empty() || word.size() > 4 ||
        word.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoi(word.c_str());
}

// The script's lines, read from memory as CLELINHATXT reads them from the file: a line ends
// at CR, and a LF right after it is skipped.
class Lines {
public:
    explicit Lines(std::string text) : text_(std::move(text)) {}
    // Nil only once the text is used up, so a text ending in CR gives no extra empty line. For
    // "A\r\nB": "A" is returned and at_ moves past both CR and LF to 3, then "B" runs to the end,
    // then nil. A LF with no CR before it stays inside the line.
    Value next() {
        if (at_ >= text_.size()) return Value();
        const std::size_t end = text_.find('\r', at_);
        std::string line =
            text_.substr(at_, end == std::string::npos ? std::string::npos : end - at_);
        at_ = end == std::string::npos ? text_.size() : end + 1;
        if (at_ < text_.size() && text_[at_] == '\n') ++at_;
        return Value(std::move(line));
    }
    // The next line that is neither empty (blanks only) nor starts with "*".
    Value nextUseful() {
        for (;;) {
            Value line = next();
            if (line.isNil()) return line;
            const std::string& text = line.text();
            // Only a "*" in the first column makes a comment; "  *x" is a useful line.
            if ((!text.empty() && text[0] == '*') ||
                text.find_first_not_of(' ') == std::string::npos)
                continue;
            return line;
        }
    }

private:
    std::string text_;
    std::size_t at_ = 0;
};

// The whole file, or false when it cannot be read.
bool readScript(const std::string& path, std::string& text) {
    // The text is appended to the caller's string as it is read.
    const FileHandle file = fileOpen(path, kOpenRead | kShareDenyNone);
    if (file < 0) return false;
    char buffer[65536];
    long n = 0;
    while ((n = fileRead(file, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    fileClose(file);
    // A negative read ends the loop with n < 0, so a read failure reports false even when part of
    // the file was read.
    return n == 0;
}

// The script's work: the table's area and the script types of its fields.
class Runner {
public:
    // answer_ is held by reference, so the DbfAnswer must outlive the runner; CRIADBF keeps both
    // within one call.
    Runner(const DbfAnswer& answer, const std::string& script) : answer_(answer), script_(script) {}

    bool run();

private:
    // Answers the error line and returns false, so each check can end with return stop(...).
    bool stop(const std::string& line) {
        answer_(line);
        return false;
    }
    bool header(Lines& file);
    bool fields(Lines& file);
    bool create();
    // The memo file beside the table: its name with ".DBT".
    std::string memoDaTabela() const { return table_.substr(0, table_.size() - 4) + ".DBT"; }
    bool records(Lines& file);

    const DbfAnswer& answer_;
    std::string script_;
    std::string table_;
    table::Structure structure_;
    std::map<std::string, std::string> types_; // field name -> script type
    // 0 while no area is open; run closes only a nonzero one.
    int area_ = 0;
    // The number of #REG lines so far; while 0, field lines are refused.
    long records_ = 0;
};

bool Runner::header(Lines& file) {
    // The first useful line must start with #DBF in any case; its next word, upper-cased, names
    // the table.
    const Value line = file.nextUseful();
    if (line.isNil()) return stop("Erro: Arquivo texto vazio");
    std::string rest = line.text();
    if (upper(CPROXPAL(rest)) != "#DBF") return stop("Erro: Arquivo texto não começa com #DBF"_w);
    std::string name = upper(CPROXPAL(rest));
    if (name.empty()) return stop("Erro: Falta nome para tabela DBF após #DBF"_w);
    // "exemplo" becomes "EXEMPLO.DBF", "EXEMPLO.DBF" is kept, and any name shorter than four
    // characters gets the suffix.
    if (name.size() < 4 || name.substr(name.size() - 4) != ".DBF") name += ".DBF";
    table_ = CCONCATDIR(CREMOVEARQ(script_), name);
    // A table or memo file of that name (found in any letter case) is never touched.
    if (LEHARQ(table_)) return stop("Erro: Arquivo " + table_ + " já existe"_w);
    // The memo name is checked even when the script declares no memo field.
    if (const std::string memo = memoDaTabela(); LEHARQ(memo))
        return stop("Erro: Arquivo " + memo + " já existe"_w);
    return true;
}

bool Runner::create() {
    // Built under a passing name, the table takes its own name only where nothing has it: two
    // copies running one script at once leave one table, and the other answers "já existe".
    static int serial = 0;
    // The process id and a serial that grows with each run make the passing name differ between
    // processes and between runs in one process.
    const std::string passing =
        CCONCATDIR(CREMOVEARQ(table_),
                   "~dbf" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + ".DBF");
    const std::string passingMemo = passing.substr(0, passing.size() - 4) + ".dbt";
    const std::string memo = memoDaTabela();
    bool hasMemo = false;
    // An XM field counts here too, because its table type is 'M'.
    for (const table::FieldDef& f : structure_)
        hasMemo = hasMemo || f.type == 'M';
    if (auto created = table::createTable(passing, structure_); !created)
        return stop("Erro: " + created.error().message);
    auto discard = [&] {
        table::removeFile(passing);
        if (hasMemo) table::removeFile(passingMemo);
    };
    // The memo is renamed first; when its name is taken, neither final name has been used yet, so
    // only the passing files are discarded.
    if (hasMemo && !table::renameNoReplace(passingMemo, memo)) {
        // errno is read before discard, whose removals could overwrite it.
        const bool taken = errno == EEXIST;
        discard();
        return stop(taken ? "Erro: Arquivo " + memo + " já existe"_w
                          : "Erro: Arquivo " + memo + " não pôde ser criado"_w);
    }
    if (!table::renameNoReplace(passing, table_)) {
        const bool taken = errno == EEXIST;
        // By now the memo has its final name, so it is removed under that name.
        if (hasMemo) table::removeFile(memo); // ours: it had no name before
        discard();
        return stop(taken ? "Erro: Arquivo " + table_ + " já existe"_w
                          : "Erro: Arquivo " + table_ + " não pôde ser criado"_w);
    }
    return true;
}

// Each definition is "NAME TYPE WIDTH [DECIMALS]": "VALOR N 5 1" gives {VALOR, 'N', 5, 1} and
// "NOTA XM 10" gives {NOTA, 'M', 10, 0}. Words after the fourth are ignored.
bool Runner::fields(Lines& file) {
    for (;;) {
        const Value line = file.nextUseful();
        if (line.isNil()) return stop("Erro: Fim do arquivo texto antes de #FIMDBF");
        std::string rest = line.text();
        const std::string name = upper(CPROXPAL(rest));
        if (name == "#FIMDBF") break;
        const std::string type = upper(CPROXPAL(rest));
        const int width = wholeNumber(CPROXPAL(rest));
        const std::string decimalsWord = CPROXPAL(rest);
        // Missing decimals mean 0; a decimals word that is not a number gives -1, which refuses
        // the line.
        const int decimals = decimalsWord.empty() ? 0 : wholeNumber(decimalsWord);
        if (name.empty() || !knownType(type) || width <= 0 || decimals < 0)
            return stop("Erro: Definição inválida para campo "_w + name);
        types_[name] = type;
        structure_.push_back({name, type.back(), width, decimals});
    }
    // Reached when #FIMDBF comes straight after the header.
    if (structure_.empty()) return stop("Erro: Nenhum campo definido para tabela DBF");
    if (!create()) return false;
    // The table is opened in the lowest free area and selected; run puts the earlier selection
    // back.
    area_ = table::lowestFreeArea();
    table::selectArea(area_);
    if (!table::useTable(table_, "DBFMAKE", true)) {
        // Reset so that run does not close an area that was never opened.
        area_ = 0;
        return stop("Erro: " + table::lastOpenError());
    }
    answer_("Arquivo " + table_ + " criado e aberto com esta estrutura:");
    // The structure is listed as the opened table reports it, not as the script wrote it.
    for (const table::FieldDef& f : table::currentArea()->structure())
        answer_("    " + f.name + "\t(" + std::string(1, f.type) + ", " + std::to_string(f.width) +
                ", " + std::to_string(f.decimals) + ")");
    return true;
}

bool Runner::records(Lines& file) {
    for (;;) {
        const Value line = file.nextUseful();
        // Reaching the end is a normal ending, so #FIMSCRIPT is optional; nothing after #FIMSCRIPT
        // is read.
        if (line.isNil()) {
            answer_("Término normal"_w);
            return true;
        }
        std::string rest = line.text();
        const std::string word = upper(CPROXPAL(rest));
        if (word == "#FIMSCRIPT") {
            answer_("Término normal com #FIMSCRIPT"_w);
            return true;
        }
        if (word == "#REG") {
            if (!table::currentArea()->appendBlank())
                return stop("Erro: " + table::currentArea()->lastError());
            answer_("Criando registro " + std::to_string(++records_));
            continue;
        }
        const auto type = types_.find(word);
        if (type == types_.end()) return stop("Erro: " + word + " não é nome de campo válido"_w);
        if (records_ == 0) return stop("Erro: Campo " + word + " antes do primeiro #REG");
        // The value is the rest of the line after the field name: leading blanks removed by
        // CPROXPAL, trailing blanks kept.
        std::string value = rest;
        // Memo lines are read with next, not nextUseful, so blank and "*" lines inside belong to
        // the value; "a", "", "b", "#FIMMEMO" gives "a\r\n\r\nb". Any field type may take a #MEMO
        // block.
        if (trimmed(rest) == "#MEMO") {
            value.clear();
            bool first = true;
            for (;;) {
                const Value memoLine = file.next();
                if (memoLine.isNil()) return stop("Erro: Fim do arquivo texto antes de #FIMMEMO");
                // The end marker matches in any case and with blanks around it.
                if (upper(trimmed(memoLine.text())) == "#FIMMEMO") break;
                if (!first) value += "\r\n";
                value += memoLine.text();
                first = false;
            }
        }
        if (!PREENCHECAMPO(word, type->second, value))
            return stop("Erro: Valor inválido para campo "_w + word + ": " +
                        table::currentArea()->lastError());
    }
}

bool Runner::run() {
    // Saved before the runner selects its own area, so the caller's selection is restored.
    const int selected = table::selectedArea();
    std::string text;
    // A read failure is answered as "não encontrado" too.
    if (!readScript(script_, text)) {
        answer_("Arquivo " + script_ + " não encontrado"_w);
        return false;
    }
    Lines lines(std::move(text));
    const bool ok = header(lines) && fields(lines) && records(lines);
    if (area_ != 0) table::closeArea(area_);
    table::selectArea(selected);
    return ok;
}

} // namespace

// "  #DBF  EXEMPLO " returns "#DBF" and leaves "EXEMPLO "; an empty or all-blank text returns ""
// and leaves "".
std::string CPROXPAL(std::string& text) {
    text = trimLeft(text);
    const std::size_t end = text.find(' ');
    std::string word = text.substr(0, end);
    text = end == std::string::npos ? std::string() : trimLeft(text.substr(end));
    return word;
}

// The same skipping rule as Lines::nextUseful, read from an open file.
Value CPROXLINUTIL(FileHandle file) {
    for (;;) {
        Value line = CLELINHATXT(file);
        if (line.isNil()) return line;
        const std::string& text = line.text();
        if (!text.empty() && text[0] == '*') continue;
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        return line;
    }
}

bool PREENCHECAMPO(const std::string& field, const std::string& type, const std::string& text) {
    table::WorkArea* area = table::currentArea();
    if (!area) return false;
    const int pos = area->fieldPos(field);
    // Positions are 1-based (see structure()[pos - 1] below); 0 or less means no such field.
    if (pos <= 0) return false;
    std::string rest = text;
    // strtod reads as far as it can: "12,5" stores 12 and a non-number stores 0, with no refusal.
    if (type == "N") return area->fieldPut(pos, Value(std::strtod(trimmed(text).c_str(), nullptr)));
    if (type == "L") {
        const std::string word = upper(CPROXPAL(rest));
        // Only "T" or ".T." in any case give true; any other word, or none, stores false.
        return area->fieldPut(pos, Value(word == "T" || word == ".T."));
    }
    if (type == "D") return area->fieldPut(pos, Value(CTOD(CPROXPAL(rest))));
    if (type == "C") return area->fieldPut(pos, Value(text));
    if (type == "M") return area->fieldPut(pos, Value::memo(text));
    if (type == "XC") {
        const std::size_t width = static_cast<std::size_t>(area->structure()[pos - 1].width);
        std::string padded =
            text.size() < width ? std::string(width - text.size(), ' ') + text : text;
        return area->fieldPut(pos, Value(CCRIPTO(padded)));
    }
    if (type == "XM") return area->fieldPut(pos, Value::memo(CCRIPTO(text)));
    return false;
}

bool CRIADBF(const DbfAnswer& answer, const std::string& scriptPath) {
    Runner runner(answer, scriptPath);
    return runner.run();
}

} // namespace vorlap
