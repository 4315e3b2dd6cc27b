#include "core/markdown/plain.h"

#include <algorithm>
#include <vector>

#include "core/commonmark/event.h"
#include "core/markdown/events.h"
#include "core/markdown/links.h"
#include "core/markdown/parse.h"
#include "core/markdown/properties.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace cm = commonmark;

namespace {

struct Edit {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string replacement;
};

std::vector<std::string_view> path_components(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t s = path.find('/', pos);
        std::string_view c = path.substr(pos, s == std::string_view::npos ? std::string_view::npos : s - pos);
        if (!c.empty()) out.push_back(c);
        if (s == std::string_view::npos) break;
        pos = s + 1;
    }
    return out;
}

bool is_picture_path(std::string_view path) {
    auto parts = path_components(path);
    if (parts.empty()) return false;
    std::string_view last = parts.back();
    std::size_t dot = last.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string ext = lower_full(last.substr(dot + 1));
    for (const char* e : {"png", "jpg", "jpeg", "gif", "svg", "bmp", "webp", "avif"}) {
        if (ext == e) return true;
    }
    return false;
}

std::string picture_alt(std::string_view path) {
    auto parts = path_components(path);
    std::string_view last = parts.empty() ? std::string_view() : parts.back();
    if (last.empty() || last == "." || last == "..") return std::string(path);
    std::size_t dot = last.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(last);
    return std::string(last.substr(0, dot));
}

bool is_size_alias(std::string_view alias) {
    return std::all_of(alias.begin(), alias.end(), [](char c) { return is_ascii_digit(c) || c == 'x'; });
}

void wiki_link_edits(std::string_view text, const PlainLinkResolver& resolver, std::vector<Edit>& edits) {
    const std::size_t body = body_start(text);
    cm::Parser parser(text.substr(body), markdown_parser_options(false));
    cm::Event ev;
    while (parser.next(ev)) {
        if (ev.kind != cm::EventKind::Start) continue;
        if ((ev.tag.kind != cm::TagKind::Link && ev.tag.kind != cm::TagKind::Image) ||
            ev.tag.link_type != cm::LinkType::WikiLink)
            continue;
        const std::size_t rs = ev.range.start + body, re = ev.range.end + body;
        std::string_view r = text.substr(rs, re - rs);
        std::string_view rest = r;
        while (!rest.empty() && rest.front() == '!') rest.remove_prefix(1);
        if (rest.size() < 4 || rest.substr(0, 2) != "[[" || rest.substr(rest.size() - 2) != "]]") continue;
        std::string_view inside = rest.substr(2, rest.size() - 4);
        std::string_view target = inside;
        std::optional<std::string_view> alias;
        if (std::size_t bar = inside.find('|'); bar != std::string_view::npos) {
            target = inside.substr(0, bar);
            alias = trim_white(inside.substr(bar + 1));
        }
        target = trim_white(target);
        std::string_view path = target;
        std::optional<std::string_view> heading;
        if (std::size_t hash = target.find('#'); hash != std::string_view::npos) {
            path = trim_white(target.substr(0, hash));
            heading = trim_white(target.substr(hash + 1));
        }
        std::string anchor;
        if (heading && !heading->empty() && heading->front() != '^') anchor = "#" + heading_anchor(*heading);
        std::optional<std::string> resolved;
        if (!path.empty()) resolved = resolver.resolve(path);
        std::string replacement;
        if (ev.tag.kind == cm::TagKind::Image && is_picture_path(path)) {
            std::string alt = alias && !is_size_alias(*alias) ? std::string(*alias) : picture_alt(path);
            replacement = "![" + alt + "](" + markdown_destination(resolved ? *resolved : std::string(path)) + ")";
        } else {
            std::string label;
            if (alias && !alias->empty()) label = std::string(*alias);
            else if (anchor.empty()) label = std::string(path);
            else if (path.empty()) label = std::string(*heading);
            else label = std::string(path) + " \u203A " + std::string(*heading);
            if (resolved) {
                replacement = "[" + label + "](" + markdown_destination(*resolved) + anchor + ")";
            } else if (path.empty() && !anchor.empty()) {
                replacement = "[" + label + "](" + anchor + ")";
            } else {
                replacement = label;
            }
        }
        edits.push_back({rs, re, std::move(replacement)});
    }
}

