#pragma once
// Numbers as texts: the shortest text of a number, the value of a numeric text, and the
// fixed-width right-aligned text of the expression language's str().

#include <string>
#include <string_view>

namespace vorlap {

// The shortest decimal text that reads back to the same number, never with an exponent:
// "10", "2.5", "-3", "0.001". Not-a-number and infinities give "0".
std::string numberText(double n);

// The number at the start of a text: blanks skipped, an optional sign, digits, an optional
// point and more digits; 0 when there is none. "  12.5abc" is 12.5.
double VAL(std::string_view text);

// The number rounded half away from zero to `decimals` places, right-aligned in `width`
// characters; `width` asterisks when it does not fit. A width of 0 or less gives "".
std::string STR(double n, int width = 10, int decimals = 0);

} // namespace vorlap
