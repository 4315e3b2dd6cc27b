#pragma once
// The text forms every JSON writer of documents shares, so that boards and drawings write
// values the same way: texts with the short escapes and everything else unescaped UTF-8,
// numbers in the form they were read, and compact values (no blanks, keys in byte order).
// A compact value is what Python's json.dumps(v, separators=(",", ":"), sort_keys=True,
// ensure_ascii=False) writes for it.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/json/json_value.h"
#include "shared/json_string.h"

namespace tavrik {

// The shortest decimal that reads back to the same double, as Python's repr writes it: a
// fractional part in plain form ("1.0", "0.0001"), the exponent form below 1e-4 and from 1e16
// ("1e-05", "1.5e+16"). Infinities and not-a-number, which no JSON number can be (the
// reader refuses a number beyond the double range), are written as null.
std::string json_float_text(double value);
// The same, added to the end of `out`.
void append_json_float(std::string& out, double value);

// A value written compactly.
void append_json_compact(std::string& out, const JsonValue& value);

// A value written as Python's json.dumps(v, indent=2, sort_keys=True, ensure_ascii=False)
// writes it: each member of a non-empty array or object on its own line, two spaces deeper
// per level, "," at the line's end, ": " after keys; empty ones as [] and {}. `level` is the
// depth of the line the value starts on.
void append_json_indented(std::string& out, const JsonValue& value, std::size_t level = 0);

}  // namespace tavrik
