#include "core/markdown/links.h"

#include <algorithm>

#include "core/commonmark/event.h"
#include "core/markdown/events.h"
#include "core/markdown/properties.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace cm = commonmark;

std::optional<ByteRange> wiki_target_range(std::string_view text, ByteRange link) {
    std::string_view src = text.substr(link.first, link.second - link.first);
    std::size_t open = src.find("[[");
    if (open == std::string_view::npos) return std::nullopt;
    std::size_t from = open + 2;
    std::size_t to = from;
    while (to < src.size() && src[to] != '#' && src[to] != '|' && src[to] != ']') ++to;
    std::string_view raw = src.substr(from, to - from);
    std::string_view t = trim_white(raw);
    if (t.empty()) return std::nullopt;
    std::size_t start = link.first + static_cast<std::size_t>(t.data() - src.data());
    return ByteRange{start, start + t.size()};
}

std::optional<ByteRange> markdown_target_range(std::string_view text, ByteRange link,
                                               std::string_view destination,
                                               std::string_view marker) {
    std::string_view path = destination.substr(0, destination.find('#'));
    if (path.empty()) return std::nullopt;
    std::size_t colon = path.find(':');
    if (colon != std::string_view::npos) {
        if (path.substr(colon + 1, 2) == "//") return std::nullopt;
        std::string scheme = lower_ascii(path.substr(0, colon));
        if (scheme == "tel" || scheme == "data" || scheme == "javascript" || scheme == "mailto") return std::nullopt;
    }
    std::string_view src = text.substr(link.first, link.second - link.first);
    std::size_t m = marker == "](" ? src.rfind(marker) : src.find(marker);
    if (m == std::string_view::npos) return std::nullopt;
    std::size_t i = m + 2;
    while (i < src.size()) {
        std::size_t j = i;
        if (!is_white_space(decode_utf8(src, j))) break;
        i = j;
    }
    if (i < src.size() && src[i] == '<') ++i;
    if (src.substr(i, path.size()) != path) return std::nullopt;
    return ByteRange{link.first + i, link.first + i + path.size()};
}

namespace {

LinkKind kind_at(std::string_view text, const ByteRange& r) {
    return r.first > 0 && text[r.first - 1] == '<' ? LinkKind::MarkdownAngle : LinkKind::Markdown;
}

void add_link(std::string_view text, std::vector<NoteLink>& out, const ByteRange& r, bool embed, LinkKind kind) {
    out.push_back(NoteLink{std::string(text.substr(r.first, r.second - r.first)), r.first, r.second, embed, kind});
}

}  // namespace

void front_matter_links(std::string_view text, std::size_t body, std::vector<NoteLink>& out) {
    std::size_t pos = 0;
    std::string_view fm = text.substr(0, body);
    while (true) {
        std::size_t open = fm.find("[[", pos);
        if (open == std::string_view::npos) break;
        std::size_t close = fm.find("]]", open + 2);
        if (close == std::string_view::npos) break;
        std::string_view cand = fm.substr(open, close + 2 - open);
        auto range = wiki_target_range(text, {open, close + 2});
        if (!range || cand.find('\n') != std::string_view::npos ||
            text.substr(range->first, range->second - range->first).find('[') != std::string_view::npos) {
            pos = open + 2;
            continue;
        }
        out.push_back({std::string(text.substr(range->first, range->second - range->first)), range->first,
                       range->second, false, LinkKind::Wiki});
        pos = close + 2;
    }
}

void definition_links(std::string_view text, std::size_t body,
                      const std::vector<cm::ReferenceDefinition>& definitions, std::vector<NoteLink>& out) {
    for (const cm::ReferenceDefinition& d : definitions) {
        ByteRange span{d.span.start + body, d.span.end + body};
        if (auto r = markdown_target_range(text, span, d.dest.view(), "]:")) add_link(text, out, *r, false, kind_at(text, *r));
    }
}

void event_link(std::string_view text, std::size_t body, const cm::Event& ev, std::vector<NoteLink>& out) {
    if (ev.kind != cm::EventKind::Start) return;
    if (ev.tag.kind != cm::TagKind::Link && ev.tag.kind != cm::TagKind::Image) return;
    ByteRange span{ev.range.start + body, ev.range.end + body};
    const bool embed = span.first < text.size() && text[span.first] == '!';
    if (ev.tag.link_type == cm::LinkType::WikiLink) {
        if (auto r = wiki_target_range(text, span)) add_link(text, out, *r, embed, LinkKind::Wiki);
    } else if (ev.tag.link_type == cm::LinkType::Inline) {
        if (auto r = markdown_target_range(text, span, ev.tag.dest.view(), "](")) add_link(text, out, *r, embed, kind_at(text, *r));
    }
}

void order_links(std::vector<NoteLink>& links) {
    const auto by_start = [](const NoteLink& a, const NoteLink& b) { return a.start < b.start; };
    // Links mostly come in text order already.
    if (std::is_sorted(links.begin(), links.end(), by_start)) return;
    std::stable_sort(links.begin(), links.end(), by_start);
}

std::vector<NoteLink> note_links(std::string_view text) {
    std::vector<NoteLink> out;
    const std::size_t body = body_start(text);
    front_matter_links(text, body, out);
    cm::Parser parser(text.substr(body), markdown_parser_options(false));
    definition_links(text, body, parser.reference_definitions(), out);
    while (const cm::Event* ev = parser.next_in_place()) event_link(text, body, *ev, out);
    order_links(out);
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    percent_decode_into(text, out);
    return out;
}

