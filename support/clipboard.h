#pragma once
// Plain text on the desktop's clipboard. Texts are Windows-1252 with CR LF line ends; the
// desktop's line ends are converted on the way in and out. The owner window is accepted for
// the platform's sake. Without a running application there is no clipboard: reads answer -1
// and writes false.

#include "support/value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlap {

// -1 when the clipboard holds no text; without a buffer or with a maximum of 0 the text's
// length; otherwise the first min(length, maximum) bytes are copied into the buffer (no
// terminating zero, and never more than the buffer holds) and their number answered.
long W32_GETCLIPBOARDTEXT(std::uintptr_t owner, std::string* buffer, long maximum);
// True when the first `length` bytes of the text were placed on the clipboard as plain text.
bool W32_SETCLIPBOARDTEXT(std::uintptr_t owner, std::string_view text, long length);

// The clipboard's text, or NIL when there is none or it is empty.
Value COBTEMTEXTOAREATRANSF(std::uintptr_t owner);
// True when the whole text was placed on the clipboard.
bool LDEFINETEXTOAREATRANSF(std::uintptr_t owner, std::string_view text);

} // namespace vorlap
