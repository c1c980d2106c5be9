#pragma once
// The companion library's three shell operations: shortcuts, special folders and the folder
// browser. The library is loaded for each call from the program folder by its full path
// (never by a bare name, which would search other folders), the operation is looked up by its
// exported name and called, and the library is unloaded again. A library or operation that
// cannot be found makes the call answer false, without a message.
//
// Path buffers belong to the caller and hold at least 261 bytes; a smaller one answers false.
//
// The platform-specific code of this service is in companion_posix.cpp.

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlap {

// The companion library's file name, and its full path in the program folder.
const char* companionLibraryName();
std::string companionLibraryPath();

inline constexpr std::size_t kPathBufferSize = 261;

// Special-folder numbers the program asks for.
enum : int {
    kCsidlDesktop = 0x00,
    kCsidlPrograms = 0x02,
    kCsidlPersonal = 0x05,
    kCsidlStartup = 0x07,
    kCsidlDesktopDirectory = 0x10,
    kCsidlAppData = 0x1a,
};

// Creates a shortcut file to the target; true when the library answered 0 or more.
bool W32_CREATESHORTCUT(std::string_view linkFile, std::string_view target,
                        std::string_view workingFolder, std::string_view description);
// The path of a special folder into the buffer; true when the library found it.
bool W32_GETSPECIALFOLDERPATH(int csidl, std::string& buffer);
// The folder browser; the buffer holds the initial folder and receives the chosen one.
bool W32_BROWSEFORFOLDER(std::uintptr_t owner, std::string& buffer, std::string_view title);

} // namespace vorlap
