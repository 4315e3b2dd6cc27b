#pragma once
// Results of file-system operations: a Result that also says what kind of failure it was,
// so callers can tell "not found" and "already exists" apart from everything else.
// It converts to a plain Result of the same type (the kind is dropped).

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

#include "shared/result.h"

namespace tavrik {

enum class FsErrorKind {
    none,
    not_found,
    already_exists,
    permission_denied,
    invalid_input,
    invalid_data,
    other,
};

struct FsError {
    FsErrorKind kind = FsErrorKind::other;
    std::string message;
};

template <typename T>
class [[nodiscard]] FsResult : public Result<T> {
public:
    using Result<T>::Result;
    FsResult()
        requires std::is_void_v<T>
    = default;
    FsResult(FsError error)
        : Result<T>(Error{std::move(error.message)}), kind_(error.kind) {}
    FsResult(Result<T> result) : Result<T>(std::move(result)) {
        if (!this->ok()) kind_ = FsErrorKind::other;
    }
    FsResult(Error error) : Result<T>(std::move(error)), kind_(FsErrorKind::other) {}

    // none when the operation succeeded.
    FsErrorKind kind() const { return kind_; }
    FsError take_fs_error() && { return FsError{kind_, std::move(*this).take_error().message}; }

private:
    FsErrorKind kind_ = FsErrorKind::none;
};

inline FsError fs_error(FsErrorKind kind, std::string message) {
    return FsError{kind, std::move(message)};
}
inline FsError fs_other(std::string message) {
    return FsError{FsErrorKind::other, std::move(message)};
}

// A system error (errno value) with its kind; the message is the system's text, with the
// path in curly quotes before it when one is given.
FsError fs_system_error(int errno_value, const std::string& path = {});
FsError fs_system_error(const std::error_code& code, const std::string& path = {});

// A path inside a message: “path”.
std::string curly_quoted(std::string_view text);
// A file not read because it holds more than max_bytes.
FsError larger_than(std::string_view path, std::uint64_t max_bytes);

}  // namespace tavrik