void percent_decode_into(std::string_view text, std::string& out) {
    out.clear();
    if (text.find('%') == std::string_view::npos) {
        out.assign(text);
        return;
    }
    out.reserve(text.size());
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return c - 'A' + 10;
    };
    for (std::size_t i = 0; i < text.size();) {
        // The bytes up to the next "%" go over at once.
        const std::size_t percent = std::min(text.find('%', i), text.size());
        out.append(text.substr(i, percent - i));
        i = percent;
        if (i == text.size()) break;
        if (i + 2 < text.size() && is_ascii_hex_digit(text[i + 1]) && is_ascii_hex_digit(text[i + 2])) {
            const int byte = hex(text[i + 1]) * 16 + hex(text[i + 2]);
            // A control character (NUL above all) would cut or bend a path made from the target.
            if (byte < 0x20) {
                out.assign(text);
                return;
            }
            out += static_cast<char>(byte);
            i += 3;
        } else {
            out += '%';
            ++i;
        }
    }
    if (!is_utf8(out)) out.assign(text);
}

std::optional<std::string> encode_link_target(LinkKind kind, std::string_view text) {
    std::string out;
    switch (kind) {
        case LinkKind::Wiki:
            if (text.find_first_of("[]^|#") != std::string_view::npos) return std::nullopt;
            return std::string(text);
        case LinkKind::Markdown:
            for (char c : text) {
                switch (c) {
                    case ' ': out += "%20"; break;
                    case '#': out += "%23"; break;
                    case '%': out += "%25"; break;
                    case '(': out += "%28"; break;
                    case ')': out += "%29"; break;
                    case '<': out += "%3C"; break;
                    case '>': out += "%3E"; break;
                    default: out += c;
                }
            }
            return out;
        case LinkKind::MarkdownAngle:
            for (char c : text) {
                if (c == '>') out += "%3E";
                else out += c;
            }
            return out;
    }
    return std::nullopt;
}

namespace {

// One character, lower-cased the way mentions compare: ASCII folding, the full mapping from
// U+00C0 up, anything else unchanged.
std::string fold_char(std::string_view s, std::size_t& i) {
    std::size_t from = i;
    char32_t c = decode_utf8(s, i);
    if (c < 0x80) {
        char ch = static_cast<char>(c);
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
        return std::string(1, ch);
    }
    if (c < 0xC0) return std::string(s.substr(from, i - from));
    return lower_full(s.substr(from, i - from));
}

std::vector<ByteRange> skipped_ranges(std::string_view text, std::size_t from) {
    std::vector<ByteRange> out;
    cm::Parser parser(text.substr(from), markdown_parser_options(true));
    cm::Event ev;
    while (parser.next(ev)) {
        ByteRange r{ev.range.start + from, ev.range.end + from};
        switch (ev.kind) {
            case cm::EventKind::Start:
                switch (ev.tag.kind) {
                    case cm::TagKind::CodeBlock:
                    case cm::TagKind::HtmlBlock:
                    case cm::TagKind::Link:
                    case cm::TagKind::Image: out.push_back(r); break;
                    default: break;
                }
                break;
            case cm::EventKind::Code:
            case cm::EventKind::InlineMath:
            case cm::EventKind::DisplayMath:
            case cm::EventKind::Html:
            case cm::EventKind::InlineHtml: out.push_back(r); break;
            default: break;
        }
    }
    return out;
}

}  // namespace

std::vector<ByteRange> protected_link_ranges(std::string_view text, std::size_t from) {
    if (from > text.size()) return {};
    return skipped_ranges(text, from);
}

std::vector<ByteRange> unlinked_mentions(std::string_view text, std::string_view name) {
    std::vector<ByteRange> found;
    std::string_view n = trim_white(name);
    if (n.empty()) return found;
    std::vector<std::string> name_chars;
    for (std::size_t i = 0; i < n.size();) name_chars.push_back(fold_char(n, i));
    const std::size_t body = body_start(text);
    std::size_t last_end = body;
    for (std::size_t pos = body; pos < text.size();) {
        std::size_t next = pos;
        decode_utf8(text, next);
        if (pos < last_end) {
            pos = next;
            continue;
        }
        std::size_t i = pos;
        bool match = true;
        for (const std::string& want : name_chars) {
            if (i >= text.size() || fold_char(text, i) != want) {
                match = false;
                break;
            }
        }
        if (match) {
            const std::size_t end = i;
            bool word = !is_letter_or_digit(previous_char(text, pos));
            if (word && end < text.size()) {
                std::size_t k = end;
                word = !is_letter_or_digit(decode_utf8(text, k));
            }
            if (word) {
                std::size_t ts = pos;
                while (ts > 0) {
                    std::size_t s = 0;
                    if (is_white_space(previous_char(text, ts, &s))) break;
                    ts = s;
                }
                std::size_t te = end;
                while (te < text.size()) {
                    std::size_t k = te;
                    if (is_white_space(decode_utf8(text, k))) break;
                    te = k;
                }
                std::string_view token = text.substr(ts, te - ts);
                if (token.find("://") == std::string_view::npos && token.substr(0, 4) != "www.") {
                    found.emplace_back(pos, end);
                    last_end = end;
                    pos = end;
                    continue;
                }
            }
        }
        pos = next;
    }
    if (found.empty()) return found;
    // Mentions in code, math, HTML or inside a link or picture are no mentions.
    struct Mention {
        std::size_t start, end;
    };
    std::vector<Mention> mentions;
    mentions.reserve(found.size());
    for (const ByteRange& m : found) mentions.push_back({m.first, m.second});
    std::vector<ByteRange> out;
    for (const Mention& m : rewrite_links(text, body, std::move(mentions))) out.emplace_back(m.start, m.end);
    return out;
}

}  // namespace tavrik
