#include "core/markdown/tags_and_links.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/commonmark/event.h"
#include "core/markdown/parse.h"
#include "core/markdown/parsed_line.h"
#include "core/markdown/properties.h"
#include "core/markdown/rules.h"
#include "core/markdown/tags.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

TagsAndLinks parsed_tags_and_links(std::string_view text,
                                   const std::optional<std::vector<std::string_view>>& front_lines) {
    TagsAndLinks out;
    if (!may_hold_tag(text)) {
        out.tags = tags_from_runs(text, front_lines, {});
        out.links = note_links(text);
        return out;
    }
    // The tags' parse reads "$" as math and the links' parse does not: one pass serves both
    // where the tags' parse finds no math and both find the same body.
    const std::size_t body = body_start(text);
    // The front matter's links, then the events' straight after them, then the definitions':
    // no two start at the same byte, so ordering by start gives note_links' order, and without
    // definitions they are in order already.
    front_matter_links(text, body, out.links);
    bool math = false;
    const EventObserver observe = [&](const commonmark::Event& ev) {
        if (ev.kind == commonmark::EventKind::InlineMath || ev.kind == commonmark::EventKind::DisplayMath) math = true;
        event_link(text, body, ev, out.links);
    };
    BodyTagRuns tags = body_tag_runs(text, default_parse_options(), &observe);
    out.tags = tags_from_runs(text, front_lines, tags.runs);
    if (tags.body != body || math) {
        out.links = note_links(text);
        return out;
    }
    definition_links(text, body, tags.definitions, out.links);
    order_links(out.links);
    return out;
}

namespace {

// The direct scan reads a subset of Markdown in which every construct that decides a tag or a
// link sits on one line: lines start at their first column, blocks are paragraphs, ATX
// headings, "- " items (tasks included) and backtick fences, and inlines are text, wiki links
// (with or without an alias), inline links and pictures with a plain destination, and bracketed
// text that links nowhere. Without definitions ("]:") no reference resolves. Outside fences any
// byte that could open another construct sends the note to the full pass.

// Bytes that open code, HTML, math, emphasis, escapes, entities, strikethrough, footnotes or
// table cells, and control bytes.
constexpr std::array<bool, 256> kLeftToParse = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = true;
    for (unsigned char c : std::string_view("`<>\\&$*_~^|")) t[c] = true;
    return t;
}();

bool left_to_parse(char c) { return kLeftToParse[static_cast<unsigned char>(c)]; }

// ":::" at i, which sends the body through the column pass.
bool colons_at(std::string_view line, std::size_t i) { return line.substr(i, 3) == ":::"; }

// A range of a line (line-relative) that the parse protects, and whether its bytes carry LINK.
struct Claim {
    std::size_t start = 0;
    std::size_t end = 0;
    bool link_text = false;
};

struct LineScan {
    std::string_view text;  // the note
    std::vector<NoteLink>& links;
    std::vector<std::pair<std::size_t, std::size_t>>& runs;
    std::vector<Claim> claims;
    std::vector<StyleMask> mask;
    std::vector<std::uint8_t> protect;
    bool non_ascii = false;  // outside fences
    bool record = false;     // whether links note their claims
};

// Tables of the bytes where the loops over a link's parts stop: each is kLeftToParse or the
// control bytes with the named ASCII bytes and every non-ASCII byte.
constexpr std::array<bool, 256> stop_table(bool left_to_parse_too, std::string_view bytes) {
    std::array<bool, 256> t{};
    for (std::size_t c = 0; c < 0x20; ++c) t[c] = true;
    if (left_to_parse_too) t = kLeftToParse;
    for (unsigned char c : bytes) t[c] = true;
    for (std::size_t c = 0x80; c < 0x100; ++c) t[c] = true;
    return t;
}
constexpr auto kWikiTargetStops = stop_table(false, "[]|:#");
constexpr auto kWikiAliasStops = stop_table(true, "[]:");
constexpr auto kLinkTextStops = stop_table(true, "[]():");
constexpr auto kDestinationStops = stop_table(true, "[]() \"':#");

bool stops(const std::array<bool, 256>& table, char c) { return table[static_cast<unsigned char>(c)]; }

