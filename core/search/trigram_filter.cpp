#include "core/search/trigram_filter.h"

#include "core/markdown/search_filter.h"

namespace tavrik {

namespace {

// Each run of three bytes sets its bit; the folded bytes roll along the text, each folded once.
void add_runs(std::vector<std::uint64_t>& words, std::string_view bytes) {
    if (bytes.size() < 3) return;
    const std::size_t mask = words.size() - 1;
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::uint32_t folded = trigram_fold(b[0]) << 8 | trigram_fold(b[1]);
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        folded = (folded << 8 | trigram_fold(b[i])) & 0xFFFFFFu;
        const std::uint32_t h = trigram_hash_of_folded(folded);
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
