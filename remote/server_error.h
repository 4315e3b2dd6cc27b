#pragma once
// The error of every call to a vault server, and the result type of those calls. Its text is
// what users see, unchanged.

#include <cstdint>
#include <optional>
#include <string>

#include "shared/result.h"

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
    // Unreachable: the call ran out of time (a stalled answer), rather than failing to connect
    // or losing the connection.
    bool timed_out = false;

    std::string text() const;
};

ServerError unreachable(std::string why);
ServerError signed_out(std::string why);
ServerError not_server(std::string why);

template <typename T>
using ServerResult = Result<T, ServerError>;

}  // namespace tavrik::remote
