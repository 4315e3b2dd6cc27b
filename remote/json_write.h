#pragma once
// The compact JSON writing the remote records share: keys and texts as JSON strings (the
// program's one JSON string writer), no blanks.

#include <string>
#include <string_view>

#include "shared/json_string.h"

namespace tavrik::remote {

// `,"key":` (without the comma when `comma` is false).
inline void append_key(std::string& out, std::string_view key, bool comma = true) {
    if (comma) out += ',';
    append_json_string(out, key);
    out += ':';
}

inline void append_text_member(std::string& out, std::string_view key, std::string_view value,
                               bool comma = true) {
    append_key(out, key, comma);
    append_json_string(out, value);
}

}  // namespace tavrik::remote
