// The logical record locks of a table object: the lock file N.dbl beside the table, a
// headerless array of 32-bit signed little-endian slots, the slot of record r at byte
// 4 × (r − 1) holding the user number of whoever holds that record, or 0. The file grows by
// free slots and never shrinks; a record beyond its end is free.
//
// Each operation opens the file for itself and holds a write lock on it from its first read to
// its last write, so one operation at a time, across every area and program copy, works on it.
//
// The slots name the user, not the program copy. So that one examiner's two copies never free
// each other's records, each table object that asks for a record's lock marks its use of the
// table under its user number in the side file N.uso beside the table (a read lock on the byte
// at the user number, taken before its first slot is written and held to Fim; the file's
// content is never written), and frees all of its user's slots, at Cria and at Fim (when it
// asked for a lock meanwhile), only while no other table object holds that mark. The marks are
// asked for under the lock file's own lock: a slot written before it was taken had its mark
// taken before that, and one written after it is not freed.

#include "data/base/shareddbf.h"
#include "platform/table/workarea.h"
#include "support/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace vorlap {

namespace {

// The side file under its name in any letter case, or made under the name asked when there is
// none (or found made meanwhile by another copy); `file` gets the name opened.
int abreOuCria(const std::string& asked, std::string& file) {
    file = asked;
    int fd = table::openAnyCase(asked, table::OpenMode::ReadWrite, &file);
    if (fd < 0 && errno == ENOENT) fd = table::openFile(asked, table::OpenMode::CreateNew);
    if (fd < 0) fd = table::openAnyCase(asked, table::OpenMode::ReadWrite, &file);
    return fd;
}

} // namespace

table::FileHandle SHAREDDBF::nAbreTrava(off_t* size) {
    for (;;) {
        std::string file;
        table::FileHandle fd(abreOuCria(cArqLado(".dbl"), file));
        if (!fd.valid()) return {};
        // Waits for the operation that holds the file, in this copy or another, to end: each
        // one reads and writes a few slots and lets it go, so the wait is short, and a waiting
        // operation is served in its turn rather than refused.
        if (!table::lockByte(fd.fd(), table::kOpenLockByte, table::LockKind::Write, true))
            return {};
        // A file deleted (reindexing, a rebuild) while it was being opened is not the one. Its
        // size, read under the lock, serves the operation.
        table::FileId id;
        const off_t seen = table::fileSize(fd.fd(), id);
        if (seen >= 0 && table::pathHolds(file, id)) {
            if (size) *size = seen;
            return fd;
        }
    }
}

class SHAREDDBF::UsoTrava {
public:
    UsoTrava() = default;
    UsoTrava(table::FileHandle own, off_t size)
        : own_(std::move(own)), fd_(own_.fd()), size_(size) {}
    UsoTrava(int kept, off_t size) : fd_(kept), kept_(true), size_(size) {}
    UsoTrava(UsoTrava&& other) noexcept
        : own_(std::move(other.own_)), fd_(std::exchange(other.fd_, -1)), kept_(other.kept_),
          size_(other.size_) {}
    UsoTrava& operator=(UsoTrava&&) = delete;
    ~UsoTrava() {
        // A descriptor of its own lets the lock go as it closes.
        if (kept_ && fd_ >= 0) table::unlockByte(fd_, table::kOpenLockByte);
    }
    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // The file's size at the start of the operation: read when the file was opened for it,
    // else asked now (a kept descriptor, which other copies' operations grow in between).
    off_t tamanho() const { return size_ >= 0 ? size_ : table::fileSize(fd_); }

private:
    table::FileHandle own_;
    int fd_ = -1;
    bool kept_ = false;
    off_t size_ = -1;
};

SHAREDDBF::TravasAbertas::TravasAbertas(SHAREDDBF& table) : t_(table) {
    ++t_.travasAbertas_;
}

SHAREDDBF::TravasAbertas::~TravasAbertas() {
    if (--t_.travasAbertas_ == 0) t_.travaAberta_.reset();
}

