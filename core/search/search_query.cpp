#include "core/search/search_query.h"

#include <re2/re2.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <span>
#include <thread>

#include "core/markdown/search_filter.h"
#include "core/markdown/tags.h"
#include "core/markdown/unicode_text.h"
#include "core/search/search_chunks.h"
#include "core/vault/path_compare.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_scan.h"
#include "fs/paged_file.h"
#include "shared/text_case.h"

namespace tavrik {

namespace {

// Byte length of the Unicode White_Space character at pos, or 0.
std::size_t space_at(std::string_view s, std::size_t pos) {
    const auto b = [&](std::size_t i) {
        return pos + i < s.size() ? static_cast<unsigned char>(s[pos + i]) : 0u;
    };
    const unsigned c0 = b(0);
    if ((c0 >= 0x09 && c0 <= 0x0D) || c0 == 0x20) return 1;
    if (c0 == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (c0 == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;
    if (c0 == 0xE2 && b(1) == 0x80 &&
        ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF)) {
        return 3;
    }
    if (c0 == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;
    if (c0 == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;
    return 0;
}

std::string_view trim_space(std::string_view s) {
    std::size_t start = 0;
    while (start < s.size()) {
        const std::size_t n = space_at(s, start);
        if (n == 0) break;
        start += n;
    }
    std::size_t end = s.size();
    // Walk back over whole characters: find the start of the last character and test it.
    while (end > start) {
        std::size_t c = end - 1;
        while (c > start && (static_cast<unsigned char>(s[c]) & 0xC0) == 0x80) --c;
        if (space_at(s.substr(0, end), c) != end - c) break;
        end = c;
    }
    return s.substr(start, end - start);
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool all_ascii_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::shared_ptr<const re2::RE2> compile_pattern(std::string_view pattern) {
    re2::RE2::Options options;
    options.set_log_errors(false);
    // Bounds the automaton memory of a typed pattern; matching stays linear in the text.
    options.set_max_mem(std::int64_t{32} << 20);
    auto regex =
        std::make_shared<const re2::RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
    if (!regex->ok()) return nullptr;
    return regex;
}

void classify(std::string_view prefix, std::string_view body, SearchQuery& q) {
    const std::string lowered = mdtext::lower_ascii(body);
    if (prefix == "path:" && !body.empty()) {
        q.filters.push_back({QueryFilter::Path{lower_text(body)}});
        return;
    }
    if (prefix == "-" && !body.empty()) {
        q.filters.push_back({QueryFilter::Exclude{lowered}});
        return;
    }
    if (prefix.empty()) {
        if (lowered.size() > 5 && lowered.starts_with("path:")) {
            q.filters.push_back({QueryFilter::Path{lower_text(body.substr(5))}});
            return;
        }
        if (lowered.size() > 4 && lowered.starts_with("tag:")) {
            std::string_view tag = std::string_view(lowered).substr(4);
            while (tag.starts_with('#')) tag.remove_prefix(1);
            q.filters.push_back({QueryFilter::Tag{std::string(tag)}});
            return;
        }
        if (lowered.size() >= 2 && lowered[0] == '#' &&
            !all_ascii_digits(std::string_view(lowered).substr(1))) {
            q.filters.push_back({QueryFilter::Tag{lowered.substr(1)}});
            return;
        }
        if (lowered.size() >= 2 && lowered[0] == '-') {
            q.filters.push_back({QueryFilter::Exclude{lowered.substr(1)}});
            return;
        }
        if (body.size() >= 3 && body.front() == '/' && body.back() == '/') {
            if (auto regex = compile_pattern(body.substr(1, body.size() - 2))) {
                q.filters.push_back({QueryFilter::Pattern{std::move(regex)}});
                return;
            }
            q.terms.push_back(lowered);
            return;
        }
    }
    std::string whole = std::string(prefix) + std::string(body);
    if (!trim_space(whole).empty()) q.terms.push_back(mdtext::lower_ascii(whole));
}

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
                for (std::size_t k = 0; k < needle.size(); ++k) lowered_[k] = ascii_lower(needle[k]);
            }
            lower_ = ascii_lower(needle[0]);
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
            while (k < needle_.size() && ascii_lower(text_[i + k]) == ascii_lower(needle_[k])) ++k;
            if (k == needle_.size()) return i;
            ++i;
        }
        return std::nullopt;
    }

private:
    bool matches_at(std::size_t at) const {
        for (std::size_t k = 0; k < needle_.size(); ++k) {
            if (ascii_lower(text_[at + k]) != ascii_lower(needle_[k])) return false;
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

// A term's occurrences in one text as a score reads them: up to a number of places one after
// another without overlap, and whether one of the first four stands on a heading line.
struct TermCount {
    std::uint64_t count = 0;
    bool heading = false;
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

// Each term's count in the text, out[k] for terms[k]: up to four terms at a time in one pass
// where the processor and the terms allow it, else one walk per term.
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

bool is_blank_byte(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

SearchQuery parse_query(std::string_view text) {
    SearchQuery q;
    std::size_t pos = 0;
    auto skip_space = [&] {
        while (pos < text.size()) {
            const std::size_t n = space_at(text, pos);
            if (n == 0) break;
            pos += n;
        }
    };
    skip_space();
    while (pos < text.size()) {
        std::size_t word_end = pos;
        while (word_end < text.size() && space_at(text, word_end) == 0) ++word_end;
        const std::string_view word = text.substr(pos, word_end - pos);
        std::string_view prefix;
        std::string_view body;
        const std::size_t quote = word.find('"');
        if (quote != std::string_view::npos) {
            prefix = word.substr(0, quote);
            const std::size_t open = pos + quote + 1;
            const std::size_t close = text.find('"', open);
            if (close == std::string_view::npos) {
                body = text.substr(open);
                pos = text.size();
            } else {
                body = text.substr(open, close - open);
                pos = close + 1;
            }
        } else {
            body = word;
            pos = word_end;
        }
        if (!(prefix.empty() && trim_space(body).empty())) classify(prefix, body, q);
        skip_space();
    }
    return q;
}

std::optional<std::size_t> find_ascii_ci(std::string_view haystack, std::string_view needle,
                                         std::size_t from) {
    return ForwardFinder(haystack, needle).find(from);
}

bool might_contain_terms(std::span<std::uint32_t> order, const SearchEntry& entry) {
    return probe_passes_reordering(order, entry.filter.bits());
}

bool filter_matches(const QueryFilter& filter, const std::string& key,
                    const std::optional<std::string>& vault_root, const SearchEntry& entry,
                    const std::vector<std::string>* tags) {
    if (const auto* path = std::get_if<QueryFilter::Path>(&filter.value)) {
        std::string shown = key;
        if (vault_root) {
            if (auto rest = path_below(key, *vault_root)) shown = *rest;
        }
        return lower_text(shown).find(path->text) != std::string::npos;
    }
    if (const auto* tag = std::get_if<QueryFilter::Tag>(&filter.value)) {
        if (!find_ascii_ci(entry.text, tag->text, 0)) return false;
        const std::vector<std::string> extracted = tags ? std::vector<std::string>() : extract_tags(entry.text);
        for (const std::string& t : tags ? *tags : extracted) {
            const std::string lowered = lower_text(t);
            if (lowered == tag->text ||
                (lowered.size() > tag->text.size() && lowered.starts_with(tag->text) &&
                 lowered[tag->text.size()] == '/')) {
                return true;
            }
        }
        return false;
    }
    if (const auto* exclude = std::get_if<QueryFilter::Exclude>(&filter.value)) {
        if (find_ascii_ci(entry.text, exclude->text, 0)) return false;
        return entry.stem.find(exclude->text) == std::string::npos;
    }
    const auto& pattern = std::get<QueryFilter::Pattern>(filter.value);
    return re2::RE2::PartialMatch(re2::StringPiece(entry.text.data(), entry.text.size()),
                                  *pattern.regex);
}

// The path is not taken, so that the threads scoring a query never touch its count.
namespace {

// Each term's occurrences counted for a note's matches; its score counts up to 8 of them, the
// heading bonus looks at the first 4.
constexpr int kCountedMatches = 50;
constexpr int kScoredMatches = 8;

// score_entry with each term counted up to `most` times: the score is the same from
// kScoredMatches on, the matches counted are fewer. links_of() gives the entry's link count,
// asked only of a hit.
template <typename LinksOf>
std::optional<EntryScore> score_counting(const std::vector<std::string>& terms, const LinksOf& links_of,
                                         const SearchEntry& entry, int most) {
    std::uint64_t score = 0;
    std::uint64_t matches = 0;
    // A query has a few terms: counted on the stack, all in one pass where they can be.
    constexpr std::size_t kHeld = 8;
    TermCount held[kHeld];
    std::vector<TermCount> more;
    std::span<TermCount> counts(held, std::min(terms.size(), kHeld));
    if (terms.size() > kHeld) {
        more.resize(terms.size());
        counts = more;
    }
    count_terms(entry.text, terms, most, counts);
    for (std::size_t k = 0; k < terms.size(); ++k) {
        const std::string& t = terms[k];
        const std::uint64_t count = counts[k].count;
        const bool in_stem = entry.stem.find(t) != std::string::npos;
        if (count == 0 && !in_stem) return std::nullopt;
        const std::uint64_t name_bonus = entry.stem == t ? 4000 : in_stem ? 800 : 0;
        score += name_bonus + (counts[k].heading ? 200 : 0) + 4 * std::min<std::uint64_t>(count, 8);
        matches += count;
    }
    score += link_score(links_of());
    return EntryScore{score, matches};
}

}  // namespace

std::uint64_t link_score(std::uint32_t links) {
    const float root = std::sqrt(static_cast<float>(std::min<std::uint32_t>(links, 64)));
    return static_cast<std::uint64_t>(root) * 24;
}

std::optional<EntryScore> score_unlinked(const std::vector<std::string>& terms, const SearchEntry& entry) {
    return score_counting(terms, [] { return std::uint32_t{0}; }, entry, kScoredMatches);
}

std::optional<EntryScore> score_entry(const std::vector<std::string>& terms,
                                      const LinkCounts& link_counts,
                                      const SearchEntry& entry) {
    const auto links_of = [&] { return link_count_in(link_counts, entry.stem); };
    return score_counting(terms, links_of, entry, kCountedMatches);
}

std::vector<Snippet> make_snippets(const SearchEntry& entry,
                                   const std::vector<std::string>& terms) {
    const std::string_view text = entry.text;
    std::vector<Snippet> out;
    std::size_t start = 0;
    while (out.size() < 2 && start < text.size()) {
        std::optional<std::size_t> m;
        for (const std::string& t : terms) {
            const auto at = find_ascii_ci(text, t, start);
            if (at && (!m || *at < *m)) m = at;
        }
        if (!m) break;
        std::size_t line_start = 0;
        if (*m > 0) {
            const std::size_t nl = text.rfind('\n', *m - 1);
            line_start = nl == std::string_view::npos ? 0 : nl + 1;
        }
        const std::size_t nl = text.find('\n', *m);
        const std::size_t line_end = nl == std::string_view::npos ? text.size() : nl;
        const std::string_view line = text.substr(0, line_end);

        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        for (const std::string& t : terms) {
            std::size_t p = line_start;
            while (auto at = find_ascii_ci(line, t, p)) {
                ranges.emplace_back(*at, *at + t.size());
                p = *at + std::max<std::size_t>(t.size(), 1);
            }
        }
        std::stable_sort(ranges.begin(), ranges.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<std::size_t, std::size_t>> merged;
        for (const auto& r : ranges) {
            if (!merged.empty() && r.first <= merged.back().second) {
                merged.back().second = std::max(merged.back().second, r.second);
            } else {
                merged.push_back(r);
            }
        }
        // A phrase holding a line break matches across the line: show the line from its start.
        const std::size_t first_start = merged.empty() ? *m : merged.front().first;
        const std::size_t last_end = merged.empty() ? *m : merged.back().second;
        std::size_t content_start = line_start;
        while (content_start < line_end && (is_blank_byte(text[content_start]))) ++content_start;
        std::size_t content_end = line_end;
        while (content_end > line_start && is_blank_byte(text[content_end - 1])) --content_end;
        const std::size_t s0 = std::min(first_start, content_start);
        const std::size_t e0 = std::max(std::min(last_end, line_end), content_end);

        std::size_t ws = s0;
        std::size_t we = e0;
        bool lead = false;
        bool trail = false;
        if (e0 - s0 > 140) {
            ws = std::max(s0, first_start >= 46 ? first_start - 46 : 0);
            we = std::min(e0, ws + 140);
            while (ws > 0 && (static_cast<unsigned char>(text[ws]) & 0xC0) == 0x80) --ws;
            while (we < text.size() && (static_cast<unsigned char>(text[we]) & 0xC0) == 0x80) ++we;
            lead = ws > s0;
            trail = we < e0;
        }
        Snippet s;
        const std::size_t mark = lead ? 3 : 0;
        if (lead) s.text = "\u2026";
        s.text += text.substr(ws, we - ws);
        if (trail) s.text += "\u2026";
        for (const auto& r : merged) {
            if (r.first >= ws && r.second <= we)
                s.highlights.emplace_back(r.first - ws + mark, r.second - ws + mark);
        }
        s.position = *m;
        out.push_back(std::move(s));
        start = line_end + 1;
    }
    return out;
}

std::size_t search_threads(std::size_t candidates, std::size_t processors, std::size_t least) {
    return candidates > std::max<std::size_t>(least, 1) ? std::clamp<std::size_t>(processors, 1, 8) : 1;
}

std::vector<std::size_t> search_chunks(std::size_t candidates, std::size_t processors, std::size_t least) {
    const std::size_t threads = search_threads(candidates, processors, least);
    std::size_t chunk = std::max<std::size_t>(candidates, 1);
    if (threads > 1) {
        const std::size_t pieces = threads * kChunksPerThread;
        chunk = std::max((least + kChunksPerThread - 1) / kChunksPerThread, (candidates + pieces - 1) / pieces);
    }
    std::vector<std::size_t> sizes;
    for (std::size_t done = 0; done < candidates; done += chunk)
        sizes.push_back(std::min(chunk, candidates - done));
    return sizes;
}

const std::vector<std::string>* indexed_tags(const VaultIndex* notes, std::string_view path,
                                             const SearchEntry& entry) {
    if (!notes || !entry.time) return nullptr;
    const NoteEntry* note = find_entry(*notes, path);
    if (!note || note->edited || !note->stamp) return nullptr;
    if (note->stamp->modified_ns != entry.time->modified || note->stamp->size != entry.time->size)
        return nullptr;
    return &note->tags;
}

SearchResults search_vault(SearchIndex& index, const std::optional<std::string>& vault_root,
                           std::string_view query, std::size_t limit, const VaultIndex* notes) {
    return search_vault_on(index, vault_root, query, limit, logical_processors(), notes);
}

SearchRun start_search_run(std::string_view query, std::optional<std::string> vault_root, std::size_t limit,
                           const VaultIndex* notes) {
    SearchRun run;
    run.query = parse_query(query);
    run.vault_root = std::move(vault_root);
    run.limit = limit;
    run.notes = notes;
    run.done = run.query.terms.empty() && run.query.filters.empty();
    return run;
}

namespace {

// Entries of a query over every entry taken per thread for one step.
constexpr std::size_t kRunBatchPerThread = 128;

// Score order: higher first; equal scores by path order, which sets every slot apart.
bool ranked_before(const SearchRun::Ranked& x, const SearchRun::Ranked& y) {
    if (x.score != y.score) return x.score > y.score;
    return path_less(x.path, y.path);
}

bool path_before(const SearchRun::Ranked& x, const SearchRun::Ranked& y) {
    return path_less(x.path, y.path);
}

// The same order for hits taken in path order: equal scores by their place among the candidates.
bool placed_before(const SearchRun::Ranked& x, const SearchRun::Ranked& y) {
    if (x.score != y.score) return x.score > y.score;
    return x.place < y.place;
}

// Puts the first `limit` of hits listed in candidate order at their front, in ranked order.
// Candidates come in the entries' map order, which among equal scores is mostly path order
// already: hits are put in score order keeping that order among equal scores, and a run of
// equal scores is sorted by path only when it is out of order, so most hits are compared by
// path once rather than at every step of a sort. `placed`: the hits are in path order, so that
// order among equal scores is theirs already.
void order_head(std::vector<SearchRun::Ranked>& hits, std::size_t limit, bool placed) {
    const std::size_t head = std::min(limit, hits.size());
    if (head == 0) return;
    if (placed) {
        // Every hit has its own place: the order is whole, and a plain sort of the head gives it.
        const auto head_end = hits.begin() + static_cast<std::ptrdiff_t>(head);
        if (head < hits.size()) std::nth_element(hits.begin(), head_end, hits.end(), placed_before);
        std::sort(hits.begin(), head_end, placed_before);
        return;
    }
    const auto by_score = [](const SearchRun::Ranked& x, const SearchRun::Ranked& y) { return x.score > y.score; };
    auto end = hits.end();
    if (hits.size() > limit) {
        // Those scoring below the limit-th best score are in no head.
        std::vector<std::uint64_t> scores;
        scores.reserve(hits.size());
        for (const SearchRun::Ranked& h : hits) scores.push_back(h.score);
        const auto nth = scores.begin() + static_cast<std::ptrdiff_t>(limit - 1);
        std::nth_element(scores.begin(), nth, scores.end(), std::greater<>());
        const std::uint64_t least = *nth;
        end = std::stable_partition(hits.begin(), hits.end(), [least](const SearchRun::Ranked& h) { return h.score >= least; });
    }
    if (!std::is_sorted(hits.begin(), end, by_score)) std::stable_sort(hits.begin(), end, by_score);
    const auto head_end = hits.begin() + static_cast<std::ptrdiff_t>(head);
    for (auto group = hits.begin(); group < head_end;) {
        const std::uint64_t score = group->score;
        const auto next = std::find_if(group + 1, end, [score](const SearchRun::Ranked& h) { return h.score != score; });
        if (next - group > 1 && !std::is_sorted(group, next, path_before))
            std::partial_sort(group, std::min(next, head_end), next, path_before);
        group = next;
    }
}

// The first `limit` of runs that are each in ranked order (`before`): a pick is one look at the
// head of each run, where sorting them all together compared each with the kept ones.
template <typename Before>
std::vector<SearchRun::Ranked> merge_runs(std::vector<std::span<const SearchRun::Ranked>>& runs, std::size_t limit,
                                          Before before) {
    std::vector<SearchRun::Ranked> merged;
    std::size_t total = 0;
    for (const auto& r : runs) total += r.size();
    merged.reserve(std::min(limit, total));
    // A heap of the runs by their heads, the best on top.
    const auto later = [before](std::span<const SearchRun::Ranked> x, std::span<const SearchRun::Ranked> y) {
        return before(y.front(), x.front());
    };
    std::make_heap(runs.begin(), runs.end(), later);
    while (merged.size() < limit && !runs.empty()) {
        std::pop_heap(runs.begin(), runs.end(), later);
        std::span<const SearchRun::Ranked>& best = runs.back();
        merged.push_back(best.front());
        best = best.subspan(1);
        if (best.empty()) {
            runs.pop_back();
        } else {
            std::push_heap(runs.begin(), runs.end(), later);
        }
    }
    return merged;
}

// The same for non-empty runs in candidate order, where the best hits tend to lie together:
// once the first runs hold `limit` hits, a later run whose first hit ranks after the limit-th
// best of those has none to give, and is passed over with one comparison.
template <typename Before>
std::vector<SearchRun::Ranked> merge_ranked(std::vector<std::span<const SearchRun::Ranked>>& runs,
                                            std::size_t limit, Before before) {
    if (limit == 0) return {};
    // The runs were put in order on other threads: what their first picks compare is fetched
    // into this one's cache all at once rather than one miss at a time.
    for (const auto& r : runs) {
        __builtin_prefetch(r.data());
        __builtin_prefetch(r.data() + 1);
    }
    for (const auto& r : runs) __builtin_prefetch(r.front().path.data());
    std::size_t lead = 0;
    std::size_t held = 0;
    while (lead < runs.size() && held < limit) held += runs[lead++].size();
    if (held < limit || lead == runs.size()) return merge_runs(runs, limit, before);
    std::vector<std::span<const SearchRun::Ranked>> first(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(lead));
    const std::vector<SearchRun::Ranked> bound = merge_runs(first, limit, before);
    std::vector<std::span<const SearchRun::Ranked>> rest{std::span<const SearchRun::Ranked>(bound)};
    for (std::size_t r = lead; r < runs.size(); ++r) {
        if (before(runs[r].front(), bound.back())) rest.push_back(runs[r]);
    }
    return merge_runs(rest, limit, before);
}

// The candidates as search_vault picks them: the cached hits when the query only narrows the
// cached one, else every entry.
void begin_run(SearchIndex& index, SearchRun& run) {
    run.started = true;
    run.stamp = index.stamp();
    run.narrowed = false;
    run.candidates.clear();
    run.next = 0;
    run.best.clear();
    run.hits.clear();
    run.passed_probe.reset();
    run.filters_asked.reset();
    run.taken = 0;
    run.hits_in_path_order = true;
    run.path_order_known = false;
    const SearchQuery& q = run.query;
    const auto& cached = index.cached_result();
    if (cached && q.filters.empty() && !cached->terms.empty()) {
        const bool narrows =
            std::all_of(cached->terms.begin(), cached->terms.end(), [&](const std::string& old) {
                return std::any_of(q.terms.begin(), q.terms.end(), [&](const std::string& t) {
                    return t.find(old) != std::string::npos;
                });
            });
        if (narrows && index.cached_slots()) {
            run.narrowed = true;
            run.candidates = *index.cached_slots();
            run.passed_probe = make_trigram_probe(cached->terms);
            // Hits among hits kept in path order come in path order.
            run.path_order_known = index.cached_slots_in_path_order();
        } else if (narrows && index.cached_paths_listed()) {
            run.narrowed = true;
            for (const SharedPath& path : cached->paths) {
                auto it = index.entries().find(path_key(*path));
                if (it == index.entries().end()) {
                    run.narrowed = false;
                    run.candidates.clear();
                    break;
                }
                run.candidates.push_back(&it->second);
            }
        }
    }
    if (!run.narrowed) run.walk = index.entries().begin();
}

// A query over every entry answered at once: the index's list of its slots, walked by index.
void take_every_slot(SearchIndex& index, SearchRun& run) {
    run.narrowed = true;
    const std::span<const SearchIndex::Slot* const> slots = index.all_slots();
    run.candidates.assign(slots.begin(), slots.end());
}

// The query's trigram probe. Listed candidates that are the cached hits each passed the cached
// query's probe: only the trigrams beyond those are tested again.
TrigramProbe run_probe(const SearchRun& run) {
    TrigramProbe probe = make_trigram_probe(run.query.terms);
    if (!run.passed_probe) return probe;
    std::vector<std::uint32_t> left;
    std::set_difference(probe.hashes.begin(), probe.hashes.end(), run.passed_probe->hashes.begin(),
                        run.passed_probe->hashes.end(), std::back_inserter(left));
    probe.hashes = std::move(left);
    return probe;
}

// How far ahead of the slot being checked its chunk fetches slots, and their filters.
constexpr std::size_t kSlotsFetchedAhead = 8;
constexpr std::size_t kFiltersFetchedAhead = 4;
// A chunk's entries are taken a window at a time: the filters of the window first, then the
// texts of those that passed, each fetched a few ahead of its scan.
constexpr std::size_t kFilterWindow = 64;
constexpr std::size_t kTextsFetchedAhead = 2;
constexpr std::size_t kTextLinesFetched = 8;

// What the scan of an entry that passed its filter reads: every line of its slot (the text's
// place, the stem, the kept link count), its path object for ranking, and the first lines of
// its text, which the processor's own fetching follows once the scan reads on.
void prefetch_passed(const SearchIndex::Slot* slot) {
    const char* at = reinterpret_cast<const char*>(slot);
    for (std::size_t line = 0; line < sizeof(SearchIndex::Slot); line += 64) __builtin_prefetch(at + line);
    __builtin_prefetch(slot->key.get());
    const std::string_view text = slot->entry.text;
    for (std::size_t byte = 0; byte < text.size() && byte < kTextLinesFetched * 64; byte += 64) __builtin_prefetch(text.data() + byte);
}

// Checks and scores one batch of candidates into the run's chunks; `probe` is run_probe(run).
void score_batch(const SearchIndex& index, SearchRun& run, std::span<const SearchIndex::Slot* const> pool,
                 std::size_t processors, const TrigramProbe& probe, WhenPoolBusy busy) {
    const SearchQuery& q = run.query;
    const auto sizes = search_chunks(pool.size(), processors, kLeastScoredChunk);
    // Every chunk is as long as the first; the last may be shorter.
    const std::size_t chunk_length = sizes.empty() ? 1 : sizes.front();
    std::vector<std::vector<SearchRun::Ranked>> chunk_hits(sizes.size());
    std::vector<std::vector<const SearchIndex::Slot*>> chunk_found(sizes.size());  // in candidate order
    std::vector<std::exception_ptr> faults(sizes.size());
    std::vector<char> chunk_in_path_order(sizes.size(), 0);
    const bool order_known = run.path_order_known;
    const std::uint64_t first_place = run.taken;
    const auto score_chunk = [&](std::size_t c) {
        try {
            // Filled here and moved in at the end: the chunks' lists lie side by side, and a
            // push to one would take the cache line from the threads filling its neighbours.
            std::vector<SearchRun::Ranked> out;
            const auto part = pool.subspan(c * chunk_length, sizes[c]);
            // Listed candidates are mostly hits, walked entries mostly not.
            if (run.narrowed) out.reserve(part.size());
            std::vector<std::uint32_t> order = probe.hashes;
            for (std::size_t window = 0; window < part.size(); window += kFilterWindow) {
                const std::size_t window_end = std::min(part.size(), window + kFilterWindow);
                const SearchIndex::Slot* passed[kFilterWindow];
                std::size_t passed_at[kFilterWindow];
                std::size_t passed_count = 0;
                for (std::size_t i = window; i < window_end; ++i) {
                    // Each look is a miss or two into a large corpus: the slots a few ahead, and
                    // the filter word the first trigram reads in the slot nearer still, are
                    // fetched meanwhile.
                    if (i + kSlotsFetchedAhead < part.size()) __builtin_prefetch(part[i + kSlotsFetchedAhead]);
                    if (i + kFiltersFetchedAhead < part.size() && !order.empty()) {
                        const std::span<const std::uint64_t> ahead = part[i + kFiltersFetchedAhead]->entry.filter.bits();
                        if (!ahead.empty()) __builtin_prefetch(&ahead[(order.front() >> 14) & (ahead.size() - 1)]);
                    }
                    if (order.empty() || might_contain_terms(order, part[i]->entry)) {
                        passed_at[passed_count] = i;
                        passed[passed_count++] = part[i];
                    }
                }
                for (std::size_t a = 0; a < kTextsFetchedAhead && a < passed_count; ++a) prefetch_passed(passed[a]);
                for (std::size_t j = 0; j < passed_count; ++j) {
                    if (j + kTextsFetchedAhead < passed_count) prefetch_passed(passed[j + kTextsFetchedAhead]);
                    // The path's text, for ranking, from the path object fetched a scan ago.
                    if (j + 1 < passed_count) __builtin_prefetch(passed[j + 1]->key->data());
                    const SearchIndex::Slot* candidate = passed[j];
                    const SearchIndex::Slot& slot = *candidate;
                    const bool passes = std::all_of(q.filters.begin(), q.filters.end(), [&](const QueryFilter& f) {
                        return filter_matches(f, *slot.key, run.vault_root, slot.entry,
                                              indexed_tags(run.notes, *slot.key, slot.entry));
                    });
                    if (!passes) continue;
                    // Ranked by the score alone: the matches of those shown are counted in full
                    // once they are known (run_top).
                    const auto links_of = [&] { return index.link_count_of(slot.entry); };
                    const std::uint64_t place = first_place + c * chunk_length + passed_at[j];
                    if (auto s = score_counting(q.terms, links_of, slot.entry, kScoredMatches))
                        out.push_back({s->score, s->matches, candidate, *slot.key, place});
                }
            }
            std::vector<const SearchIndex::Slot*> found;
            found.reserve(out.size());
            for (const SearchRun::Ranked& h : out) found.push_back(h.slot);
            // Each chunk puts its own first hits in order, so the end only merges their heads.
            // Hits come in candidate order, mostly path order: when they are (known for hits
            // among kept ones that were, else one look at each pair), equal scores keep it
            // and rank with no look at their paths.
            const bool in_path_order = order_known || std::is_sorted(out.begin(), out.end(), path_before);
            chunk_in_path_order[c] = in_path_order;
            if (in_path_order) {
                if (!std::is_sorted(out.begin(), out.end(), placed_before)) order_head(out, run.limit, true);
            } else if (!std::is_sorted(out.begin(), out.end(), ranked_before)) {
                order_head(out, run.limit, false);
            }
            chunk_found[c] = std::move(found);
            chunk_hits[c] = std::move(out);
        } catch (...) {
            faults[c] = std::current_exception();
        }
    };
    run_search_chunks(sizes.size(), search_threads(pool.size(), processors, kLeastScoredChunk), score_chunk, busy);
    for (const auto& fault : faults) {
        if (fault) std::rethrow_exception(fault);
    }
    // Every hit for the cache; the run's first `limit` so far and each chunk's head, each in
    // order, are merged into the run's new first `limit`.
    // The chunks' hits follow the run's earlier ones, and each chunk's the chunk's before it.
    if (!order_known) {
        const SearchIndex::Slot* last = run.hits.empty() ? nullptr : run.hits.back();
        for (std::size_t c = 0; c < sizes.size() && run.hits_in_path_order; ++c) {
            if (!chunk_in_path_order[c]) run.hits_in_path_order = false;
            if (chunk_found[c].empty()) continue;
            if (last && !path_less(*last->key, *chunk_found[c].front()->key)) run.hits_in_path_order = false;
            last = chunk_found[c].back();
        }
    }
    run.taken += pool.size();
    std::size_t found_count = run.hits.size();
    for (const auto& found : chunk_found) found_count += found.size();
    run.hits.reserve(found_count);
    for (const auto& found : chunk_found) run.hits.insert(run.hits.end(), found.begin(), found.end());
    std::vector<std::span<const SearchRun::Ranked>> heads;
    heads.reserve(chunk_hits.size() + 1);
    if (!run.best.empty()) heads.emplace_back(run.best);
    for (const auto& hits : chunk_hits) {
        if (!hits.empty()) heads.emplace_back(hits.data(), std::min(run.limit, hits.size()));
    }
    run.best = run.hits_in_path_order ? merge_ranked(heads, run.limit, placed_before)
                                      : merge_ranked(heads, run.limit, ranked_before);
}

// The run's best hits, at most its limit, best first.
std::vector<ScoredNote> run_top(const SearchRun& run) {
    std::vector<ScoredNote> top;
    top.reserve(run.best.size());
    // The paths are lent, not shared: the slots outlive the list, and counting a share would
    // write to each path's count, which the threads that scored it have in their caches.
    static const LinkCounts kNoLinks;
    for (const SearchRun::Ranked& r : run.best) {
        const std::optional<EntryScore> counted = score_entry(run.query.terms, kNoLinks, r.slot->entry);
        top.push_back(ScoredNote{SharedPath(SharedPath(), r.slot->key.get()), r.score,
                                 counted ? counted->matches : r.matches, &r.slot->entry});
    }
    return top;
}

SearchResults results_of(const SearchRun& run, const std::vector<ScoredNote>& top) {
    return build_search_results(top, run.query.terms, run.limit,
                                [](const SearchEntry& e, const std::vector<std::string>& terms) {
                                    return make_snippets(e, terms);
                                });
}

}  // namespace

// Entries of a step whose stored filters are looked at: where the system let go of the store's
// pages under memory pressure, it let go of most, so a few tell.
constexpr std::size_t kFiltersSampled = 8;

// Whether a step's stored filters are in memory, by a sample of them; when they are not, all
// of the step's are asked for.
bool step_filters_in(std::span<const SearchIndex::Slot* const> step) {
    MappedRange sample[kFiltersSampled];
    std::size_t sampled = 0;
    for (std::size_t k = 0; k < kFiltersSampled && !step.empty(); ++k) {
        const TrigramFilter& f = step[k * step.size() / kFiltersSampled]->entry.filter;
        if (f.words.empty() && !f.stored.empty()) sample[sampled++] = {f.stored.data(), 1};
    }
    if (mapped_pages_in(std::span<const MappedRange>(sample, sampled))) return true;
    thread_local std::vector<MappedRange> all;
    all.clear();
    for (const SearchIndex::Slot* slot : step) {
        const TrigramFilter& f = slot->entry.filter;
        if (f.words.empty() && !f.stored.empty()) all.push_back({f.stored.data(), f.stored.size_bytes()});
    }
    read_mapped_ahead(all);
    return false;
}

bool continue_search_run(SearchIndex& index, SearchRun& run, std::size_t processors,
                         std::chrono::steady_clock::time_point until) {
    if (run.done && (!run.started || run.stamp == index.stamp())) return true;
    // Slots held from before a change may be gone: the query starts over.
    const bool at_once = until == std::chrono::steady_clock::time_point::max();
    if (!run.started || run.stamp != index.stamp()) {
        begin_run(index, run);
        if (at_once && !run.narrowed) take_every_slot(index, run);
        run.done = false;
    }
    // With no time limit every candidate goes in one batch: one share-out among the threads.
    const std::size_t per_step =
        at_once ? std::numeric_limits<std::size_t>::max() : kRunBatchPerThread * std::clamp<std::size_t>(processors, 1, 8);
    const auto all_taken = [&] {
        return run.narrowed ? run.next >= run.candidates.size() : run.walk == index.entries().end();
    };
    // A step with a time limit is on the UI thread's clock: the stored filters it tests, when
    // the system let go of them, are asked for and the call ends rather than wait on the disk.
    const TrigramProbe probe = run_probe(run);
    const bool looks = !at_once && !probe.hashes.empty();
    while (!all_taken()) {
        std::span<const SearchIndex::Slot* const> pool;
        const std::size_t next_before = run.next;
        const auto walk_before = run.walk;
        if (run.narrowed) {
            const std::size_t n = std::min(per_step, run.candidates.size() - run.next);
            pool = std::span<const SearchIndex::Slot* const>(run.candidates).subspan(run.next, n);
            run.next += n;
        } else {
            run.batch.clear();
            for (; run.walk != index.entries().end() && run.batch.size() < per_step; ++run.walk)
                run.batch.push_back(&run.walk->second);
            pool = run.batch;
        }
        if (looks && !step_filters_in(pool)) {
            const auto now = std::chrono::steady_clock::now();
            if (!run.filters_asked) run.filters_asked = now;
            if (now - *run.filters_asked < kMostFilterWait) {
                run.next = next_before;
                run.walk = walk_before;
                return false;
            }
        }
        run.filters_asked.reset();
        // On a frame's clock the step is this thread's alone while the kept threads serve
        // another call, and no step starts that the last one says would end past the limit.
        const auto began = std::chrono::steady_clock::now();
        score_batch(index, run, pool, processors, probe, at_once ? WhenPoolBusy::start_threads : WhenPoolBusy::run_here);
        const auto ended = std::chrono::steady_clock::now();
        if (!all_taken() && (ended >= until || (!at_once && until - ended < ended - began))) return false;
    }
    run.done = true;
    run.batch = {};
    run.candidates = {};
    return true;
}

SearchResults search_run_hits(const SearchRun& run) {
    if (!run.started) return {};
    return results_of(run, run_top(run));
}

SearchResults finish_search_run(SearchIndex& index, SearchRun& run) {
    if (!run.started) return {};
    const std::vector<ScoredNote> top = run_top(run);
    if (!run.query.filters.empty()) {
        index.store_cached_result(std::nullopt);
    } else {
        // Every hit, for a narrowing query to start from.
        index.keep_cached_hits(run.query.terms, std::move(run.hits), run.hits_in_path_order);
        run.hits = {};
    }
    return results_of(run, top);
}

SearchResults search_vault_on(SearchIndex& index, const std::optional<std::string>& vault_root,
                              std::string_view query, std::size_t limit, std::size_t processors,
                              const VaultIndex* notes) {
    SearchRun run = start_search_run(query, vault_root, limit, notes);
    if (run.done) return {};
    while (!continue_search_run(index, run, processors, std::chrono::steady_clock::time_point::max())) {
    }
    return finish_search_run(index, run);
}

}  // namespace tavrik
