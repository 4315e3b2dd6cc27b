#include "core/search/trigram_filter.h"

#include "core/markdown/search_filter.h"

namespace tavrik {

namespace {

void add_runs(std::vector<std::uint64_t>& words, std::string_view bytes) {
    const std::size_t mask = words.size() - 1;
    for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
        const std::uint32_t h = trigram_hash(static_cast<std::uint8_t>(bytes[i]),
                                             static_cast<std::uint8_t>(bytes[i + 1]),
                                             static_cast<std::uint8_t>(bytes[i + 2]));
        words[(h >> 14) & mask] |= std::uint64_t{1} << ((h >> 8) & 63);
    }
}

}  // namespace

std::size_t trigram_word_count(std::size_t text_bytes) {
    std::size_t bits = 256;
    while (bits < 65536 && bits < 2 * text_bytes) bits *= 2;
    return bits / 64;
}

TrigramFilter compute_trigram_filter(std::string_view text, std::string_view stem) {
    TrigramFilter f;
    f.words.assign(trigram_word_count(text.size()), 0);
    add_runs(f.words, text);
    add_runs(f.words, stem);
    return f;
}

}  // namespace tavrik
