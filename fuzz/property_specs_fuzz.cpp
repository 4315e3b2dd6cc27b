// The suggested-properties text on any input: what the reader gives, written and read again,
// is the same list, and writing it again gives the same text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/views/property_types/property_spec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto specs = tavrik::parse_property_specs(text);
    const std::string once = tavrik::format_property_specs(specs);
    const auto again = tavrik::parse_property_specs(once);
    if (again != specs) __builtin_trap();
    if (tavrik::format_property_specs(again) != once) __builtin_trap();
    return 0;
}
