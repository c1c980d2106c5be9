#include "platform/table/cutmarks.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace vorlap::table {

namespace {

// Linux names each boot with a random identity; without it, the time the system started
// (as the kernel counts it) stands for the boot.
BootId readBootIdentity() {
    BootId id{};
    if (std::FILE* f = std::fopen("/proc/sys/kernel/random/boot_id", "re")) {
        char text[64] = {};
        const bool read = std::fgets(text, sizeof text, f) != nullptr;
        std::fclose(f);
        std::size_t n = 0;
        for (const char* p = text; read && *p && n < 2 * kBootBytes; ++p) {
            int digit = -1;
            if (*p >= '0' && *p <= '9') digit = *p - '0';
            if (*p >= 'a' && *p <= 'f') digit = *p - 'a' + 10;
            if (*p >= 'A' && *p <= 'F') digit = *p - 'A' + 10;
            if (digit < 0) continue;
            id[n / 2] = static_cast<unsigned char>(id[n / 2] | (digit << (n % 2 == 0 ? 4 : 0)));
            ++n;
        }
        if (n == 2 * kBootBytes) return id;
    }
    id = BootId{};
    timespec up{};
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &up);
    clock_gettime(CLOCK_REALTIME, &now);
    // The start to the second, rounded so that two readings of one boot agree.
    const long long started = (now.tv_sec - up.tv_sec + 5) / 10;
    std::memcpy(id.data(), "boot", 4);
    std::memcpy(id.data() + 4, &started, sizeof started);
    return id;
}

std::optional<BootId>& overridden() {
    static std::optional<BootId> id;
    return id;
}

} // namespace

const BootId& bootIdentity() {
    if (overridden()) return *overridden();
    static const BootId id = readBootIdentity();
    return id;
}

OtherBootScope::OtherBootScope(const BootId& boot) : previous_(overridden()) {
    overridden() = boot;
}

OtherBootScope::~OtherBootScope() {
    overridden() = previous_;
}

off_t machineLockByte(const BootId& boot) {
    // FNV-1a of the name, on 32 bits, far above the record locks.
    return kLockBase + (off_t{1} << 40) + static_cast<off_t>(fnv1a32(boot.data(), boot.size()));
}

BootId SlotTable::name(int slot) const {
    BootId id{};
    std::memcpy(id.data(), bytes + static_cast<std::size_t>(slot) * stride, kBootBytes);
    return id;
}

bool SlotTable::free(int slot) const {
    const unsigned char* p = bytes + static_cast<std::size_t>(slot) * stride;
    for (std::size_t i = 0; i < kBootBytes; ++i)
        if (p[i] != 0) return false;
    return true;
}

namespace {

// A slot that holds this machine's name, or part of it where a write of it stopped short (a full
// disk takes part of a write): each byte this machine's or zero.
bool ours(const unsigned char* slot) {
    const BootId& me = bootIdentity();
    bool any = false;
    for (std::size_t i = 0; i < kBootBytes; ++i) {
        if (slot[i] != me[i] && slot[i] != 0) return false;
        any = any || slot[i] != 0;
    }
    return any;
}

} // namespace

int SlotTable::mine() const {
    for (int s = 0; s < kWriterSlots; ++s)
        if (ours(bytes + static_cast<std::size_t>(s) * stride)) return s;
    return -1;
}

int SlotTable::firstFree() const {
    for (int s = 0; s < kWriterSlots; ++s)
        if (free(s)) return s;
    return -1;
}

int SlotTable::slotToClaim() const {
    const int own = mine();
    if (own >= 0) return name(own) == bootIdentity() ? kNamed : own;
    return firstFree();
}

bool SlotTable::allFree() const {
    for (int s = 0; s < kWriterSlots; ++s)
        if (!free(s)) return false;
    return true;
}

bool SlotTable::namesOtherBoots() const {
    for (int s = 0; s < kWriterSlots; ++s)
        if (!free(s) && !ours(bytes + static_cast<std::size_t>(s) * stride)) return true;
    return false;
}

bool SlotTable::dead(int fd, int slot) const {
    return !free(slot) && !ours(bytes + static_cast<std::size_t>(slot) * stride) &&
           !byteLockedElsewhere(fd, machineLockByte(name(slot)));
}

bool SlotTable::held(int fd, int slot) const {
    if (free(slot)) return false;
    const bool mine = ours(bytes + static_cast<std::size_t>(slot) * stride);
    return byteLockedElsewhere(fd, machineLockByte(mine ? bootIdentity() : name(slot)));
}

bool SlotTable::namesTheDead(int fd) const {
    for (int s = 0; s < kWriterSlots; ++s)
        if (dead(fd, s)) return true;
    return false;
}

bool holdMachineLock(int fd) {
    return lockByte(fd, machineLockByte(bootIdentity()), LockKind::Read, true);
}

bool machineLockAlone(int fd) {
    return lockByte(fd, machineLockByte(bootIdentity()), LockKind::Write, false);
}

void releaseMachineLock(int fd) {
    unlockByte(fd, machineLockByte(bootIdentity()));
}

} // namespace vorlap::table
