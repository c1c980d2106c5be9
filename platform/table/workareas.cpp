// The process's work areas: numbering, selection, aliases, opening and closing.

#include "platform/table/dbt.h"
#include "platform/table/durable.h"
#include "platform/table/registry.h"
#include "platform/table/workarea.h"
#include "support/text1252.h"

#include <cstdlib>
#include <map>
#include <pthread.h>
#include <unistd.h>

namespace vorlap::table {

namespace {

bool sameAlias(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
}

bool hasExtension(std::string_view path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

} // namespace

// The registry is never destroyed: a static one went at the process's end before the areas it
// held closed, and their closing then used it gone. The areas still open at the end close in
// closeAreasAtEnd, registered with the registry's making, so that it runs after everything made
// later is destroyed and before everything made earlier; what the closing uses of the engine
// and its file layer is made on first use and never destroyed, or is plain data (the durable
// actions' thread marks, the boot's name), so that it is there whatever order the end takes.
// The main thread's thread_local objects are destroyed before any of this: the closing uses
// none that a destruction leaves unusable (fileio.cpp's read block is taken again).
Registry& registry() {
    static Registry* const r = [] {
        auto* made = new Registry;
        std::atexit(closeAreasAtEnd);
        return made;
    }();
    return *r;
}

namespace {
pid_t knownProcess = 0;
} // namespace

pid_t thisProcess() {
    if (knownProcess == 0) {
        knownProcess = ::getpid();
        ::pthread_atfork(nullptr, nullptr, [] { knownProcess = ::getpid(); });
    }
    return knownProcess;
}

void ensureContextProvider() {
#ifdef VORLAP_TABLE_HAVE_EXPR
    auto& r = registry();
    if (!r.providerInstalled) {
        r.providerInstalled = true;
        expr::setCurrentContextProvider([]() -> expr::Context* {
            if (WorkArea* a = WorkArea::evaluating()) return a;
            return currentArea();
        });
    }
#endif
}

int selectedArea() {
    return registry().selected;
}

bool selectArea(int number) {
    if (number < 1 || number > kMaxAreas) return false;
    registry().selected = number;
    return true;
}

bool selectArea(std::string_view alias) {
    WorkArea* a = area(alias);
    if (!a) return false;
    registry().selected = a->number();
    return true;
}

int lowestFreeArea() {
    auto& areas = registry().areas;
    for (int i = 1; i <= kMaxAreas; ++i)
        if (static_cast<std::size_t>(i) >= areas.size() || !areas[static_cast<std::size_t>(i)])
            return i;
    return 0;
}

WorkArea* area(int number) {
    auto& areas = registry().areas;
    if (number < 1 || static_cast<std::size_t>(number) >= areas.size()) return nullptr;
    return areas[static_cast<std::size_t>(number)].get();
}

WorkArea* area(std::string_view alias) {
    for (auto& a : registry().areas)
        if (a && sameAlias(a->alias(), alias)) return a.get();
    return nullptr;
}

WorkArea* currentArea() {
    return area(registry().selected);
}

// Clears the last opening's error, closes the selected area and checks that `alias` is free:
// the common start of every opening into the selected area.
static bool liberaAreaAtual(std::string_view alias) {
    auto& r = registry();
    ensureContextProvider();
    r.netErr = false;
    r.openError.clear();
    closeArea(r.selected);
    if (!alias.empty()) {
        if (WorkArea* other = area(alias)) {
            r.netErr = true;
            r.openError = "the alias " + std::string(alias) + " is in use in area " +
                          std::to_string(other->number());
            return false;
        }
    }
    return true;
}

// Area n takes the table just opened; a failed opening is recorded as the last one's error.
static bool ocupaArea(int n, Result<std::unique_ptr<WorkArea>> opened) {
    auto& r = registry();
    if (!opened) {
        r.netErr = true;
        r.openError = opened.error().message;
        return false;
    }
    if (r.areas.size() <= static_cast<std::size_t>(n)) {
        r.areas.resize(static_cast<std::size_t>(n) + 1);
        r.openers.resize(r.areas.size());
    }
    r.areas[static_cast<std::size_t>(n)] = std::move(*opened);
    r.openers[static_cast<std::size_t>(n)] = thisProcess();
    return true;
}

bool useTable(std::string_view path, std::string_view alias, bool exclusive, bool readOnly) {
    const int n = registry().selected;
    if (!liberaAreaAtual(alias)) return false;
    return ocupaArea(n, WorkArea::open(n, path, alias, exclusive, readOnly));
}

bool netErr() {
    return registry().netErr;
}
const std::string& lastOpenError() {
    return registry().openError;
}

bool closeArea(int number) {
    auto& r = registry();
    if (number == 0) number = r.selected;
    WorkArea* a = area(number);
    if (!a) return false;
    r.areas[static_cast<std::size_t>(number)].reset();
    return true;
}

void closeAllAreas() {
    auto& areas = registry().areas;
    for (auto& a : areas)
        a.reset();
}

void closeAreasAtEnd() {
    auto& r = registry();
    // No one reads a report any more (the reporter may show windows that are gone).
    (void)setIndexProblemReporter({});
    const pid_t self = thisProcess();
    for (std::size_t n = 0; n < r.areas.size(); ++n)
        if (r.areas[n] && n < r.openers.size() && r.openers[n] == self) r.areas[n].reset();
    // Ended inside an action (exit() called from within it): what it noted reaches the disk,
    // and the write periods of the areas closed now end after it, as the action's end does.
    (void)flushNotedFiles();
}

std::string withExtension(std::string_view path, std::string_view extension) {
    std::string p(path);
    if (!hasExtension(p)) p += extension;
    return p;
}

std::string tableFileName(std::string_view path) {
    return resolveCase(withExtension(path, ".dbf"));
}

std::string memoName(std::string_view tablePath) {
    std::string p(tablePath);
    if (hasExtension(p)) p.erase(p.find_last_of('.'));
    return p + ".dbt";
}

std::string memoFileName(std::string_view tablePath) {
    return resolveCase(memoName(tablePath));
}

Result<Structure> readStructure(std::string_view path, std::uint32_t* recordCount) {
    std::string file = withExtension(path, ".dbf");
    FileHandle fd(openAnyCase(file, OpenMode::Read, &file));
    if (!fd.valid()) return Error{"the table " + file + " cannot be opened"};
    auto layout = readLayout(fd.fd());
    if (!layout) return Error{file + ": " + layout.error().message};
    if (recordCount) *recordCount = layout->recordCount;
    return layout->fields;
}

namespace {

// Creates the table; with `held`, the new table file is locked exclusively through its creating
// descriptor before anything is written into it, and that descriptor is handed back.
Result<void> createTableFile(std::string_view path, const Structure& structure, FileHandle* held) {
    auto fields = normaliseStructure(structure);
    if (!fields) return fields.error();
    std::string file(path);
    if (!hasExtension(file)) file += ".dbf";
    if (resolveCase(file) != file || fileExists(file))
        return Error{"the table " + file + " exists already"};
    bool memo = false;
    for (const auto& f : *fields)
        memo = memo || f.type == 'M';
    std::string bytes = buildHeader(*fields, 0, today());
    bytes += '\x1a';
    FileHandle fd(openFile(file, OpenMode::CreateNew));
    if (!fd.valid()) return Error{"the table " + file + " cannot be created"};
    if (held && !lockByte(fd.fd(), kOpenLockByte, LockKind::Write, false)) {
        // Held by whoever found it in that instant: it is theirs to remove.
        return Error{"the table " + file + " is in use"};
    }
    if (!writeAt(fd.fd(), bytes.data(), bytes.size(), 0)) {
        // No half-written table is left under the name.
        removeFile(file);
        fd.reset();
        return Error{"the table " + file + " cannot be written"};
    }
    if (memo) {
        std::string memoFile = file.substr(0, file.find_last_of('.')) + ".dbt";
        FileHandle m(openFile(memoFile, OpenMode::Replace));
        const std::string empty = emptyMemoFile();
        if (!m.valid() || !writeAt(m.fd(), empty.data(), empty.size(), 0)) {
            if (m.valid()) {
                m.reset();
                removeFile(memoFile);
            }
            removeFile(file);
            fd.reset();
            return Error{"the memo file " + memoFile + " cannot be created"};
        }
    }
    if (held) *held = std::move(fd);
    return {};
}

} // namespace

Result<void> createTable(std::string_view path, const Structure& structure) {
    return createTableFile(path, structure, nullptr);
}

bool useNewTable(std::string_view path, const Structure& structure, std::string_view alias) {
    auto& r = registry();
    const int n = r.selected;
    if (!liberaAreaAtual(alias)) return false;
    FileHandle held;
    auto made = createTableFile(path, structure, &held);
    if (!made) {
        r.netErr = true;
        r.openError = made.error().message;
        return false;
    }
    std::string file(path);
    if (!hasExtension(file)) file += ".dbf";
    return ocupaArea(n, WorkArea::open(n, file, alias, true, false, std::move(held)));
}

} // namespace vorlap::table
