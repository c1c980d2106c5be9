#pragma once
// Value texts: a dynamic value written as the source text of a literal, and the program's own
// small parser that reads it back. Settings values, score details and stored filter arguments
// are kept this way. The parser never evaluates anything: whatever the text, it gives a
// defined value in time and memory proportional to the text.
//
//   NIL               .T.  .F.            10  2.5  -3
//   "text"+chr(13)    ctod('31/12/99')    {1,{2,"x"},.F.,NIL}

#include "support/value.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vorlap {

// The value text of any value; memo, code block and object values are written as "NIL".
std::string CSTRCOMPILAVEL(const Value& value);

// The value that a value text denotes; text after the first value is ignored.
Value UVALOREXP(std::string_view text);

// Parses one value of `text` at `position` (counted from 1) and leaves the position after it.
Value UPARSEEXP(std::string_view text, std::size_t& position);

// The text from `position` (counted from 1) up to, not including, the next `delimiter`; the
// position is left after the delimiter, or two past the end of the text when there is none.
std::string CPARSEDELIM(std::string_view text, std::size_t& position, char delimiter);

} // namespace vorlap
