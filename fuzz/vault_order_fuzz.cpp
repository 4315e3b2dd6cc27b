// The order file reader takes any bytes without failing; what it keeps encodes and reads back
// to the same order.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/vault/manual_order.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tavrik::ManualOrder order = tavrik::parse_order_file(bytes);
    for (const auto& [key, list] : order) {
        for (const auto& [name, position] : list) {
            if (name.empty() || !std::isfinite(position)) std::abort();
        }
    }
    if (tavrik::parse_order_file(tavrik::encode_order_file(order)) != order) std::abort();
    return 0;
}
