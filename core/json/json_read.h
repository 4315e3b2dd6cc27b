#pragma once
// The strict JSON reader documents share: one value, followed only by blanks, tabs, line feeds
// and carriage returns; arrays and objects nest at most kMaxJsonDepth deep; the last of
// repeated keys in one object wins; numbers keep their form (json_value.h). Texts must be
// well-formed UTF-8 without lone surrogates, numbers within the double range. A failure is
// the reader's own short description of the fault and where it is.

#include <cstddef>
#include <string_view>

#include "core/json/json_value.h"
#include "shared/result.h"

namespace tavrik {

inline constexpr std::size_t kMaxJsonDepth = 128;

Result<JsonValue> read_json(std::string_view text);

}  // namespace tavrik
