#pragma once
// The error of every call to a vault server, and the result type of those calls. Its text is
// what users see, unchanged.

#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tavrik::remote {

struct ServerError {
    enum class Kind : std::uint8_t {
        Unreachable,  // the transport failed: `message` is its own text
        SignedOut,    // the session is gone: `message` says why
        Answered,     // the server refused: `message`, `code` and `status` from its reply
        NotServer,    // a 2xx reply that isn't the record expected: `message` says what failed
    };
    Kind kind = Kind::Unreachable;
    std::string message;
    std::optional<std::string> code;
    std::uint16_t status = 0;

    std::string text() const;
};

ServerError unreachable(std::string why);
ServerError signed_out(std::string why);
ServerError not_server(std::string why);

template <typename T>
class [[nodiscard]] ServerResult {
public:
    ServerResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    ServerResult(ServerError error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { assert(ok()); return std::get<0>(v_); }
    const T& value() const& { assert(ok()); return std::get<0>(v_); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    const ServerError& error() const { assert(!ok()); return std::get<1>(v_); }

private:
    std::variant<T, ServerError> v_;
};

template <>
class [[nodiscard]] ServerResult<void> {
public:
    ServerResult() = default;
    ServerResult(ServerError error) : error_(std::move(error)) {}
    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const ServerError& error() const { assert(error_); return *error_; }

private:
    std::optional<ServerError> error_;
};

}  // namespace tavrik::remote
