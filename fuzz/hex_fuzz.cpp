#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shared/color.h"
#include "shared/hex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto bytes = tavrik::hex_decode(text)) {
        if (tavrik::hex_decode(tavrik::hex_encode(*bytes)) != bytes) __builtin_trap();
    }
    if (auto color = tavrik::parse_color(text)) {
        auto written = tavrik::format_color(*color);
        if (tavrik::parse_color(std::string_view(written).substr(1)) != color) __builtin_trap();
    }
    return 0;
}
