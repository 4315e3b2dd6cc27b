#pragma once
// Data formats for scripts: YAML and TOML text to JSON trees and plain data back to them,
// a note's front matter, plain data as compact JSON. Reads are bounded: 1 MB of text, and for
// YAML 64 open lists and objects and 100,000 values, an alias counting all it copies.

#include <optional>
#include <string>
#include <utility>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/value/value.h"
#include "shared/result.h"

namespace tavrik::script {

inline constexpr std::size_t MAX_FORMAT_TEXT_BYTES = 1'048'576;
// Lists and objects open at once in a YAML text, and the values it holds (aliases counted
// for every value they copy).
inline constexpr std::size_t MAX_YAML_DEPTH = 64;
inline constexpr std::uint64_t MAX_YAML_VALUES = 100'000;

// The first document of a YAML text; plain scalars resolved by the script rules (0x1F, 0o17,
// +5 integers; yes, off, dates strings), later documents never read.
Result<nlohmann::json> yaml_to_json(std::string_view text);
// Block YAML with two-space indents, text double-quoted where plain text wouldn't read back
// the same, ending in one line break.
Result<std::string> data_to_yaml(const PlainData& data);

// The front matter between an opening "---" line and a closing "---" or "..." line, and the
// rest; none and the whole text when there is no closed block at the very start.
std::pair<std::optional<std::string_view>, std::string_view> cut_front_matter(std::string_view text);
// The front matter as an object: empty without one, an error for YAML that isn't a mapping.
Result<nlohmann::json> front_matter_properties(std::string_view text);

// A TOML document (at most 1 MB) as a JSON tree, or the reader's description of its fault.
Result<nlohmann::json> toml_to_json(std::string_view text);
// An object as a TOML document: each entry one line, nested objects as inline tables.
Result<std::string> data_to_toml(const PlainData& data);

// Plain data as compact JSON: no blanks, keys in byte order, a float that isn't finite null.
Result<std::string> data_json_text(const PlainData& data);

}  // namespace tavrik::script
