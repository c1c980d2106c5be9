/*
 * Replays a recorded list of file changes against a starting image of a folder, to produce the
 * folder contents a crash could leave behind at chosen points. The constructor gives each file a
 * stable id and logs every naming change, and at() rebuilds, for one cut, which names reach which
 * file and splits that file's changes into durable ones and pending pieces. Each generator returns
 * CrashState values that mark which pending pieces survive. image() turns a state into folder
 * bytes, distinct() drops states whose bytes were already seen, and describe() words a state for a
 * failure message.
 */
#include "testsupport/crashstates.h"

#include "testsupport/testsupport.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string_view>
#include <system_error>
#include <utility>

namespace vorlap::test {

namespace fs = std::filesystem;
using table::FileOp;

// Only regular files directly inside the folder are read; an unreadable folder yields an empty
// image rather than an error.
FolderImage readFolder(const fs::path& folder) {
    FolderImage image;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file()) image[entry.path().filename().string()] = readFileBytes(entry);
    return image;
}

// Any earlier contents of the folder are deleted first, so the folder ends up holding exactly the
// image's files; false on the first failed step.
bool writeFolder(const FolderImage& image, const fs::path& folder) {
    std::error_code error;
    fs::remove_all(folder, error);
    if (!fs::create_directories(folder, error)) return false;
    for (const auto& [name, bytes] : image)
        if (!writeFileBytes(folder / name, bytes)) return false;
    return true;
}

void leaveStateFolder(const fs::path& folder) {
    std::error_code error;
    std::vector<fs::path> files;
    // Paths are gathered before anything is removed, so the directory iteration never sees its own
    // removals.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string extension = entry.path().extension().string();
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The extension is compared in lower case, so both .NTX and .ntx files are kept.
        if (extension != ".ntx") files.push_back(entry.path());
    }
    for (const fs::path& file : files)
        fs::remove(file, error);
}

// Ids 0 to before_.size()-1 are the starting files in name order; files created later get the
// following ids, with no starting name in fileBefore_.
CrashStates::CrashStates(FolderImage before, std::vector<FileChange> changes)
    : before_(std::move(before)), changes_(std::move(changes)) {
    std::map<std::string, std::size_t> names;
    for (const auto& entry : before_) {
        names[entry.first] = fileBefore_.size();
        fileBefore_.push_back(entry.first);
    }
    // Looks up a name's file id, or gives the name a fresh id with an Add event at change i when
    // no file has that name yet.
    const auto fileOf = [&](std::size_t i, const std::string& name) {
        auto it = names.find(name);
        if (it == names.end()) {
            it = names.emplace(name, fileBefore_.size()).first;
            nameEvents_.push_back({NameEvent::Add, i, name, {}, fileBefore_.size()});
            fileBefore_.emplace_back();
        }
        return it->second;
    };
    steps_.resize(changes_.size());
    for (std::size_t i = 0; i < changes_.size(); ++i) {
        const FileChange& c = changes_[i];
        Step& step = steps_[i];
        switch (c.op) {
        case FileOp::Create:
            // A file made anew, or one emptied: emptied in the order written.
            step.change = names.count(c.name) > 0;
            // names.count runs before fileOf adds the name, so creating a new file records no
            // change, only its Add event.
            step.file = fileOf(i, c.name);
            break;
        case FileOp::Write:
        case FileOp::Truncate:
            step.change = true;
            step.file = fileOf(i, c.name);
            break;
        case FileOp::Sync:
            // A sync with no file name flushes the folder and marks nothing here.
            if (c.name.empty()) break;
            step.flush = true;
            step.file = fileOf(i, c.name);
            break;
        case FileOp::Remove:
            // Removing a name that is not tracked records nothing.
            if (names.erase(c.name)) nameEvents_.push_back({NameEvent::Erase, i, c.name, {}, 0});
            break;
        case FileOp::Rename:
        case FileOp::RenameNoReplace:
            // The file keeps its id under the new name, and any file that held the target name
            // loses that name.
            if (const auto it = names.find(c.name); it != names.end() && !c.to.empty()) {
                const std::size_t id = it->second;
                names.erase(it);
                names[c.to] = id;
                nameEvents_.push_back({NameEvent::Move, i, c.name, c.to, 0});
            } else if (!c.to.empty() && names.erase(c.to)) {
                nameEvents_.push_back({NameEvent::Erase, i, c.to, {}, 0});
            }
            break;
        case FileOp::RenameExchange: {
            const auto a = names.find(c.name);
            const auto b = names.find(c.to);
            if (a != names.end() && b != names.end()) {
                // Both names stay; only the files behind them trade places.
                std::swap(a->second, b->second);
                nameEvents_.push_back({NameEvent::Swap, i, c.name, c.to, 0});
            }
            break;
        }
        }
    }
}

