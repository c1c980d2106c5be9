// Loading the companion library with the dynamic loader.

#include "support/companion.h"
#include "support/shellservices.h"
#include "support/text1252.h"

#include <dlfcn.h>

namespace vorlap {

namespace {

using CreateShortcutFn = int (*)(const char*, const char*, const char*, const char*);
using GetSpecialFolderPathFn = int (*)(int, char*);
using BrowseForFolderFn = int (*)(void*, char*, const char*);

// Loads the library for one call and unloads it when the call is over.
class Companion {
public:
    // A handle left null makes every find answer null, and each operation then answers false.
    Companion() {
        const std::string path = companionLibraryPath();
        // Only an absolute path is opened, so an empty program folder or a relative path leaves
        // the handle null and dlopen never searches its own path list. RTLD_NOW resolves all
        // symbols at load time, so a library with missing dependencies fails here rather than in
        // the middle of a call.
        if (!path.empty() && path.front() == '/')
            handle_ = ::dlopen(toPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    // The library is unloaded when the object goes out of scope, after the operation's call has
    // returned. A pointer from find must not be used beyond that.
    ~Companion() {
        if (handle_) ::dlclose(handle_);
    }
    // Copying is deleted so that one handle is never closed twice.
    Companion(const Companion&) = delete;
    Companion& operator=(const Companion&) = delete;

    template <class Fn>
    Fn find(const char* name) const {
        // dlsym's result is cast to the requested function type. The type alias used by the caller
        // must match the exported function's signature.
        return handle_ ? reinterpret_cast<Fn>(::dlsym(handle_, name)) : nullptr;
    }

private:
    void* handle_ = nullptr;
};

// Copies the view into an owned string so that c_str() gives a zero-terminated pointer, which a
// string_view does not carry.
std::string terminated(std::string_view text) {
    return std::string(text);
}

} // namespace

const char* companionLibraryName() {
    return "libTenpak.so";
}

std::string companionLibraryPath() {
    const std::string folder = programFolder();
    if (folder.empty()) return {};
    // A slash is added only when the folder lacks one, so "/opt/app" and "/opt/app/" both give
    // "/opt/app/" followed by the file name.
    return folder + (folder.back() == '/' ? "" : "/") + companionLibraryName();
}

bool W32_CREATESHORTCUT(std::string_view linkFile, std::string_view target,
                        std::string_view workingFolder, std::string_view description) {
    const Companion library;
    const auto fn = library.find<CreateShortcutFn>("Tenpak_CreateShortcut");
    if (!fn) return false;
    const std::string link = terminated(linkFile), tgt = terminated(target),
                      folder = terminated(workingFolder), desc = terminated(description);
    // Zero and positive answers count as success; only a negative answer fails.
    return fn(link.c_str(), tgt.c_str(), folder.c_str(), desc.c_str()) >= 0;
}

bool W32_GETSPECIALFOLDERPATH(int csidl, std::string& buffer) {
    // Checked before loading: the library receives buffer.data() without a size, so the buffer
    // must already hold kPathBufferSize bytes.
    if (buffer.size() < kPathBufferSize) return false;
    const Companion library;
    const auto fn = library.find<GetSpecialFolderPathFn>("Tenpak_GetSpecialFolderPath");
    return fn && fn(csidl, buffer.data()) != 0;
}

bool W32_BROWSEFORFOLDER(std::uintptr_t owner, std::string& buffer, std::string_view title) {
    if (buffer.size() < kPathBufferSize) return false;
    const Companion library;
    const auto fn = library.find<BrowseForFolderFn>("Tenpak_BrowseForFolder");
    if (!fn) return false;
    const std::string caption = terminated(title);
    // The owner number is handed over as a pointer-sized window handle, and the title as a
    // terminated copy.
    return fn(reinterpret_cast<void*>(owner), buffer.data(), caption.c_str()) != 0;
}

} // namespace vorlap
