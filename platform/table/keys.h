#pragma once
// Index keys, conditions and relation keys: texts compiled once and evaluated on a work area.
// A key made only of text fields joined by "+", or of one field, is read straight from the
// record. A key joining text fields, str() of number fields with constant widths and dtos() of
// date fields is built from the record piece by piece; anything else goes through the
// expression evaluator.

#include "support/result.h"
#include "support/value.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorlap::table {

class WorkArea;

class Expression {
public:
    // Compiles a text for the fields of an area.
    static Result<Expression> compile(std::string_view text, const WorkArea& area);

    const std::string& text() const { return text_; }
    // The value in the area's current record; the area is the current one meanwhile.
    Result<Value> value(WorkArea& area) const;
    // A condition: true only for a logical true (an empty text is always true).
    bool holds(WorkArea& area) const;
    // The key bytes of the current record, fitted to the key size.
    Result<std::string> key(WorkArea& area, int keySize, int keyDecimals) const;
    // Whether the value may change when the field at the position does: false only when the
    // text is made of the table's fields, constants and functions that read nothing else.
    bool dependsOn(int pos) const;

private:
    std::string text_;
    std::vector<int> direct_; // field positions read straight from the record
    bool directValue_ = false;
    // A key built piece by piece (see above); the evaluator stays compiled beside it for a
    // record whose fields do not hold what the pieces expect.
    struct Piece {
        int pos = 0;
        char kind = 'C'; // 'C' the field's bytes, 'N' str(field, width, decimals), 'D' dtos(field)
        int width = 0;
        int decimals = 0;
    };
    std::vector<Piece> pieces_;
    static bool piecesOf(std::string_view text, const WorkArea& area, std::vector<Piece>& out);
    bool piecesText(WorkArea& area, std::string& out) const;
    // The fields the text reads, when they are known; otherwise it may read any.
    std::vector<int> reads_;
    bool readsAny_ = true;
    std::shared_ptr<const void> compiled_;
};

// The key bytes of a value: texts as they are, numbers right-aligned in `size` characters
// (negative numbers so that they sort below the positive ones), dates as yyyymmdd, logicals as
// T or F. With `fit` the result is padded or cut to `size`.
Result<std::string> keyOfValue(const Value& value, int size, int decimals, bool fit);

// True when the evaluator is linked into this program.
bool haveEvaluator();

} // namespace vorlap::table
