/*
 * Turns a one-line command text into an argument vector and back. splitCommandLine parses the
 * text, and quoteArgument and quoteProgram write texts that the matching part of the splitter
 * reads back unchanged. Nothing is shared between calls.
 */
#include "support/nativeprocess.h"

namespace vorlap {

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    // The program name: no escapes.
    std::string program;
    // A leading quote takes the name up to the next quote, with no escapes; when that quote is
    // missing, the name runs to the end of the line.
    if (i < line.size() && line[i] == '"') {
        ++i;
        while (i < line.size() && line[i] != '"')
            program += line[i++];
        if (i < line.size()) ++i;
    } else {
        while (i < line.size() && !isBlank(line[i]))
            program += line[i++];
    }
    args.push_back(program);

    for (;;) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i >= line.size()) break;
        std::string arg;
        bool quoted = false;
        while (i < line.size()) {
            const char c = line[i];
            if (c == '\\') {
                std::size_t n = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++n;
                    ++i;
                }
                // Backslashes matter only before a quote: four backslashes and a quote give two
                // backslashes and a toggle, while three give one backslash and a literal quote.
                if (i < line.size() && line[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(n, '\\');
                }
            } else if (c == '"') {
                // Inside quotes a doubled quote is one literal quote and quoting stays on, so
                // "a""b" gives a"b.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else if (isBlank(c) && !quoted) {
                break;
            } else {
                arg += c;
                ++i;
            }
        }
        args.push_back(arg);
    }
    return args;
}

std::string quoteArgument(std::string_view arg) {
    // Texts without blanks, tabs or quotes come back as they are, backslashes included, since the
    // splitter keeps backslashes literal unless a quote follows. An empty text is quoted so that
    // it still survives as an argument.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string_view::npos)
        return std::string(arg);
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(backslashes * 2 + 1, '\\');
            out += '"';
        } else {
            out.append(backslashes, '\\');
            out += c;
        }
        backslashes = 0;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

std::string quoteProgram(std::string_view program) {
    // No escaping is done, matching the program-name reader, which stops at the first quote.
    if (!program.empty() && program.find_first_of(" \t\"") == std::string_view::npos)
        return std::string(program);
    std::string out;
    out.reserve(program.size() + 2);
    out += '"';
    out.append(program);
    out += '"';
    return out;
}

} // namespace vorlap
