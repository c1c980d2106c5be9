/*
 * Wraps the desktop folder browser. The start folder goes into a fixed-size buffer: trimmed text,
 * a zero terminator, then blank padding. The chosen path is read back up to the first zero.
 * CSELDIR first checks the remembered folder. If that folder is gone, it tells the user (unless
 * quiet) and starts from the program folder instead.
 */
#include "support/choosefolder.h"

#include "support/companion.h"
#include "support/files.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"

namespace vorlap {

std::string initialPathBuffer(std::string_view text) {
    // Cut to one less than the buffer size, so the zero terminator always fits.
    std::string buffer = CTRIMCRLF(text).substr(0, kPathBufferSize - 1);
    buffer += '\0';
    // "C:\x" becomes those 4 characters, a zero, then blanks up to kPathBufferSize.
    buffer.resize(kPathBufferSize, ' ');
    return buffer;
}

std::string CPESQUISADIR(std::uintptr_t owner, std::string_view initialFolder,
                         std::string_view title) {
    std::string buffer = initialPathBuffer(initialFolder);
    if (!W32_BROWSEFORFOLDER(owner, buffer, title)) return {};
    // Everything from the first zero on is padding or leftover text, so it is dropped.
    return buffer.substr(0, buffer.find('\0'));
}

std::string CSELDIR(std::uintptr_t owner, std::string_view rememberedFolder, std::string_view title,
                    bool quiet) {
    std::string start(rememberedFolder);
    // An empty remembered folder is passed through unchecked.
    if (!start.empty() && !LEHDIR(start)) {
        if (!quiet) {
            std::string shown = start;
            // The trailing separator is dropped only for display, and only on paths longer than 3
            // characters, so "C:\" keeps its separator.
            if (shown.size() > 3 && isPathSeparator(shown.back())) shown.pop_back();
            showInformation(
                "A pasta "_w + shown +
                ", selecionada anteriormente para esta operação, não está acessível."_w + "\r" +
                "A janela de seleção de pasta oferecerá como default a pasta onde "
                "reside o aplicativo "_w +
                appInfo(1) + ".");
        }
        start = programFolder();
    }
    return CPESQUISADIR(owner, start, title);
}

} // namespace vorlap