// The cuts are the named syncs in [from, to) plus to itself, clamped to the number of changes; a
// cut at index i means a crash just before change i.
std::vector<std::size_t> CrashStates::cutPoints(std::size_t from, std::size_t to) const {
    std::vector<std::size_t> cuts;
    to = std::min(to, changes_.size());
    for (std::size_t i = from; i < to; ++i)
        if (changes_[i].op == FileOp::Sync && !changes_[i].name.empty()) cuts.push_back(i);
    cuts.push_back(to);
    return cuts;
}

// Results are cached in cuts_ per cut, and references stay valid because std::map never moves its
// entries.
const CrashStates::AtCut& CrashStates::at(std::size_t cut) const {
    const auto found = cuts_.find(cut);
    if (found != cuts_.end()) return found->second;
    AtCut& out = cuts_[cut];

    // The files reachable at the cut by their names there, and what was done to each before it.
    std::map<std::string, std::size_t> names;
    for (std::size_t id = 0; id < before_.size(); ++id)
        names[*fileBefore_[id]] = id;
    // Name events are stored in change order, so the replay can stop at the first event at or
    // after the cut.
    for (const NameEvent& e : nameEvents_) {
        if (e.at >= cut) break;
        switch (e.kind) {
        case NameEvent::Add:
            names[e.name] = e.file;
            break;
        case NameEvent::Erase:
            names.erase(e.name);
            break;
        case NameEvent::Move: {
            const std::size_t id = names[e.name];
            names.erase(e.name);
            names[e.to] = id;
            break;
        }
        case NameEvent::Swap:
            std::swap(names[e.name], names[e.to]);
            break;
        }
    }
    struct File {
        std::vector<std::size_t> changes; // writes, truncations, emptyings of it
        long lastFlush = -1;
    };
    std::vector<File> files(fileBefore_.size());
    // Only changes before the cut count; lastFlush is the last named sync of each file before it,
    // or -1.
    for (std::size_t i = 0; i < cut && i < steps_.size(); ++i) {
        const Step& step = steps_[i];
        if (step.change) files[step.file].changes.push_back(i);
        if (step.flush) files[step.file].lastFlush = static_cast<long>(i);
    }

    // Per file reachable at the cut: the durable bytes and the pending pieces.
    struct Raw {
        std::size_t change;
        std::string name;
        off_t offset;
        std::size_t length;
        bool truncation;
    };
    std::vector<Raw> raw;
    for (const auto& [name, id] : names) {
        const File& f = files[id];
        AtCut::Durable& durable = out.durable[name];
        durable.before = fileBefore_[id];
        for (const std::size_t i : f.changes) {
            const FileChange& c = changes_[i];
            // A change before the file's last flush is durable; every later one may be lost, in
            // whole or in part.
            if (static_cast<long>(i) < f.lastFlush) {
                durable.changes.push_back(i);
                continue;
            }
            // A write is split at kCachePage boundaries: with a page of 4096, 200 bytes at offset
            // 4000 become pieces 4000+96 and 4096+104.
            if (c.op == FileOp::Write) {
                const std::size_t end = static_cast<std::size_t>(c.offset) + c.bytes.size();
                for (off_t at = c.offset; at < static_cast<off_t>(end);) {
                    const off_t next = std::min<off_t>(static_cast<off_t>(end),
                                                       (at / kCachePage + 1) * kCachePage);
                    raw.push_back({i, name, at, static_cast<std::size_t>(next - at), false});
                    at = next;
                }
            } else {
                // A truncation or emptying is one zero-length piece whose offset is the new
                // length, 0 when the file was emptied by Create.
                raw.push_back({i, name, c.op == FileOp::Create ? 0 : c.offset, 0, true});
            }
        }
    }
    // Pieces are ordered by change index; the stable sort keeps the pieces of one write in offset
    // order, so prefixes follow the order of the writes.
    std::stable_sort(raw.begin(), raw.end(),
                     [](const Raw& a, const Raw& b) { return a.change < b.change; });
    for (const Raw& r : raw) {
        auto& list = out.perFile[r.name];
        if (list.empty() || list.back().change != r.change) list.push_back({r.change, {}});
        list.back().pieces.push_back(out.pieces.size());
        out.pieces.push_back({r.change, r.name, r.offset, r.length, r.truncation});
    }
    return out;
}

