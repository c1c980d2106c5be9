#pragma once
// Result codes of the archive engine, and the hook it calls between blocks of work.

#include <functional>

namespace vorlap {

// Shared by CIP32_ADICIONA, CIP32_EXTRAI, CipCompress and CipExpand.
enum CipResult : int {
    kCipOk = 0,
    kCipNoMemory = 1,    // the compressor or expander state cannot be allocated
    kCipReadFailed = 2,  // a source or the archive cannot be opened or read (also a short read)
    kCipWriteFailed = 3, // the archive or an extracted file cannot be created or written
    kCipDamaged = 4,     // wrong magic, impossible code, size or checksum mismatch, empty source
    kCipNoMatch = 5,     // extraction only: no entry name matched the mask
};

// Called between blocks of compression and expansion work (every 2048 input bytes or so, and
// between entries). The front-ends use it to keep the user interface alive: drop pending
// mouse moves, advance a meter. It must not start another archive operation.
using CipBlockHook = std::function<void()>;

// Installs the hook (an empty one removes it) and returns the one installed before.
CipBlockHook setCipBlockHook(CipBlockHook hook);

// Calls the installed hook, if any.
void cipBlockDone();

} // namespace vorlap
