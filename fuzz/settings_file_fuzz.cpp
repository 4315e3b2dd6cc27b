// The settings file's reader takes any bytes; what it reads, written and read again, gives
// the same bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/pages/settings/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    tavrik::Settings read = tavrik::parse_settings(text);
    std::string once = tavrik::settings_text(read);
    std::string twice = tavrik::settings_text(tavrik::parse_settings(once));
    if (once != twice) __builtin_trap();
    return 0;
}
