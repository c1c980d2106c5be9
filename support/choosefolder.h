#pragma once
// Choosing a folder in the desktop's folder browser (through the companion library).

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlap {

// The folder chosen in the folder browser, starting at the initial folder; "" on cancel or
// when the browser cannot be shown.
std::string CPESQUISADIR(std::uintptr_t owner, std::string_view initialFolder,
                         std::string_view title);

// As CPESQUISADIR, after replacing a remembered folder that no longer exists by the program
// folder (telling the user so unless quiet). The owner is a window handle, 0 for none.
std::string CSELDIR(std::uintptr_t owner, std::string_view rememberedFolder, std::string_view title,
                    bool quiet);

// The initial-selection buffer: the trimmed text, a zero, and blanks up to 261 bytes; a text
// too long for it is cut.
std::string initialPathBuffer(std::string_view text);

} // namespace vorlap
