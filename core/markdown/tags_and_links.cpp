#include "core/markdown/tags_and_links.h"

#include <array>
#include <cstdint>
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

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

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
};

// "[[target]]" or "[[target|alias]]" at open (start at a "!" before it for an embed); the end
// after "]]", or 0 when the parse could read it otherwise.
std::size_t wiki_link_at(LineScan& scan, std::string_view line, std::size_t line_start, std::size_t start,
                         std::size_t open) {
    const std::size_t from = open + 2;
    const std::size_t none = std::string_view::npos;
    std::size_t bar = none, close = none;
    for (std::size_t i = from; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ']') {
            // The first "]]" closes; a "]" before it is left to the pass.
            if (i + 1 < line.size() && line[i + 1] == ']') close = i;
            break;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == '[') return 0;
        if (static_cast<unsigned char>(c) >= 0x80) scan.non_ascii = true;
        if (bar != none) {
            // The alias is parsed as inline text: it holds none of the bytes that open a construct.
            if (left_to_parse(c)) return 0;
        } else if (c == '|') {
            bar = i;
        }
    }
    if (close == none || bar + 1 == close) return 0;
    std::size_t ts = from, te = std::min(bar, close);
    while (ts < te && line[ts] == ' ') ++ts;
    while (te > ts && line[te - 1] == ' ') --te;
    if (ts == te) return 0;
    const std::size_t end = close + 2;
    // "]:" could end a definition's label.
    if (end < line.size() && line[end] == ':') return 0;
    // wiki_target_range's target: up to a "#", "|" or "]", trimmed; in ASCII the only blank
    // here is " ".
    std::size_t t0 = from, t1 = from;
    bool ascii = true;
    while (line[t1] != '#' && line[t1] != '|' && line[t1] != ']') {
        if (static_cast<unsigned char>(line[t1]) >= 0x80) ascii = false;
        ++t1;
    }
    std::optional<ByteRange> r;
    if (ascii) {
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
    scan.claims.push_back({start, end, false});
    return end;
}

// "[text](dest)" or bracketed text at open (start at a "!" before it for a picture); the end,
// or 0 when the parse could read it otherwise.
std::size_t bracket_at(LineScan& scan, std::string_view line, std::size_t line_start, std::size_t start,
                       std::size_t open) {
    std::size_t k = open + 1;
    while (k < line.size() && line[k] != ']') {
        const char c = line[k];
        if (left_to_parse(c) || c == '[' || c == '(' || c == ')') return 0;
        if (static_cast<unsigned char>(c) >= 0x80) scan.non_ascii = true;
        ++k;
    }
    if (k >= line.size()) return 0;
    if (k + 1 < line.size() && (line[k + 1] == '[' || line[k + 1] == ':')) return 0;
    if (k + 1 >= line.size() || line[k + 1] != '(') return k + 1;  // links nowhere
    if (k == open + 1) return 0;
    const std::size_t d = k + 2;
    std::size_t e = d;
    while (e < line.size() && line[e] != ')') {
        const char c = line[e];
        if (left_to_parse(c) || c == ' ' || c == '(' || c == '[' || c == ']' || c == '"' || c == '\'') return 0;
        if (static_cast<unsigned char>(c) >= 0x80) scan.non_ascii = true;
        ++e;
    }
    if (e >= line.size() || e == d) return 0;
    const std::size_t end = e + 1;
    const std::string_view dest = line.substr(d, e - d);
    const std::string_view path = dest.substr(0, dest.find('#'));
    std::optional<ByteRange> r;
    if (path.find(':') == std::string_view::npos && static_cast<unsigned char>(dest[0]) < 0x80) {
        // markdown_target_range's target where no scheme can rule it out and no blank follows
        // the "(": the path as written.
        if (!path.empty()) r = ByteRange{line_start + d, line_start + d + path.size()};
    } else {
        r = markdown_target_range(scan.text, {line_start + start, line_start + end}, dest, "](");
    }
    if (r) {
        const LinkKind kind =
            r->first > 0 && scan.text[r->first - 1] == '<' ? LinkKind::MarkdownAngle : LinkKind::Markdown;
        scan.links.push_back({std::string(scan.text.substr(r->first, r->second - r->first)), r->first, r->second,
                              start != open, kind});
    }
    // The text carries LINK; from after "[" on the link is protected.
    scan.claims.push_back({open + 1, k, true});
    scan.claims.push_back({open + 1, end, false});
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
    // Whether comment_rule or bare_link_rule can claim bytes of the line's text: only a "%%"
    // or a "://" outside links can start a claim that holds no protected byte.
    bool claims = false;
    std::size_t i = from;
    while (true) {
        // Most bytes are plain text: they are passed over eight at a time.
        const auto stop = [&](std::size_t k) { return kStops[static_cast<unsigned char>(line[k])]; };
        while (i + 8 <= n && !(stop(i) | stop(i + 1) | stop(i + 2) | stop(i + 3) | stop(i + 4) | stop(i + 5) |
                               stop(i + 6) | stop(i + 7)))
            i += 8;
        while (i < n && !stop(i)) ++i;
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
    if (is_ascii_letter(c) || static_cast<unsigned char>(c) >= 0x80 || c == '[' || c == '!' || c == '(' ||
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
        if (!is_ascii_letter(line[i]) && !is_ascii_digit(line[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<TagsAndLinks> scanned_tags_and_links(std::string_view text,
                                                   const std::optional<std::vector<std::string_view>>& front_lines) {
    if (text.find('\r') != std::string_view::npos) return std::nullopt;
    const std::size_t body = body_start(text);
    if (front_matter_end(text) != body) return std::nullopt;
    const std::string_view rest = text.substr(body);
    // A byte-order mark and column blocks ("]:", which a definition holds, is looked for at
    // each "]").
    if (rest.substr(0, 3) == "\xEF\xBB\xBF" || rest.find(":::") != std::string_view::npos) return std::nullopt;
    TagsAndLinks out;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    // About one link to 64 bytes is room for most notes without growing the vector.
    out.links.reserve(rest.size() / 64 + 4);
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
            if (line == "```") {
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
