#pragma once
// Separated lists, pattern lists, page ranges, memo lines, the text hash, descending keys,
// and the array functions with the deep comparison of dynamic values.

#include "support/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

// --- lists and texts -------------------------------------------------------------------

// Every CR LF replaced by `hardBreak`, then every byte 141 (a soft break) by `softBreak`.
std::string MEMOTRAN(std::string_view text, std::string_view hardBreak = ";",
                     std::string_view softBreak = " ");

// The shortest text of a number: "3", "2.5", "0.125".
std::string CSTRSIMPLES(double number);

// Takes the first item of a separated list: the text before the first separator (the whole
// list when there is none), removed from the list with the separator; padded with blanks to
// `width` when one is given.
std::string CPROXDALISTA(std::string& list, char separator = ' ',
                         std::optional<int> width = std::nullopt);

// The items of a list trimmed, empty ones dropped, joined again by the separator.
std::string CAJEITALISTA(std::string_view list, char separator);

// The patterns of a comma-separated list; a pattern in double or single quotes keeps its
// commas and blanks.
std::vector<std::string> ACPADROES(std::string_view patternList);

// True for no patterns; otherwise whether every pattern (all) or any pattern occurs in the
// text, as an exact substring.
bool LSELPORPADROES(std::string_view text, const std::vector<std::string>& patterns, bool all);

// Whether a page lies in a list of pages and ranges such as "1,3-5".
bool LSELPAGINA(long page, std::string_view pageList);

// XOR of the text's 4-byte groups read as little-endian numbers (the last padded with blanks).
std::uint32_t NHASH32BITS(std::string_view text);

// Each byte b replaced by 255 - b: a key that sorts in reverse.
std::string CDESCENDENTE(std::string_view text);

// --- arrays and comparison -------------------------------------------------------------

// Deep comparison: memo counts as text; different types differ; texts by length and bytes;
// arrays element by element; other values by exact equality.
bool LDIFERENTES(const Value& a, const Value& b);

// Appends to `target` every element of `additions` that it does not hold yet.
void ADICOPCOES(Array& target, const Array& additions);

// Inserts the value at a position counted from 1 (clamped to 1 .. size + 1).
void INSNAPOS(Array& array, Value value, long position);

// An array of `length` copies of the value.
Array AUVETOR(long length, const Value& value);

// Position (from 1) of the first element equal to the value, 0 when there is none.
std::size_t NPOSVALOR(const Array& array, const Value& value);

// The value column of the first row whose key column equals the key, else the default.
// Columns are counted from 1.
Value UBUSCAVALID(const Value& key, const Array& rows, std::size_t keyColumn,
                  std::size_t valueColumn, const Value& defaultValue);

} // namespace vorlap