// "[[target]]" or "[[target|alias]]" at open (start at a "!" before it for an embed); the end
// after "]]", or 0 when the parse could read it otherwise.
std::size_t wiki_link_at(LineScan& scan, std::string_view line, std::size_t line_start, std::size_t start,
                         std::size_t open) {
    const std::size_t n = line.size();
    const std::size_t none = std::string_view::npos;
    const std::size_t from = open + 2;
    std::size_t bar = none, close = none, hash = none, non_ascii = none;
    std::size_t i = from;
    // The target: up to the first "]]" or "|"; a "]" before the "]]" is left to the pass.
    while (close == none && bar == none) {
        while (i < n && !stops(kWikiTargetStops, line[i])) ++i;
        if (i >= n) return 0;
        const char c = line[i];
        if (c == ']') {
            if (i + 1 >= n || line[i + 1] != ']') return 0;
            close = i;
        } else if (c == '|') {
            bar = i++;
        } else if (c == '#') {
            if (hash == none) hash = i;
            ++i;
        } else if (c == ':') {
            if (colons_at(line, i)) return 0;
            ++i;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            if (non_ascii == none) non_ascii = i;
            ++i;
        } else {
            return 0;
        }
    }
    // The alias is parsed as inline text: it holds none of the bytes that open a construct.
    while (close == none) {
        while (i < n && !stops(kWikiAliasStops, line[i])) ++i;
        if (i >= n) return 0;
        const char c = line[i];
        if (c == ']') {
            if (i + 1 >= n || line[i + 1] != ']') return 0;
            close = i;
        } else if (c == ':') {
            if (colons_at(line, i)) return 0;
            ++i;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            scan.non_ascii = true;
            ++i;
        } else {
            return 0;
        }
    }
    if (bar + 1 == close) return 0;
    if (non_ascii != none) scan.non_ascii = true;
    std::size_t ts = from, te = std::min(bar, close);
    while (ts < te && line[ts] == ' ') ++ts;
    while (te > ts && line[te - 1] == ' ') --te;
    if (ts == te) return 0;
    const std::size_t end = close + 2;
    // "]:" could end a definition's label.
    if (end < n && line[end] == ':') return 0;
    // wiki_target_range's target: up to a "#", "|" or "]", trimmed; in ASCII the only blank
    // here is " ".
    std::size_t t0 = from, t1 = std::min({hash, bar, close});
    std::optional<ByteRange> r;
    if (non_ascii == none || non_ascii > t1) {
        while (t0 < t1 && line[t0] == ' ') ++t0;
        while (t1 > t0 && line[t1 - 1] == ' ') --t1;
        if (t0 < t1) r = ByteRange{line_start + t0, line_start + t1};
    } else {
        r = wiki_target_range(scan.text, {line_start + start, line_start + end});
    }
    if (r) {
        scan.links.push_back({std::string(scan.text.substr(r->first, r->second - r->first)), r->first, r->second,
                              start != open, LinkKind::Wiki});
    }
    if (scan.record) scan.claims.push_back({start, end, false});
    return end;
}

// "[text](dest)" or bracketed text at open (start at a "!" before it for a picture); the end,
// or 0 when the parse could read it otherwise.
std::size_t bracket_at(LineScan& scan, std::string_view line, std::size_t line_start, std::size_t start,
                       std::size_t open) {
    const std::size_t n = line.size();
    std::size_t k = open + 1;
    while (true) {
        while (k < n && !stops(kLinkTextStops, line[k])) ++k;
        if (k >= n) return 0;
        const char c = line[k];
        if (c == ']') break;
        if (c == ':' && !colons_at(line, k)) {
            ++k;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            scan.non_ascii = true;
            ++k;
        } else {
            return 0;
        }
    }
    if (k + 1 < n && (line[k + 1] == '[' || line[k + 1] == ':')) return 0;
    if (k + 1 >= n || line[k + 1] != '(') {
        // Text that links nowhere is read as text, where a "#" may start a tag: left to the pass.
        if (line.substr(open + 1, k - open - 1).find('#') != std::string_view::npos) return 0;
        return k + 1;  // links nowhere
    }
    if (k == open + 1) return 0;
    const std::size_t d = k + 2;
    std::size_t e = d, hash = std::string_view::npos;
    bool scheme = false;  // a ":" before any "#"
    while (true) {
        while (e < n && !stops(kDestinationStops, line[e])) ++e;
        if (e >= n) return 0;
        const char c = line[e];
        if (c == ')') break;
        if (c == '#') {
            if (hash == std::string_view::npos) hash = e;
        } else if (c == ':') {
            if (colons_at(line, e)) return 0;
            if (hash == std::string_view::npos) scheme = true;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            scan.non_ascii = true;
        } else {
            return 0;
        }
        ++e;
    }
    if (e == d) return 0;
    const std::size_t end = e + 1;
    std::optional<ByteRange> r;
    if (!scheme && static_cast<unsigned char>(line[d]) < 0x80) {
        // markdown_target_range's target where no scheme can rule it out and no blank follows
        // the "(": the path as written, up to a "#".
        const std::size_t path_end = std::min(hash, e);
        if (path_end > d) r = ByteRange{line_start + d, line_start + path_end};
    } else {
        r = markdown_target_range(scan.text, {line_start + start, line_start + end}, line.substr(d, e - d), "](");
    }
    if (r) {
        const LinkKind kind =
            r->first > 0 && scan.text[r->first - 1] == '<' ? LinkKind::MarkdownAngle : LinkKind::Markdown;
        scan.links.push_back({std::string(scan.text.substr(r->first, r->second - r->first)), r->first, r->second,
                              start != open, kind});
    }
    // The text carries LINK; from after "[" on the link is protected.
    if (scan.record) {
        scan.claims.push_back({open + 1, k, true});
        scan.claims.push_back({open + 1, end, false});
    }
    return end;
}

