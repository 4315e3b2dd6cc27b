#pragma once
// The bit filter of a search entry: one bit per three-byte run of the note's text and of its
// stem (ASCII letters folded), so a query skips with a few bit tests every note that cannot
// contain a term.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

struct TrigramFilter {
    std::vector<std::uint64_t> words;  // a power of two, 4 to 1,024 when computed
    // The words kept in the corpus's text store instead, when `words` is empty.
    std::span<const std::uint64_t> stored;

    std::span<const std::uint64_t> bits() const {
        return words.empty() ? stored : std::span<const std::uint64_t>(words);
    }
    friend bool operator==(const TrigramFilter& a, const TrigramFilter& b) {
        return std::ranges::equal(a.bits(), b.bits());
    }
};

// Words for a text of that many bytes: 2 bits per byte, to the next power of two, within
// 256 to 65,536 bits.
std::size_t trigram_word_count(std::size_t text_bytes);

TrigramFilter compute_trigram_filter(std::string_view text, std::string_view stem);
// The same filter's bits set in `words` (zeroed, trigram_word_count(text.size()) of them), room
// the caller reuses.
void set_trigram_filter(std::span<std::uint64_t> words, std::string_view text, std::string_view stem);

}  // namespace tavrik
