#include "core/markdown/search_filter.h"

namespace tavrik {

std::uint32_t trigram_hash(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
    auto fold = [](std::uint8_t b) -> std::uint32_t { return b >= 0x41 && b <= 0x5A ? b + 0x20 : b; };
    const std::uint32_t v = fold(b0) * 65536u + fold(b1) * 256u + fold(b2);
    return v * 0x9e3779b1u;
}

bool passes_trigram_bits(const std::vector<std::string>& terms, std::span<const std::uint64_t> bits) {
    const std::size_t words = bits.size();
    for (const std::string& term : terms) {
        if (term.size() < 3) continue;
        bool holds = true;
        for (std::size_t i = 0; i + 2 < term.size(); ++i) {
            const std::uint32_t h = trigram_hash(static_cast<std::uint8_t>(term[i]), static_cast<std::uint8_t>(term[i + 1]),
                                                 static_cast<std::uint8_t>(term[i + 2]));
            if (words == 0) {
                holds = false;
                continue;
            }
            const std::uint64_t word = bits[(h >> 14) & (words - 1)];
            if (!((word >> ((h >> 8) & 63)) & 1)) holds = false;
        }
        if (!holds) return false;
    }
    return true;
}

}  // namespace tavrik