// Bytes where the scan of a line's inlines stops: brackets, a picture's "!", a tag's "#", the
// starts of "%%" and "://", non-ASCII bytes and the bytes left to the pass.
constexpr std::array<bool, 256> kStops = [] {
    std::array<bool, 256> t = kLeftToParse;
    for (unsigned char c : std::string_view("[]!#%:")) t[c] = true;
    for (std::size_t c = 0x80; c < 0x100; ++c) t[c] = true;
    return t;
}();

// The high bit of each of the eight bytes at p that is not an ASCII letter or a space (no stop
// is either).
std::uint64_t non_word_bytes(const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    constexpr std::uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull, low = 0x7F7F7F7F7F7F7F7Full;
    // Without their high bits and with 0x20 set, letters are 0x61..0x7A, and no sum carries
    // into the next byte.
    const std::uint64_t y = (x & low) | (0x20 * ones);
    const std::uint64_t letters = (y + 0x1F * ones) & ~(y + 0x05 * ones);
    const std::uint64_t z = x ^ (0x20 * ones);
    const std::uint64_t spaces = ~(((z & low) + low) | z);
    return ~((letters | spaces) & ~x) & high;
}

#if defined(__SSE2__)
// non_word_bytes for sixteen bytes: bit k set when byte k at p is not an ASCII letter or a
// space.
unsigned non_word_bytes_16(const char* p) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // With 0x20 set letters are 0x61..0x7A, which the shift by 0x1F takes to the 26 lowest
    // signed values; every other byte lands above them.
    const __m128i shifted = _mm_add_epi8(_mm_or_si128(x, _mm_set1_epi8(0x20)), _mm_set1_epi8(0x1F));
    const __m128i letters = _mm_cmplt_epi8(shifted, _mm_set1_epi8(-128 + 26));
    const __m128i spaces = _mm_cmpeq_epi8(x, _mm_set1_epi8(' '));
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letters, spaces))) & 0xFFFFu;
}
#endif

// The line's tags as the inline rules find them, for a line whose "%%" or "://" may claim
// bytes: the rules run on the line's protected bytes and LINK bits as the parse leaves them.
void ruled_tags(LineScan& scan, std::size_t line_start, std::string_view line) {
    const std::size_t n = line.size();
    scan.mask.assign(n, 0);
    scan.protect.assign(n, 0);
    for (const Claim& cl : scan.claims) {
        for (std::size_t b = cl.start; b < cl.end; ++b) {
            if (cl.link_text) scan.mask[b] |= LINK;
            else scan.protect[b] = 1;
        }
    }
    RuleLine rl{line, std::span<StyleMask>(scan.mask), std::span<std::uint8_t>(scan.protect)};
    comment_rule(rl);
    bare_link_rule(rl);
    tag_rule(rl);
    // A tag starts at a "#" after a blank and holds no blank: each is one run of TAG bytes.
    for (std::size_t h = line.find('#'); h != std::string_view::npos; h = line.find('#', h + 1)) {
        if (!(scan.mask[h] & TAG)) continue;
        std::size_t e = h + 1;
        while (e < n && (scan.mask[e] & TAG)) ++e;
        scan.runs.emplace_back(line_start + h, line_start + e);
        h = e - 1;
    }
}

