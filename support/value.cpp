/*
 * Reads and compares a Value held in a variant. Each accessor answers the held alternative, or a
 * neutral default (0, false, a default Date, empty text or array, nil, null) when another type is
 * held; file-level constants supply the references for those defaults. Copies of a Value share one
 * array until the first write through the mutable accessor duplicates it.
 */
#include "support/value.h"

namespace vorlap {

namespace {
const std::string kEmptyText;
const Array kEmptyArray;
const Value kNil;
const std::shared_ptr<Object> kNoObject;
} // namespace

Value Value::memo(std::string s) {
    Value v;
    v.v_ = Memo{std::move(s)};
    return v;
}

double Value::number() const {
    const double* n = std::get_if<double>(&v_);
    return n ? *n : 0.0;
}

bool Value::logical() const {
    const bool* b = std::get_if<bool>(&v_);
    return b ? *b : false;
}

Date Value::date() const {
    const Date* d = std::get_if<Date>(&v_);
    return d ? *d : Date();
}

const std::string& Value::text() const {
    if (const auto* s = std::get_if<std::string>(&v_)) return *s;
    // Text and memo read alike; a memo keeps its text inside the Memo wrapper.
    if (const auto* m = std::get_if<Memo>(&v_)) return m->text;
    return kEmptyText;
}

const Array& Value::array() const {
    const auto* a = std::get_if<std::shared_ptr<Array>>(&v_);
    return a ? **a : kEmptyArray;
}

Array& Value::array() {
    auto* a = std::get_if<std::shared_ptr<Array>>(&v_);
    if (!a) {
        // Writing through this accessor on a non-array turns the value into an empty array,
        // discarding what it held.
        v_ = std::make_shared<Array>();
        a = std::get_if<std::shared_ptr<Array>>(&v_);
    } else if (a->use_count() > 1) {
        *a = std::make_shared<Array>(**a); // copy on write
    }
    return **a;
}

const Block* Value::block() const {
    const auto* b = std::get_if<std::shared_ptr<const Block>>(&v_);
    return b ? b->get() : nullptr;
}

const std::shared_ptr<Object>& Value::object() const {
    const auto* o = std::get_if<std::shared_ptr<Object>>(&v_);
    return o ? *o : kNoObject;
}

const Value& Value::at(std::size_t n) const {
    const Array& a = array();
    // Positions count from 1: at(1) is the first element, and 0 or any position past the end
    // answers nil.
    return n >= 1 && n <= a.size() ? a[n - 1] : kNil;
}

Value Value::call(const Array& args) const {
    const Block* b = block();
    // Nil when the value holds no block or the block tests false.
    return b && *b ? (*b)(args) : Value();
}

bool operator==(const Value& a, const Value& b) {
    // Different alternatives never compare equal, so nil differs from the number zero.
    if (a.v_.index() != b.v_.index()) return false;
    switch (a.type()) {
    case ValueType::Nil:
        return true;
    case ValueType::Number:
        return a.number() == b.number();
    case ValueType::Logical:
        return a.logical() == b.logical();
    case ValueType::Date:
        return a.date() == b.date();
    case ValueType::Text:
    case ValueType::Memo:
        return a.text() == b.text();
    case ValueType::Array:
        return a.array() == b.array();
    case ValueType::Block:
        // Blocks and objects compare by identity, arrays by their elements.
        return a.block() == b.block();
    case ValueType::Object:
        return a.object() == b.object();
    }
    return false;
}

const char* typeLetter(ValueType type) {
    switch (type) {
    case ValueType::Nil:
        return "NIL";
    case ValueType::Number:
        return "N";
    case ValueType::Logical:
        return "L";
    case ValueType::Date:
        return "D";
    case ValueType::Text:
        return "C";
    case ValueType::Memo:
        return "M";
    case ValueType::Array:
        return "A";
    case ValueType::Block:
        return "B";
    case ValueType::Object:
        return "O";
    }
    return "U";
}

} // namespace vorlap