bool is_syntax_run(const StyleRun& r) { return (r.mask & SYNTAX) && !(r.mask & CODE); }

void marker_step(std::string_view line, std::size_t ls, const std::vector<StyleRun>& runs, std::size_t i,
                 StyleMask bit, std::string_view marker, std::string_view open, std::string_view close,
                 std::vector<Edit>& edits) {
    if (i == 0 || !(runs[i - 1].mask & bit)) {
        std::size_t a = runs[i].start;
        std::size_t k = i;
        while (k > 0 && is_syntax_run(runs[k - 1])) --k;
        a = runs[k].start;
        std::string_view area = line.substr(a, runs[i].start - a);
        std::size_t m = area.rfind(marker);
        if (m != std::string_view::npos) edits.push_back({ls + a + m, ls + a + m + marker.size(), std::string(open)});
    }
    if (i + 1 == runs.size() || !(runs[i + 1].mask & bit)) {
        std::size_t k = i + 1;
        while (k < runs.size() && is_syntax_run(runs[k])) ++k;
        std::size_t b = k > i + 1 ? runs[k - 1].end : runs[i].end;
        std::string_view area = line.substr(runs[i].end, b - runs[i].end);
        std::size_t m = area.find(marker);
        if (m != std::string_view::npos) {
            std::size_t at = ls + runs[i].end + m;
            edits.push_back({at, at + marker.size(), std::string(close)});
        }
    }
}

bool only_white(std::string_view s) { return trim_white(s).empty(); }

}  // namespace

std::string heading_anchor(std::string_view heading) {
    const std::string lower = lower_full(trim_white(heading));
    std::string out;
    for (std::size_t i = 0; i < lower.size();) {
        std::size_t from = i;
        char32_t c = decode_utf8(lower, i);
        if (c == ' ') out += '-';
        else if (is_letter_or_digit(c) || c == '-' || c == '_') out.append(lower, from, i - from);
    }
    return out;
}

std::string markdown_destination(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    return *encode_link_target(LinkKind::Markdown, p);
}

std::string relative_path(std::string_view base, std::string_view target) {
    auto b = path_components(base);
    auto t = path_components(target);
    std::size_t common = 0;
    while (common < b.size() && common < t.size() && b[common] == t[common]) ++common;
    std::string out;
    auto add = [&](std::string_view c) {
        if (!out.empty()) out += '/';
        out += c;
    };
    for (std::size_t i = common; i < b.size(); ++i) add("..");
    for (std::size_t i = common; i < t.size(); ++i) add(t[i]);
    return out;
}

namespace {

// Where a run of a paragraph line that is a "%%" comment starts, with the blanks before it when
// nothing follows it on the line; none for any other run.
std::optional<std::size_t> comment_start(std::string_view line, const StyleRun& r) {
    if (r.mask != SYNTAX || line.substr(r.start, 2) != "%%") return std::nullopt;
    std::size_t s = r.start;
    if (only_white(line.substr(r.end))) {
        while (s > 0 && (line[s - 1] == ' ' || line[s - 1] == '\t')) --s;
    }
    return s;
}

}  // namespace

