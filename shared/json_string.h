#pragma once
// JSON strings as every writer of JSON in the program writes them.

#include <string>
#include <string_view>

namespace tavrik {

// A JSON string: quotation mark and backslash after a backslash; \b \t \n \f \r; any other
// character below U+0020 as \u00 and two lower-case hex digits; the rest as it stands. Bytes
// that are not UTF-8 are written as U+FFFD, so that every text written reads back.
void append_json_string(std::string& out, std::string_view text);

}  // namespace tavrik
