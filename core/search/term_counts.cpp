#include "core/search/term_counts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>

#include "core/markdown/unicode_text.h"

namespace tavrik {

namespace {

using mdtext::lower_ascii;

// Whether the line holding `at` starts with "#" and has only "#" and spaces before it. Walks
// back from `at`, so most places are ruled out at the first byte before them.
bool heading_hit(std::string_view text, std::size_t at) {
    std::size_t line = at;
    while (line > 0 && text[line - 1] != '\n') {
        if (text[line - 1] != '#' && text[line - 1] != ' ') return false;
        --line;
    }
    return line < text.size() && text[line] == '#';
}

#if defined(__x86_64__)
bool has_avx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

bool has_avx512bw() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vl") != 0;
    }();
    return has;
}

// The same on 64 starts at a time, for processors with AVX-512BW, checking each candidate at
// once against the lower-cased needle (at most 64 bytes): the needle's bytes are loaded alone,
// with the text's capital letters lowered.
__attribute__((target("avx512bw,avx512vl"))) std::size_t find_in_widest_blocks(const char* base, std::size_t& i,
                                                                               std::size_t last,
                                                                               std::string_view lowered) {
    const std::size_t n = lowered.size();
    const __m512i fold = _mm512_set1_epi8(0x20);
    const __m512i first = _mm512_set1_epi8(static_cast<char>(lowered[0] | 0x20));
    const __m512i end = _mm512_set1_epi8(static_cast<char>(lowered[n - 1] | 0x20));
    const __mmask64 needle_bytes = n == 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
    const __m512i needle = _mm512_maskz_loadu_epi8(needle_bytes, lowered.data());
    const __m512i capital_a = _mm512_set1_epi8('A');
    const __m512i letters = _mm512_set1_epi8(26);
    for (; i + 64 <= last + 1; i += 64) {
        const __m512i a = _mm512_or_si512(_mm512_loadu_si512(base + i), fold);
        const __m512i b = _mm512_or_si512(_mm512_loadu_si512(base + i + n - 1), fold);
        __mmask64 mask = _mm512_cmpeq_epi8_mask(a, first) & _mm512_cmpeq_epi8_mask(b, end);
        while (mask != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(mask));
            const __m512i text = _mm512_maskz_loadu_epi8(needle_bytes, base + at);
            const __mmask64 capitals = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(text, capital_a), letters);
            const __m512i folded = _mm512_mask_add_epi8(text, capitals, text, fold);
            if (_mm512_cmpneq_epi8_mask(folded, needle) == 0) return at;
            mask &= mask - 1;
        }
    }
    return std::string_view::npos;
}

// ForwardFinder's block test on 32 starts at a time, for processors with AVX2: from start i on,
// while a whole block of starts lies at or before `last`. Returns the first start that
// `matches` takes; else npos, with i left at the first start not tested.
template <typename Matches>
__attribute__((target("avx2"))) std::size_t find_in_wide_blocks(const char* base, std::size_t& i, std::size_t last,
                                                                std::size_t n, char first_byte, char end_byte,
                                                                const Matches& matches) {
    const __m256i fold = _mm256_set1_epi8(0x20);
    const __m256i first = _mm256_set1_epi8(first_byte);
    const __m256i end = _mm256_set1_epi8(end_byte);
    for (; i + 32 <= last + 1; i += 32) {
        const __m256i a = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i)), fold);
        const __m256i b = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i + n - 1)), fold);
        auto mask = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, end))));
        while (mask != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (matches(at)) return at;
            mask &= mask - 1;
        }
    }
    return std::string_view::npos;
}
#endif

// Repeated case-insensitive finds of one needle going forward through one text. The next
// place of each case of the first byte is found with memchr and kept until passed, so a
// whole walk costs one pass over the text whatever the number of finds.
class ForwardFinder {
public:
    ForwardFinder(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {
        if (!needle.empty()) {
            if (needle.size() <= sizeof(lowered_)) {
                for (std::size_t k = 0; k < needle.size(); ++k) lowered_[k] = lower_ascii(needle[k]);
            }
            lower_ = lower_ascii(needle[0]);
            upper_ = lower_ >= 'a' && lower_ <= 'z' ? static_cast<char>(lower_ - 32) : lower_;
        }
    }

    std::optional<std::size_t> find(std::size_t from) {
        if (needle_.empty() || from > text_.size() || needle_.size() > text_.size() - from)
            return std::nullopt;
        const std::size_t last = text_.size() - needle_.size();
        std::size_t i = from;
#if defined(__SSE2__)
        if (needle_.size() >= 2) {
            // Sixteen starts at a time: a start is a candidate when its first byte and the byte
            // where the needle ends both equal the needle's with bit 5 set on both sides (a
            // superset of the case-insensitive matches); candidates are then checked in order.
            const std::size_t n = needle_.size();
            const char* base = text_.data();
#if defined(__x86_64__)
            if (n <= sizeof(lowered_) && has_avx512bw()) {
                const auto at = find_in_widest_blocks(base, i, last, std::string_view(lowered_, n));
                if (at != std::string_view::npos) return at;
            }
            if (has_avx2()) {
                const auto at = find_in_wide_blocks(base, i, last, n, static_cast<char>(needle_[0] | 0x20),
                                                    static_cast<char>(needle_[n - 1] | 0x20),
                                                    [this](std::size_t start) { return matches_at(start); });
                if (at != std::string_view::npos) return at;
            }
#endif
            const __m128i fold = _mm_set1_epi8(0x20);
            const __m128i first = _mm_set1_epi8(static_cast<char>(needle_[0] | 0x20));
            const __m128i end = _mm_set1_epi8(static_cast<char>(needle_[n - 1] | 0x20));
            for (; i + 16 <= last + 1; i += 16) {
                const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i)), fold);
                const __m128i b =
                    _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i + n - 1)), fold);
                auto mask = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, end))));
                while (mask != 0) {
                    const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
                    if (matches_at(at)) return at;
                    mask &= mask - 1;
                }
            }
        }