SHAREDDBF::UsoTrava SHAREDDBF::usaTrava() {
    // Without an area of the object holding the table, a rebuild may take the file away
    // between two operations: each one opens it and checks the name still stands for it.
    if (travasAbertas_ == 0 || anArea.empty()) {
        travaAberta_.reset();
        off_t size = -1;
        table::FileHandle fd = nAbreTrava(&size);
        return UsoTrava(std::move(fd), size);
    }
    if (!travaAberta_.valid()) {
        // Opened and locked for this first operation.
        off_t size = -1;
        travaAberta_ = nAbreTrava(&size);
        return travaAberta_.valid() ? UsoTrava(travaAberta_.fd(), size) : UsoTrava();
    }
    if (!table::lockByte(travaAberta_.fd(), table::kOpenLockByte, table::LockKind::Write, true))
        return {};
    return UsoTrava(travaAberta_.fd(), -1);
}

namespace {

off_t byteDoUsuario(int user) {
    return static_cast<off_t>(static_cast<std::uint32_t>(user));
}

} // namespace

void SHAREDDBF::marcaUso() {
    marcaUso_.reset();
    std::string file;
    table::FileHandle fd(abreOuCria(cArqLado(".uso"), file));
    // Marks are read locks: any number of copies take them side by side.
    if (fd.valid() &&
        table::lockByte(fd.fd(), byteDoUsuario(nUsuario), table::LockKind::Read, false))
        marcaUso_ = std::move(fd);
}

bool SHAREDDBF::lOutraCopiaDoUsuario() const {
    if (marcaUso_.valid())
        return table::byteLockedElsewhere(marcaUso_.fd(), byteDoUsuario(nUsuario));
    // Without a mark of its own (no lock asked for yet) the object asks through the side file
    // opened for the question: no side file, no mark. Where it cannot be opened (a folder
    // that cannot be written) the object cannot tell, and does as a lone copy does.
    const table::FileHandle fd(table::openAnyCase(cArqLado(".uso"), table::OpenMode::ReadWrite));
    return fd.valid() && table::byteLockedElsewhere(fd.fd(), byteDoUsuario(nUsuario));
}

std::int32_t SHAREDDBF::nGetTrava(const table::FileHandle& handle, long record) {
    if (!handle.valid()) return -1;
    return slot(handle.fd(), record, table::fileSize(handle.fd()));
}

// The slot, the file's size given (asked once by the operation).
std::int32_t SHAREDDBF::slot(int fd, long record, off_t size) {
    if (fd < 0 || record < 1) return -1;
    const off_t at = static_cast<off_t>(record - 1) * 4;
    if (size < 0) return -1;
    if (size < at + 4) {
        const std::string zeros(static_cast<std::size_t>(at + 4 - size), '\0');
        // Under the file's lock the free slot just written is what the file holds.
        return table::writeAt(fd, zeros.data(), zeros.size(), size) ? 0 : -1;
    }
    unsigned char b[4];
    if (!table::readAt(fd, b, 4, at)) return -1;
    return static_cast<std::int32_t>(table::getU32(b));
}

namespace {

bool poeSlot(int fd, long record, std::int32_t user) {
    if (fd < 0 || record < 1) return false;
    unsigned char b[4];
    table::putU32(b, static_cast<std::uint32_t>(user));
    return table::writeAt(fd, b, 4, static_cast<off_t>(record - 1) * 4);
}

} // namespace

bool SHAREDDBF::lTrava(long record) {
    return lTrava(std::vector<long>{record});
}

bool SHAREDDBF::lTrava(const std::vector<long>& records) {
    if (!travou_) {
        travou_ = true;
        // The mark goes before the first slot: another object of the user that frees slots
        // from now on leaves this one's alone.
        if (nUsuario != 0) marcaUso();
    }
    const UsoTrava uso = usaTrava();
    if (!uso.valid()) return false;
    const int fd = uso.fd();
    off_t size = uso.tamanho();
    std::vector<long> taken;
    bool ok = true;
    for (const long r : records) {
        bool posto = false;
        if (r >= 1 && size >= 0 && size < static_cast<off_t>(r) * 4) {
            // Beyond the end the slot is free: the file grows by free slots up to it and by this
            // one taken, in one write.
            // (A slot cut short at the end counts as free as well.)
            const off_t from = std::min(size, static_cast<off_t>(r - 1) * 4);
            std::string bytes(static_cast<std::size_t>(static_cast<off_t>(r) * 4 - from), '\0');
            table::putU32(reinterpret_cast<unsigned char*>(bytes.data() + bytes.size() - 4),
                          static_cast<std::uint32_t>(nUsuario));
            posto = table::writeAt(fd, bytes.data(), bytes.size(), from);
        } else if (slot(fd, r, size) != 0) {
            // A slot of this very user counts as taken: one examiner cannot hold a record twice.
            ok = false;
            break;
        } else {
            posto = poeSlot(fd, r, nUsuario);
        }
        size = std::max(size, static_cast<off_t>(r) * 4);
        if (!posto) {
            // A write that failed half-way must not leave the slot looking taken.
            poeSlot(fd, r, 0);
            ok = false;
            break;
        }
        taken.push_back(r);
    }
    if (!ok)
        for (const long r : taken)
            poeSlot(fd, r, 0);
    return ok;
}