// The inlines and tags of one line, its constructs starting at `from` (after an item's marker).
bool scan_inline_line(LineScan& scan, std::size_t line_start, std::string_view line, std::size_t from) {
    for (std::size_t i = 0; i < from; ++i) {
        if (left_to_parse(line[i])) return false;
    }
    const std::size_t n = line.size();
    const std::size_t first_run = scan.runs.size();
    const std::size_t first_link = scan.links.size();
    // Whether comment_rule or bare_link_rule can claim bytes of the line's text: only a "%%"
    // or a "://" outside links can start a claim that holds no protected byte.
    bool claims = false;
    std::size_t i = from;
    while (true) {
        // Most bytes are words and blanks: they are passed over eight at a time, up to the
        // first other byte, which is looked up.
        while (i < n) {
#if defined(__SSE2__)
            if (i + 16 <= n) {
                const unsigned other = non_word_bytes_16(line.data() + i);
                if (other == 0) {
                    i += 16;
                    continue;
                }
                i += static_cast<std::size_t>(std::countr_zero(other));
            } else
#endif
                if (i + 8 <= n) {
                const std::uint64_t other = non_word_bytes(line.data() + i);
                if (other == 0) {
                    i += 8;
                    continue;
                }
                if constexpr (std::endian::native == std::endian::little) i += std::countr_zero(other) / 8;
            }
            if (kStops[static_cast<unsigned char>(line[i])]) break;
            ++i;
        }
        if (i >= n) break;
        const char c = line[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            scan.non_ascii = true;
            ++i;
            continue;
        }
        switch (c) {
            case '#': {
                // tag_rule's test for text outside links and claims: a "#" at the line's start
                // or after a blank.
                const std::size_t e = i == 0 || line[i - 1] == ' ' ? tag_name_end(line, i) : 0;
                if (e == 0) {
                    ++i;
                    continue;
                }
                for (std::size_t b = i + 1; b < e; ++b) {
                    if (left_to_parse(line[b])) return false;
                    if (static_cast<unsigned char>(line[b]) >= 0x80) scan.non_ascii = true;
                }
                scan.runs.emplace_back(line_start + i, line_start + e);
                i = e;
                continue;
            }
            case '%':
                if (i + 1 < n && line[i + 1] == '%') claims = true;
                ++i;
                continue;
            case ':':
                if (line.substr(i, 3) == "://") claims = true;
                if (colons_at(line, i)) return false;
                ++i;
                continue;
            case '!':
                if (!(i + 1 < n && line[i + 1] == '[')) {
                    ++i;
                    continue;
                }
                [[fallthrough]];
            case '[': {
                const std::size_t open = c == '!' ? i + 1 : i;
                const std::size_t end = open + 1 < n && line[open + 1] == '['
                                            ? wiki_link_at(scan, line, line_start, i, open)
                                            : bracket_at(scan, line, line_start, i, open);
                if (end == 0) return false;
                i = end;
                continue;
            }
            default: return false;
        }
    }
    if (claims && !scan.record) {
        // Once more noting the links' claims, for the rules.
        scan.runs.resize(first_run);
        scan.links.erase(scan.links.begin() + static_cast<std::ptrdiff_t>(first_link), scan.links.end());
        scan.record = true;
        const bool ok = scan_inline_line(scan, line_start, line, from);
        scan.record = false;
        return ok;
    }
    if (claims) {
        scan.runs.resize(first_run);
        ruled_tags(scan, line_start, line);
    }
    return true;
}

// Where body_tag_runs' front matter step puts the body for a text without "\r".
std::size_t front_matter_end(std::string_view text) {
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos || trim_white_end(text.substr(0, nl)) != "---") return 0;
    for (std::size_t start = nl + 1;;) {
        nl = text.find('\n', start);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        const std::string_view t = trim_white_end(text.substr(start, end - start));
        if (t == "---" || t == "...") return nl == std::string_view::npos ? text.size() : nl + 1;
        if (nl == std::string_view::npos) return 0;
        start = nl + 1;
    }
}

// Where a paragraph's or item's text may begin with no block marker read there.
bool starts_text(std::string_view s) {
    if (s.empty()) return false;
    const char c = s[0];
    if (is_ascii_alpha(c) || static_cast<unsigned char>(c) >= 0x80 || c == '[' || c == '!' || c == '(' ||
        c == '"' || c == '\'')
        return true;
    if (c == '#') return s.size() > 1 && s[1] != '#' && s[1] != ' ';
    if (is_ascii_digit(c)) {
        std::size_t i = 0;
        while (i < s.size() && is_ascii_digit(s[i])) ++i;
        return i < s.size() && s[i] != '.' && s[i] != ')';
    }
    return false;
}

