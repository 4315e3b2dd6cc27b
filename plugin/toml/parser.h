#pragma once
// The TOML 1.1.0 document reader. Hand-written for the byte ranges of every key, value and
// table, literal numbers and the reading errors' exact wording. Input is untrusted: the
// size is capped before parsing and nesting is bounded, so no document crashes or hangs it.

#include <cstddef>
#include <string_view>

#include "plugin/toml/document.h"
#include "plugin/toml/read_error.h"

namespace tavrik::toml {

struct ParseLimits {
    std::size_t max_bytes = 4 * 1024 * 1024;
    // Arrays, inline tables and tables made by headers or dotted keys, counted together.
    std::size_t max_depth = 128;
};

// The top-level table (empty range at 0), or the first fault. A UTF-8 byte order mark at
// the start is skipped; text that is not UTF-8 is refused. The error carries no text.
ReadResult<Node> parse_toml(std::string_view text, const ParseLimits& limits = {});

}  // namespace tavrik::toml