std::string without_comments(std::string_view text) {
    const auto parsed = parse_markdown(text, default_parse_options());
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t n = 0; pos < text.size(); ++n) {
        const std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        const std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        const std::string_view line = text.substr(pos, end - pos);
        const RoleCode role = n < parsed.size() ? parsed[n].role.code : RoleCode::NoRole;
        std::string kept;
        bool cut = false;
        if (n < parsed.size() && (role == RoleCode::NoRole || role == RoleCode::SetextText)) {
            std::size_t cur = 0;
            for (const StyleRun& r : parsed[n].runs) {
                if (r.end > line.size()) break;
                const std::optional<std::size_t> s = comment_start(line, r);
                if (!s || *s < cur) continue;
                kept.append(line.substr(cur, *s - cur));
                cur = r.end;
                cut = true;
            }
            kept.append(line.substr(cur));
        }
        // A line that held only comments goes whole, so the paragraph around it stays one.
        if (!cut) out.append(text.substr(pos, next - pos));
        else if (!only_white(kept) || only_white(line)) out.append(kept).append(text.substr(end, next - end));
        pos = next;
    }
    return out;
}

std::string markdown_to_plain(std::string_view text, bool keep_front_matter,
                              const PlainLinkResolver& resolver) {
    std::vector<Edit> edits;
    wiki_link_edits(text, resolver, edits);

    const auto parsed = parse_markdown(text, default_parse_options());
    std::size_t pos = 0;
    for (std::size_t n = 0; n < parsed.size() && pos <= text.size(); ++n) {
        std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        const std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        const std::string_view line = text.substr(pos, end - pos);
        const ParsedLine& pl = parsed[n];
        const RoleCode role = pl.role.code;
        if (role == RoleCode::NoRole || role == RoleCode::SetextText) {
            std::vector<Edit> mine;
            const auto& runs = pl.runs;
            for (std::size_t i = 0; i < runs.size(); ++i) {
                const StyleRun& r = runs[i];
                if (r.end > line.size()) break;
                if (std::optional<std::size_t> s = comment_start(line, r)) {
                    mine.push_back({pos + *s, pos + r.end, {}});
                    continue;
                }
                if (r.mask & CODE) continue;
                if (r.mask & HIGHLIGHT) marker_step(line, pos, runs, i, HIGHLIGHT, "==", "<mark>", "</mark>", mine);
                if (r.mask & UNDERLINE) marker_step(line, pos, runs, i, UNDERLINE, "__", "<u>", "</u>", mine);
            }
            bool all_deletions = !mine.empty() &&
                                 std::all_of(mine.begin(), mine.end(), [](const Edit& e) { return e.replacement.empty(); });
            if (all_deletions && !only_white(line)) {
                std::string rest;
                std::size_t cur = pos;
                auto sorted = mine;
                std::sort(sorted.begin(), sorted.end(), [](const Edit& a, const Edit& b) { return a.start < b.start; });
                for (const Edit& e : sorted) {
                    if (e.start > cur) rest.append(text.substr(cur, e.start - cur));
                    cur = std::max(cur, e.end);
                }
                if (end > cur) rest.append(text.substr(cur, end - cur));
                if (only_white(rest)) {
                    mine.clear();
                    mine.push_back({pos, next, {}});
                }
            }
            edits.insert(edits.end(), mine.begin(), mine.end());
        } else if (role == RoleCode::PropertyLine || role == RoleCode::PropertyItem) {
            if (!keep_front_matter) edits.push_back({pos, next, {}});
        } else if (pl.role.is_column_open() || role == RoleCode::ColumnsOpen || role == RoleCode::ColumnClose ||
                   role == RoleCode::ColumnsClose || role == RoleCode::AlignOpen || role == RoleCode::AlignClose ||
                   static_cast<std::uint8_t>(role) == 12) {
            std::size_t content_end = end;
            if (content_end > pos && text[content_end - 1] == '\r') --content_end;
            if (content_end > pos) edits.push_back({pos, content_end, {}});
        }
        if (nl == std::string_view::npos) break;
        pos = next;
    }

    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    std::string out;
    out.reserve(text.size());
    std::size_t cur = 0;
    for (const Edit& e : edits) {
        if (e.start < cur) continue;
        out.append(text.substr(cur, e.start - cur));
        out += e.replacement;
        cur = e.end;
    }
    out.append(text.substr(cur));
    return out;
}

}  // namespace tavrik
