#pragma once
// ManifestReadError: the one error of reading a TOML file into records, from the document
// reader or from a record reader. Only the message reaches users; the range, key path and
// text serve the five-line rendering and tests.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plugin/toml/document.h"

namespace tavrik::toml {

struct ManifestReadError {
    std::string message;
    std::optional<ByteRange> range;
    std::vector<std::string> key_path;  // outermost first
    std::shared_ptr<const std::string> text;
    // The problems a record reader found after this one, each with its own range and key path;
    // none has more of its own.
    std::vector<ManifestReadError> more;

    // The five-line form with a caret line when there is a range and a text, else the
    // message and, when there is one, the key path.
    std::string render() const;
    // This problem and those after it in the order of the text, one line each: the key path
    // and the line it is on, then the message ("`version` (line 3): invalid type: …"). Lines
    // are counted in `text`; without one, only the key path leads.
    std::vector<std::string> problem_lines() const;
};

// Adds `next`, and what came with it, after `first`'s problems.
void add_problem(ManifestReadError& first, ManifestReadError next);

// A value read from a document, or the one error that ended the read.
template <typename T>
class [[nodiscard]] ReadResult {
public:
    ReadResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    ReadResult(ManifestReadError error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    ManifestReadError& error() & { return std::get<1>(v_); }
    const ManifestReadError& error() const& { return std::get<1>(v_); }
    ManifestReadError&& error() && { return std::get<1>(std::move(v_)); }

private:
    std::variant<T, ManifestReadError> v_;
};

}  // namespace tavrik::toml
