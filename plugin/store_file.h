#pragma once
// store.toml: a plugin's stored setting values, its script's own data, the version that last
// started and the names of its secrets (their values live in the secret store). Reading
// ignores other top-level keys; a date-time a user typed reads as its text. Writing gives
// the whole file or an error (a text that isn't UTF-8, a value nested too deep), never a
// text that reads back as something else.

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/value/value.h"
#include "shared/result.h"

namespace tavrik {

struct Store {
    ValueMap settings;  // by setting key
    ValueMap data;      // the script's own entries
    std::string version;
    std::set<std::string> secrets;
    friend bool operator==(const Store&, const Store&) = default;
};

// The error is the reader's message for the first problem, without line and column.
Result<Store> parse_store(std::string_view text);

// parse_store's two readings, for tests that hold one against the other. Straight from the
// text into values, with no TOML document between; none whenever it cannot be sure of the
// result (any fault among them). Then through the document, which parse_store falls back
// on for the message; both give the same store whenever the first gives one.
std::optional<Store> read_store_straight(std::string_view text);
Result<Store> parse_store_through_document(std::string_view text);

Result<std::string> store_text(const Store& store);

}  // namespace tavrik