// Starting bytes plus durable changes, computed once per cut and cached in the AtCut.
const FolderImage& CrashStates::durableBytes(const AtCut& a) const {
    if (a.durableBytes) return *a.durableBytes;
    FolderImage& image = a.durableBytes.emplace();
    for (const auto& [name, durable] : a.durable) {
        // A file created during the recording starts empty.
        std::string bytes = durable.before ? before_.find(*durable.before)->second : std::string();
        for (const std::size_t i : durable.changes) {
            const FileChange& c = changes_[i];
            if (c.op == FileOp::Write) {
                const std::size_t end = static_cast<std::size_t>(c.offset) + c.bytes.size();
                // A write past the end pads the gap with zero bytes first.
                if (bytes.size() < end) bytes.resize(end, '\0');
                bytes.replace(static_cast<std::size_t>(c.offset), c.bytes.size(), c.bytes);
            } else {
                bytes.resize(static_cast<std::size_t>(c.op == FileOp::Create ? 0 : c.offset), '\0');
            }
        }
        image[name] = std::move(bytes);
    }
    return image;
}

const std::vector<PendingPiece>& CrashStates::pending(std::size_t cut) const {
    return at(cut).pieces;
}

// For n pending pieces, gives 2n states, each losing exactly one piece, once with full file
// lengths and once without; none when nothing is pending.
std::vector<CrashState> CrashStates::lostOne(std::size_t cut) const {
    const std::size_t n = pending(cut).size();
    std::vector<CrashState> out;
    for (std::size_t p = 0; p < n; ++p)
        for (const bool full : {true, false}) {
            CrashState s{"lost-one", cut, full, std::vector<bool>(n, true)};
            s.kept[p] = false;
            out.push_back(std::move(s));
        }
    return out;
}

// Keeps the first k pending pieces for k = 0, stride, 2·stride and so on, always ending at n: with
// n = 5 and stride 2, k runs 0, 2, 4, 5, giving 8 states.
std::vector<CrashState> CrashStates::prefixes(std::size_t cut, std::size_t stride) const {
    const std::size_t n = pending(cut).size();
    std::vector<CrashState> out;
    stride = std::max<std::size_t>(stride, 1);
    for (std::size_t k = 0;; k = std::min(k + stride, n)) {
        for (const bool full : {true, false}) {
            CrashState s{"prefix", cut, full, std::vector<bool>(n, false)};
            std::fill(s.kept.begin(), s.kept.begin() + static_cast<std::ptrdiff_t>(k), true);
            out.push_back(std::move(s));
        }
        if (k == n) break;
    }
    return out;
}

// Per file with pending pieces, perFile states in which that file's pieces are kept or lost one by
// one, while every other file's pieces are all kept or all lost together.
std::vector<CrashState> CrashStates::randomPerFile(std::size_t cut, int perFile,
                                                   std::mt19937& random) const {
    const AtCut& a = at(cut);
    const std::size_t n = a.pieces.size();
    std::vector<CrashState> out;
    std::bernoulli_distribution coin(0.5);
    for (const auto& [name, list] : a.perFile)
        for (int t = 0; t < perFile; ++t) {
            const bool others = coin(random);
            CrashState s{"random-file", cut, coin(random), std::vector<bool>(n)};
            for (std::size_t q = 0; q < n; ++q)
                s.kept[q] = a.pieces[q].name == name ? coin(random) : others;
            out.push_back(std::move(s));
        }
    return out;
}

std::vector<CrashState> CrashStates::randomAcross(std::size_t cut, int count,
                                                  std::mt19937& random) const {
    const std::size_t n = pending(cut).size();
    std::vector<CrashState> out;
    std::bernoulli_distribution coin(0.5);
    std::uniform_int_distribution<int> level(1, 3);
    for (int t = 0; t < count; ++t) {
        // Each state draws a keep rate of 0.25, 0.5 or 0.75 and applies it to every piece on its
        // own.
        std::bernoulli_distribution keep(0.25 * level(random));
        CrashState s{"random-all", cut, coin(random), std::vector<bool>(n)};
        for (std::size_t q = 0; q < n; ++q)
            s.kept[q] = keep(random);
        out.push_back(std::move(s));
    }
    return out;
}