#endif
        while (i <= last) {
            const std::size_t a = next(lower_, next_lower_, i);
            const std::size_t b = upper_ == lower_ ? a : next(upper_, next_upper_, i);
            i = std::min(a, b);
            if (i > last) return std::nullopt;
            std::size_t k = 1;
            while (k < needle_.size() && lower_ascii(text_[i + k]) == lower_ascii(needle_[k])) ++k;
            if (k == needle_.size()) return i;
            ++i;
        }
        return std::nullopt;
    }

private:
    bool matches_at(std::size_t at) const {
        for (std::size_t k = 0; k < needle_.size(); ++k) {
            if (lower_ascii(text_[at + k]) != lower_ascii(needle_[k])) return false;
        }
        return true;
    }

    std::size_t next(char c, std::size_t& cached, std::size_t from) {
        if (cached != NONE && cached >= from) return cached;
        const void* hit = std::memchr(text_.data() + from, c, text_.size() - from);
        cached = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data())
                     : text_.size();
        return cached;
    }

    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    std::string_view text_;
    std::string_view needle_;
    char lowered_[64];  // the needle lower-cased, for one of 64 bytes or fewer
    char lower_ = 0;
    char upper_ = 0;
    std::size_t next_lower_ = NONE;
    std::size_t next_upper_ = NONE;
};

// The first four occurrences are looked at for the heading bonus.
void count_place(TermCount& c, std::string_view text, std::size_t at) {
    ++c.count;
    if (!c.heading && c.count <= 4) c.heading = heading_hit(text, at);
}

void count_one_term(std::string_view text, std::string_view term, int most, TermCount& out) {
    out = {};
    ForwardFinder finder(text, term);
    std::size_t p = 0;
    while (out.count < static_cast<std::uint64_t>(most)) {
        const auto at = finder.find(p);
        if (!at) break;
        count_place(out, text, *at);
        p = *at + std::max<std::size_t>(term.size(), 1);
    }
}

#if defined(__x86_64__)
// Terms counted in one pass over the text: each block of 64 starts is loaded once and tested
// against every term's first and last byte (bit 5 set on both sides, as find_in_widest_blocks
// does), and a candidate is checked against the whole lower-cased term. Each term's places are
// taken in order, so the counts are those of ForwardFinder's walk. The last starts are loaded
// under masks, so no text is too short. Terms of 2 to 64 bytes, on processors with AVX-512BW.
template <std::size_t T>
struct WidestTerms {
    __m512i first[T], end[T], needle[T];
    __mmask64 needle_bytes[T];
    std::size_t size[T];
    std::size_t next[T];  // where the term's next place may start
    unsigned counting = 0;  // a bit for each term still short of `most`
};

template <std::size_t T>
__attribute__((target("avx512bw,avx512vl"))) inline void check_widest_starts(
    WidestTerms<T>& w, std::size_t k, std::string_view text, std::size_t block, __mmask64 starts, int most,
    TermCount& out) {
    const __m512i fold = _mm512_set1_epi8(0x20);
    const __m512i capital_a = _mm512_set1_epi8('A');
    const __m512i letters = _mm512_set1_epi8(26);
    while (starts != 0) {
        const std::size_t at = block + static_cast<std::size_t>(__builtin_ctzll(starts));
        starts &= starts - 1;
        if (at < w.next[k]) continue;
        const __m512i bytes = _mm512_maskz_loadu_epi8(w.needle_bytes[k], text.data() + at);
        const __mmask64 capitals = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, capital_a), letters);
        const __m512i folded = _mm512_mask_add_epi8(bytes, capitals, bytes, fold);
        if (_mm512_cmpneq_epi8_mask(folded, w.needle[k]) != 0) continue;
        count_place(out, text, at);
        w.next[k] = at + w.size[k];
        if (out.count >= static_cast<std::uint64_t>(most)) {
            w.counting &= ~(1u << k);
            return;
        }
    }
}

