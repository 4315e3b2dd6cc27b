#pragma once
// Entries of manifests and settings, read without the white space around them.

#include <string>
#include <string_view>

#include "core/markdown/unicode_text.h"

namespace tavrik {

inline std::string trimmed(std::string_view text) {
    return std::string(mdtext::trim_white(text));
}

// Trimmed and lower-cased in ASCII, as host and socket names are compared.
inline std::string trimmed_lower(std::string_view text) {
    return mdtext::lower_ascii(mdtext::trim_white(text));
}

}  // namespace tavrik