// Pending changes go on top of the durable bytes, file by file, in change order; kept() treats a
// piece index beyond state.kept as lost.
FolderImage CrashStates::image(const CrashState& state) const {
    const AtCut& a = at(state.cut);
    FolderImage image = durableBytes(a);
    const auto kept = [&](std::size_t q) { return q < state.kept.size() && state.kept[q]; };
    for (const auto& [name, list] : a.perFile) {
        std::string& bytes = image[name];
        for (const auto& p : list) {
            const FileChange& c = changes_[p.change];
            if (c.op != FileOp::Write) {
                // With fullLength, every pending truncation takes effect, whether or not its piece
                // is kept.
                if (state.fullLength || kept(p.pieces.front()))
                    bytes.resize(static_cast<std::size_t>(a.pieces[p.pieces.front()].offset), '\0');
                continue;
            }
            const std::size_t end = static_cast<std::size_t>(c.offset) + c.bytes.size();
            // fullLength makes the file as long as the whole write, leaving zero bytes where
            // pieces were lost.
            if (state.fullLength && bytes.size() < end) bytes.resize(end, '\0');
            for (const std::size_t q : p.pieces) {
                if (!kept(q)) continue;
                const PendingPiece& piece = a.pieces[q];
                const auto from = static_cast<std::size_t>(piece.offset);
                if (bytes.size() < from + piece.length) bytes.resize(from + piece.length, '\0');
                // The piece's bytes sit in the write's buffer at piece.offset minus the write's
                // offset.
                bytes.replace(from, piece.length, c.bytes,
                              static_cast<std::size_t>(piece.offset - c.offset), piece.length);
            }
        }
    }
    return image;
}

// Mixes each file's name hash, size and content hash in name order; states whose images
// fingerprint alike are treated as the same.
std::uint64_t CrashStates::fingerprint(const FolderImage& image) {
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull + (h >> 29); };
    for (const auto& [name, bytes] : image) {
        mix(std::hash<std::string_view>{}(name));
        mix(bytes.size());
        mix(std::hash<std::string_view>{}(bytes));
    }
    return h;
}

// seen is shared between calls, so a state whose bytes match one from an earlier family or cut is
// dropped as well.
std::vector<CrashState> CrashStates::distinct(const std::vector<CrashState>& states,
                                              std::set<std::uint64_t>& seen) const {
    std::vector<CrashState> out;
    for (const CrashState& s : states)
        if (seen.insert(fingerprint(image(s))).second) out.push_back(s);
    return out;
}

namespace {

// Describes the change the cut comes before; a cut at or past the end is the end of the recording.
std::string whatFollows(const std::vector<FileChange>& changes, std::size_t cut) {
    if (cut >= changes.size()) return "at the end of the recording";
    const FileChange& c = changes[cut];
    const std::string where =
        " (change " + std::to_string(cut) + " of " + std::to_string(changes.size()) + ")";
    switch (c.op) {
    case FileOp::Sync:
        return "before the flush of " + (c.name.empty() ? std::string("the folder") : c.name) +
               where;
    case FileOp::Write:
        return "before a write of " + c.name + where;
    default:
        return "before a change of " + c.name + where;
    }
}

} // namespace

std::string CrashStates::describe(const CrashState& state) const {
    const std::vector<PendingPiece>& pieces = pending(state.cut);
    std::size_t keptCount = 0;
    for (std::size_t q = 0; q < pieces.size(); ++q)
        keptCount += q < state.kept.size() && state.kept[q];
    // Whichever of kept or lost is the smaller set gets listed: 3 kept of 10 lists the kept
    // pieces, 5 of 10 lists the lost ones, and at most six are named before "...".
    const bool listKept = keptCount * 2 < pieces.size();
    std::string list;
    int listed = 0;
    for (std::size_t q = 0; q < pieces.size(); ++q) {
        const bool k = q < state.kept.size() && state.kept[q];
        if (k != listKept) continue;
        if (++listed > 6) {
            list += " ...";
            break;
        }
        const PendingPiece& p = pieces[q];
        list += " " + p.name +
                (p.truncation ? " cut to " + std::to_string(p.offset)
                              : "@" + std::to_string(p.offset) + "+" + std::to_string(p.length)) +
                " (change " + std::to_string(p.change) + ")";
    }
    return state.family + ", " + whatFollows(changes_, state.cut) + ", " +
           (state.fullLength ? "files as long as all their writes" : "files as long as kept") +
           ", kept " + std::to_string(keptCount) + " of " + std::to_string(pieces.size()) +
           " pending pieces" +
           (list.empty() ? std::string() : (listKept ? "; kept:" : "; lost:") + list);
}

} // namespace vorlap::test
