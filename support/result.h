#pragma once
// Result<T>: a value or the text of the error that prevented it. Failures are results, never
// exceptions; the text says what went wrong in words a log or a developer can use.
//
//   Result<int> r = parse(text);
//   if (!r) return r.error();      // Error converts to any Result<U>
//   use(*r);

#include <string>
#include <utility>
#include <variant>

namespace vorlap {

struct Error {
    std::string message;
    long position = 0; // where in the input it went wrong, counted from 1; 0 when not known
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The error; an empty one for a success.
    const Error& error() const {
        static const Error none;
        return ok() ? none : std::get<1>(v_);
    }

private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), ok_(false) {}
    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const Error& error() const { return error_; }

private:
    Error error_;
    bool ok_ = true;
};

} // namespace vorlap
