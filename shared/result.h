#pragma once
// Errors as values: an operation that can fail returns Result<T>, holding either the value
// or a short sentence saying what went wrong. A library whose errors carry more than a
// sentence names its own error record as the second argument.

#include <cassert>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tavrik {

struct Error {
    std::string message;
};

template <typename T, typename E = Error>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(v_); }
    const T& value() const& { assert(ok()); return std::get<0>(v_); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // The sentence for a plain Error, the whole record otherwise.
    decltype(auto) error() const {
        assert(!ok());
        if constexpr (std::is_same_v<E, Error>) return (std::get<1>(v_).message);
        else return (std::get<1>(v_));
    }
    E take_error() && { assert(!ok()); return std::get<1>(std::move(v_)); }

private:
    std::variant<T, E> v_;
};

template <typename E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    decltype(auto) error() const {
        assert(error_);
        if constexpr (std::is_same_v<E, Error>) return (error_->message);
        else return (*error_);
    }
    E take_error() && { assert(error_); return std::move(*error_); }

private:
    std::optional<E> error_;
};

inline Error make_error(std::string message) { return Error{std::move(message)}; }

}  // namespace tavrik
