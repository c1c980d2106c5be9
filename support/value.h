#pragma once
// The dynamic value: the program's data of no fixed type (settings values, score details,
// expression results, table fields read generically). Small and value-semantic: copying a
// Value copies its contents; arrays share their storage until one copy is changed.
//
// Arrays are counted from 1 through at(); array() gives the C++ vector for iteration.

#include "support/date.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace vorlap {

class Value;
using Array = std::vector<Value>;

// A code block: called with its arguments, answers a value.
using Block = std::function<Value(const Array& args)>;

// Base of the program objects that travel inside dynamic values.
class Object {
public:
    virtual ~Object() = default;
};

enum class ValueType : unsigned char {
    Nil,
    Number,
    Logical,
    Date,
    Text,
    Memo,
    Array,
    Block,
    Object
};

class Value {
public:
    Value() = default; // NIL
    Value(bool b) : v_(b) {}
    template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) Value(T n)
        : v_(static_cast<double>(n)) {}
    Value(Date d) : v_(d) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(Array a) : v_(std::make_shared<Array>(std::move(a))) {}
    Value(Block b) : v_(std::make_shared<const Block>(std::move(b))) {}
    Value(std::shared_ptr<Object> o) : v_(std::move(o)) {}

    // The text value of a memo field.
    static Value memo(std::string s);

    ValueType type() const { return static_cast<ValueType>(v_.index()); }
    bool isNil() const { return type() == ValueType::Nil; }
    bool isNumber() const { return type() == ValueType::Number; }
    bool isLogical() const { return type() == ValueType::Logical; }
    bool isDate() const { return type() == ValueType::Date; }
    bool isText() const { return type() == ValueType::Text; }
    bool isMemo() const { return type() == ValueType::Memo; }
    bool isTextOrMemo() const { return isText() || isMemo(); }
    bool isArray() const { return type() == ValueType::Array; }
    bool isBlock() const { return type() == ValueType::Block; }
    bool isObject() const { return type() == ValueType::Object; }

    // Contents; a value of another type answers 0, false, the empty date, "" or {}.
    double number() const;
    bool logical() const;
    Date date() const;
    const std::string& text() const; // text or memo
    const Array& array() const;
    Array& array(); // the array's elements to change; an array of another value is made one
    const Block* block() const; // nullptr unless a code block
    const std::shared_ptr<Object>& object() const;

    // Element n of an array, counted from 1; NIL outside the array.
    const Value& at(std::size_t n) const;
    std::size_t size() const { return isArray() ? array().size() : 0; } // array length

    // Calls a code block; NIL for anything else.
    Value call(const Array& args = {}) const;

    // Structural equality: same type and same contents, arrays element by element, blocks
    // and objects by identity.
    friend bool operator==(const Value& a, const Value& b);

private:
    struct Memo {
        std::string text;
    };
    using Storage =
        std::variant<std::monostate, double, bool, Date, std::string, Memo, std::shared_ptr<Array>,
                     std::shared_ptr<const Block>, std::shared_ptr<Object>>;
    Storage v_;
};

// Name of a type, for messages and test output: "NIL", "N", "L", "D", "C", "M", "A", "B", "O".
const char* typeLetter(ValueType type);

} // namespace vorlap