template <std::size_t T>
__attribute__((target("avx512bw,avx512vl"))) void count_widest(std::string_view text, const std::string* terms,
                                                               int most, TermCount* out) {
    WidestTerms<T> w;
    std::size_t longest = 0, shortest = 64;
    const __m512i capital_a = _mm512_set1_epi8('A');
    const __m512i letters = _mm512_set1_epi8(26);
    const __m512i fold = _mm512_set1_epi8(0x20);
    for (std::size_t k = 0; k < T; ++k) {
        const std::size_t n = terms[k].size();
        // Setting bit 5 makes a letter's two cases one: the ends need no lowering first.
        w.first[k] = _mm512_set1_epi8(static_cast<char>(terms[k][0] | 0x20));
        w.end[k] = _mm512_set1_epi8(static_cast<char>(terms[k][n - 1] | 0x20));
        w.needle_bytes[k] = n == 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
        const __m512i needle = _mm512_maskz_loadu_epi8(w.needle_bytes[k], terms[k].data());
        const __mmask64 capitals = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(needle, capital_a), letters);
        w.needle[k] = _mm512_mask_add_epi8(needle, capitals, needle, fold);
        w.size[k] = n;
        w.next[k] = 0;
        out[k] = {};
        if (n <= text.size() && most > 0) w.counting |= 1u << k;
        longest = std::max(longest, n);
        shortest = std::min(shortest, n);
    }
    const char* base = text.data();
    std::size_t i = 0;
    // Whole blocks: every term's 64 starts end in the text.
    for (; w.counting != 0 && i + 63 + longest <= text.size(); i += 64) {
        const __m512i a = _mm512_or_si512(_mm512_loadu_si512(base + i), fold);
        __mmask64 starts[T];
        __mmask64 any = 0;
        for (std::size_t k = 0; k < T; ++k) {
            const __m512i b = _mm512_or_si512(_mm512_loadu_si512(base + i + w.size[k] - 1), fold);
            starts[k] = _mm512_cmpeq_epi8_mask(a, w.first[k]) & _mm512_cmpeq_epi8_mask(b, w.end[k]);
            any |= starts[k];
        }
        if (any == 0) continue;
        for (std::size_t k = 0; k < T; ++k) {
            if (starts[k] != 0 && (w.counting >> k & 1u)) check_widest_starts(w, k, text, i, starts[k], most, out[k]);
        }
    }
    // The last blocks, each term's starts up to its own last.
    for (; w.counting != 0 && i + shortest <= text.size(); i += 64) {
        const std::size_t left = text.size() - i;
        const __mmask64 loaded = left >= 64 ? ~__mmask64{0} : (__mmask64{1} << left) - 1;
        const __m512i a = _mm512_or_si512(_mm512_maskz_loadu_epi8(loaded, base + i), fold);
        for (std::size_t k = 0; k < T; ++k) {
            if (!(w.counting >> k & 1u) || i + w.size[k] > text.size()) continue;
            const std::size_t count = std::min<std::size_t>(64, text.size() - w.size[k] + 1 - i);
            const __mmask64 valid = count == 64 ? ~__mmask64{0} : (__mmask64{1} << count) - 1;
            const __m512i b = _mm512_or_si512(_mm512_maskz_loadu_epi8(valid, base + i + w.size[k] - 1), fold);
            const __mmask64 starts = _mm512_cmpeq_epi8_mask(a, w.first[k]) & _mm512_cmpeq_epi8_mask(b, w.end[k]) & valid;
            if (starts != 0) check_widest_starts(w, k, text, i, starts, most, out[k]);
        }
    }
}
#endif

}  // namespace

std::optional<std::size_t> find_ascii_ci(std::string_view haystack, std::string_view needle,
                                         std::size_t from) {
    return ForwardFinder(haystack, needle).find(from);
}

void count_terms(std::string_view text, std::span<const std::string> terms, int most, std::span<TermCount> out) {
#if defined(__x86_64__)
    const bool widest = has_avx512bw() && std::all_of(terms.begin(), terms.end(), [](const std::string& t) {
                            return t.size() >= 2 && t.size() <= 64;
                        });
    if (widest) {
        for (std::size_t k = 0; k < terms.size();) {
            const std::size_t n = std::min<std::size_t>(terms.size() - k, 4);
            if (n == 4) count_widest<4>(text, &terms[k], most, &out[k]);
            if (n == 3) count_widest<3>(text, &terms[k], most, &out[k]);
            if (n == 2) count_widest<2>(text, &terms[k], most, &out[k]);
            if (n == 1) count_widest<1>(text, &terms[k], most, &out[k]);
            k += n;
        }
        return;
    }
#endif
    for (std::size_t k = 0; k < terms.size(); ++k) count_one_term(text, terms[k], most, out[k]);
}

}  // namespace tavrik
