#pragma once
// Writing TOML 1.0 text for the plugin records: keys, strings, numbers and inline values,
// and a document writer that lays out tables and their entries. Every text it gives is
// read back to the same values by any TOML 1.0 reader: strings escape `"`, `\` and every
// control character with 1.0's escapes only, inline tables stay on one line, floats always
// read back as floats and integers stay within signed 64 bits. What cannot be written (text
// that is not UTF-8, a count beyond 64 signed bits, a value nested too deep) is an error,
// so a caller never replaces a file with a text that lost something.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/value/value.h"
#include "shared/result.h"

namespace tavrik::toml {

// Letters A-Z a-z, digits, "_" and "-", at least one.
bool is_bare_key(std::string_view key);

// The key bare when it can be, else as a basic string.
Result<std::string> key_text(std::string_view key);

// A basic string in double quotes.
Result<std::string> string_text(std::string_view text);

std::string integer_text(std::int64_t value);

// An unsigned count as a TOML integer; refused beyond 9223372036854775807.
Result<std::string> count_text(std::uint64_t value);

// The shortest digits that read back to the same double, always a float: "1.0", "1e+300",
// "-0.0", "inf", "-inf", and "nan" without a sign.
std::string float_text(double value);

std::string bool_text(bool value);

// ["a", "b"]; [] when empty. Any range of texts, in its order.
template <typename Texts>
Result<std::string> string_array_text(const Texts& texts) {
    std::string out = "[";
    bool first = true;
    for (const auto& text : texts) {
        auto s = string_text(text);
        if (!s) return s;
        if (!first) out += ", ";
        first = false;
        out += *s;
    }
    return out + "]";
}

// A value on one line: arrays in brackets, maps as inline tables ({ a = 1 }, {} when
// empty). `depth` is the level of `value`, 1 for a value standing under a key; a value
// nested deeper than kMaxValueDepth is refused, as readers refuse it.
Result<std::string> inline_value_text(const Value& value, std::size_t depth = 1);

// A table's path as a header: [a."b.c"] or, for an array of tables, [[a."b.c"]].
Result<std::string> header_text(std::span<const std::string> path, bool array_of_tables);

// Collects a document line by line. The first failure sticks: later calls write nothing
// and finish() gives that failure.
class DocumentWriter {
public:
    // Text written as it is (comment lines with their line breaks).
    void raw(std::string_view text);
    // "key = value" and a line break, in the table last opened.
    void entry(std::string_view key, Result<std::string> value_text);
    // Opens a standard table or an element of an array of tables; one empty line separates
    // it from whatever came before.
    void table(std::span<const std::string> path);
    void array_table(std::span<const std::string> path);
    void fail(Error error);
    bool failed() const { return error_.has_value(); }

    Result<std::string> finish() &&;

private:
    void header(std::span<const std::string> path, bool array_of_tables);

    std::string out_;
    std::optional<Error> error_;
};

}  // namespace tavrik::toml