bool is_fence_open(std::string_view line) {
    if (line.substr(0, 3) != "```") return false;
    for (std::size_t i = 3; i < line.size(); ++i) {
        if (!is_ascii_alpha(line[i]) && !is_ascii_digit(line[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<TagsAndLinks> scanned_tags_and_links(std::string_view text,
                                                   const std::optional<std::vector<std::string_view>>& front_lines) {
    // "\r" breaks lines too: it is looked for in the front matter and in fences, and outside
    // them it is a control byte, left to the pass.
    const std::size_t body = body_start(text);
    if (text.substr(0, body).find('\r') != std::string_view::npos || front_matter_end(text) != body)
        return std::nullopt;
    const std::string_view rest = text.substr(body);
    // A byte-order mark. Column blocks (":::" anywhere in the body) and definitions (whose
    // label ends in "]:") are looked for as the lines are read.
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
    TagsAndLinks out;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    // About one link to 64 bytes is room for most notes without growing the vector.
    out.links.reserve(rest.size() / 64 + 4);
    runs.reserve(rest.size() / 128 + 4);
    front_matter_links(text, body, out.links);
    LineScan scan{text, out.links, runs, {}, {}, {}, false};
    // Each thread keeps the per-line buffers from note to note.
    thread_local std::vector<Claim> claims_room;
    thread_local std::vector<StyleMask> mask_room;
    thread_local std::vector<std::uint8_t> protect_room;
    scan.claims.swap(claims_room);
    scan.mask.swap(mask_room);
    scan.protect.swap(protect_room);
    const auto give_back = [&] {
        scan.claims.swap(claims_room);
        scan.mask.swap(mask_room);
        scan.protect.swap(protect_room);
    };
    bool fence = false;
    bool ok = true;
    for (std::size_t start = body; ok && start <= text.size();) {
        std::size_t nl = text.find('\n', start);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        const std::string_view line = text.substr(start, end - start);
        scan.claims.clear();
        if (fence) {
            if (line.find('\r') != std::string_view::npos || line.find(":::") != std::string_view::npos) {
                ok = false;
            } else if (line == "```") {
                fence = false;
            } else {
                std::size_t s = 0;
                while (s < line.size() && s < 4 && line[s] == ' ') ++s;
                if (s < line.size() && line[s] == '`') ok = false;
            }
        } else if (line.empty()) {
        } else if (line[0] == '`') {
            ok = is_fence_open(line);
            fence = true;
        } else if (line[0] == '#' && !starts_text(line)) {
            std::size_t n = 0;
            while (n < line.size() && line[n] == '#') ++n;
            // An ATX heading with text and no closing sequence.
            ok = n <= 6 && n + 1 < line.size() && line[n] == ' ' && line[n + 1] != ' ' && line.back() != ' ' &&
                 line.back() != '#' && scan_inline_line(scan, start, line, n + 1);
        } else if (line[0] == '-') {
            std::string_view item = line.substr(std::min<std::size_t>(2, line.size()));
            ok = line.size() > 2 && line[1] == ' ' && starts_text(item);
            if (ok) {
                scan.claims.push_back({0, 2, false});
                std::size_t from = 2;
                // A task's "[ ] " is the item's marker; "[x]" not followed by a blank is left to the pass.
                if (item.size() >= 3 && item[0] == '[' && item[2] == ']' &&
                    (item[1] == ' ' || item[1] == 'x' || item[1] == 'X')) {
                    ok = item.size() > 4 && item[3] == ' ';
                    scan.claims.push_back({2, 6, false});
                    from = 6;
                }
                ok = ok && scan_inline_line(scan, start, line, from);
            }
        } else {
            ok = starts_text(line) && scan_inline_line(scan, start, line, 0);
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    give_back();
    if (!ok) return std::nullopt;
    // Malformed UTF-8 outside fences is left to the pass.
    if (scan.non_ascii && !is_utf8(rest)) return std::nullopt;
    out.tags = tags_from_runs(text, front_lines, runs);
    order_links(out.links);
    return out;
}

TagsAndLinks tags_and_links(std::string_view text, const std::optional<std::vector<std::string_view>>& front_lines) {
    if (auto scanned = scanned_tags_and_links(text, front_lines)) return std::move(*scanned);
    return parsed_tags_and_links(text, front_lines);
}

}  // namespace tavrik