bool SHAREDDBF::temSlots() const {
    // A lock file without a whole slot holds no lock: nothing to open. A slot written after
    // this look is a live holder's, which the caller must leave alone anyway.
    const off_t written = table::pathSize(cArqLado(".dbl"));
    return written < 0 || written >= 4;
}

int SHAREDDBF::nDestrava() {
    if (nUsuario == 0) return 0; // free slots hold 0 too: user 0 holds nothing
    return temSlots() ? destravaTudo(false) : 0;
}

int SHAREDDBF::liberaSlotsDoUsuario() {
    // The look at the lock file first: with no slot in it the other copies' marks need not be
    // asked.
    if (nUsuario == 0 || !temSlots()) return 0;
    return destravaTudo(true);
}

int SHAREDDBF::destravaTudo(bool soSemOutraCopia) {
    // The changes still in the areas' buffers reach the table before their slots go.
    for (const int n : anArea)
        if (table::WorkArea* a = table::area(n)) a->writeChangeOf(a->recNo());
    const UsoTrava uso = usaTrava();
    if (!uso.valid()) return 0;
    if (soSemOutraCopia && lOutraCopiaDoUsuario()) return 0;
    const int fd = uso.fd();
    const off_t size = uso.tamanho();
    if (size < 4) return 0;
    std::string slots(static_cast<std::size_t>(size / 4 * 4), '\0');
    if (!table::readAt(fd, slots.data(), slots.size(), 0)) return 0;
    int released = 0;
    for (std::size_t i = 0; i < slots.size(); i += 4) {
        const auto user = static_cast<std::int32_t>(
            table::getU32(reinterpret_cast<const unsigned char*>(slots.data() + i)));
        const long r = static_cast<long>(i / 4) + 1;
        // One more try when the write fails: a slot left taken would hold the record forever.
        if (user == nUsuario && (poeSlot(fd, r, 0) || poeSlot(fd, r, 0))) ++released;
    }
    return released;
}

int SHAREDDBF::nDestrava(long record) {
    return nDestrava(std::vector<long>{record});
}

int SHAREDDBF::nDestrava(const std::vector<long>& records) {
    if (nUsuario == 0) return 0;
    // A change of a record still in an area's buffer reaches the table while the slot keeps
    // every other editor off it.
    for (const int n : anArea)
        if (table::WorkArea* a = table::area(n))
            for (const long r : records)
                a->writeChangeOf(r);
    const UsoTrava uso = usaTrava();
    if (!uso.valid()) return 0;
    const int fd = uso.fd();
    int released = 0;
    for (const long r : records) {
        // A slot that the file does not hold whole (read short) is free: nothing to free, and
        // the read tells it without asking the file's size.
        unsigned char b[4];
        if (r < 1 || table::readSome(fd, b, 4, static_cast<off_t>(r - 1) * 4) != 4) continue;
        if (static_cast<std::int32_t>(table::getU32(b)) == nUsuario &&
            (poeSlot(fd, r, 0) || poeSlot(fd, r, 0)))
            ++released;
    }
    return released;
}

long SHAREDDBF::nNovoRegistro(int area) {
    return nNovoRegistro(area, {});
}

long SHAREDDBF::nNovoRegistro(int area, const std::vector<std::pair<int, Value>>& fields) {
    if (!lAreaPropria(area)) return 0;
    table::WorkArea* a = table::area(area);
    if (!a || !a->lockAppend()) return 0;
    // Under the append lock no one else appends, so record count + 1 is the record that the
    // append below makes.
    const long record = a->recCount() + 1;
    long made = 0;
    if (lTrava(record)) {
        const bool appended = fields.empty() ? a->appendBlank() : a->appendWith(fields);
        if (appended && a->recNo() == record)
            made = record;
        else
            nDestrava(record);
    }
    a->unlockAppend();
    return made;
}

} // namespace vorlap
