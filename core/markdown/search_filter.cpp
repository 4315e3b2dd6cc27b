#include "core/markdown/search_filter.h"

#include <algorithm>

namespace tavrik {

TrigramProbe make_trigram_probe(const std::vector<std::string>& terms) {
    TrigramProbe probe;
    for (const std::string& term : terms) {
        for (std::size_t i = 0; i + 2 < term.size(); ++i) {
            probe.hashes.push_back(trigram_hash(static_cast<std::uint8_t>(term[i]), static_cast<std::uint8_t>(term[i + 1]),
                                                static_cast<std::uint8_t>(term[i + 2])));
        }
    }
    std::sort(probe.hashes.begin(), probe.hashes.end());
    probe.hashes.erase(std::unique(probe.hashes.begin(), probe.hashes.end()), probe.hashes.end());
    return probe;
}

namespace {

// Whether the trigram hashed to h has its bit in `bits` (mask: their count less one).
bool has_bit(std::span<const std::uint64_t> bits, std::size_t mask, std::uint32_t h) {
    return (bits[(h >> 14) & mask] >> ((h >> 8) & 63)) & 1;
}

}  // namespace

bool probe_passes(const TrigramProbe& probe, std::span<const std::uint64_t> bits) {
    if (probe.hashes.empty()) return true;
    if (bits.empty()) return false;
    const std::size_t mask = bits.size() - 1;
    return std::all_of(probe.hashes.begin(), probe.hashes.end(),
                       [&](std::uint32_t h) { return has_bit(bits, mask, h); });
}

bool probe_passes_reordering(std::span<std::uint32_t> order, std::span<const std::uint64_t> bits) {
    if (order.empty()) return true;
    if (bits.empty()) return false;
    const std::size_t mask = bits.size() - 1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (has_bit(bits, mask, order[i])) continue;
        std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(i + 1));
        return false;
    }
    return true;
}

}  // namespace tavrik
