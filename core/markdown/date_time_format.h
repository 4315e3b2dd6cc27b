#pragma once

#include <string>
#include <string_view>

namespace tavrik {

// A Unix time in the machine's local zone through a strftime-style pattern; the empty text
// when the day falls outside a signed 32-bit day count of the common era.
std::string format_date_time(double seconds, std::string_view pattern);

}  // namespace tavrik
