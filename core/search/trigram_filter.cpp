#include "core/search/trigram_filter.h"

#include <bit>
#include <cstring>

#include "core/markdown/search_filter.h"

namespace tavrik {

namespace {

// Eight bytes from p, the first in the top byte.
std::uint64_t load_first_high(const std::uint8_t* p) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
    return x;
}

// trigram_fold on each of eight bytes at once.
std::uint64_t fold_eight(std::uint64_t x) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    const std::uint64_t low = x & ~highs;  // no byte carries into the next below
    const std::uint64_t from_a = low + ones * (0x80 - 'A');
    const std::uint64_t past_z = low + ones * (0x80 - 'Z' - 1);
    const std::uint64_t upper = from_a & ~past_z & ~x & highs;
    return x | upper >> 2;
}

void set_run(std::span<std::uint64_t> words, std::size_t mask, std::uint32_t folded) {
    const std::uint32_t h = trigram_hash_of_folded(folded);
    words[(h >> 14) & mask] |= std::uint64_t{1} << ((h >> 8) & 63);
}

// Each run of three bytes sets its bit. Eight bytes folded at once give the six runs that begin
// in their first six, with no chain from one byte to the next; the last few roll along.
void add_runs(std::span<std::uint64_t> words, std::string_view bytes) {
    if (bytes.size() < 3) return;
    const std::size_t mask = words.size() - 1;
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 6) {
        const std::uint64_t x = fold_eight(load_first_high(b + i));
        for (int k = 0; k < 6; ++k) set_run(words, mask, static_cast<std::uint32_t>(x >> (40 - 8 * k)) & 0xFFFFFFu);
    }
    std::uint32_t folded = trigram_fold(b[i]) << 8 | trigram_fold(b[i + 1]);
    for (i += 2; i < n; ++i) {
        folded = (folded << 8 | trigram_fold(b[i])) & 0xFFFFFFu;
        set_run(words, mask, folded);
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
    set_trigram_filter(f.words, text, stem);
    return f;
}

void set_trigram_filter(std::span<std::uint64_t> words, std::string_view text, std::string_view stem) {
    add_runs(words, text);
    add_runs(words, stem);
}

}  // namespace tavrik
