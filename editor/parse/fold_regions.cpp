#include "core/document/edit_text.h"
#include "editor/parse/fold_regions.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "core/markdown/lines.h"
#include "core/markdown/unicode_text.h"
#include "editor/parse/line_checks.h"
#include "shared/sip_hash.h"

namespace tavrik {

namespace {

std::string_view trim_spaces_tabs(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

std::size_t count_of(std::string_view hay, std::string_view needle) {
    std::size_t n = 0;
    for (std::size_t at = hay.find(needle); at != std::string_view::npos;
         at = hay.find(needle, at + needle.size()))
        ++n;
    return n;
}

using OccurrenceCounts = std::map<std::pair<std::uint8_t, std::string>, std::uint64_t>;

// How many sections of this kind with this header text the pass has met, this one included.
std::uint64_t fold_occurrence(OccurrenceCounts& seen, FoldKind kind, std::string_view header_text) {
    return ++seen[{static_cast<std::uint8_t>(kind), std::string(header_text)}];
}

struct Builder {
    const std::vector<ParsedLine>& lines;
    const Rope& text;
    std::string whole;
    std::vector<std::string_view> texts;
    OccurrenceCounts seen;
    std::vector<FoldEntry> out;

    std::string_view line(std::size_t i) const { return texts[i]; }

    void add(FoldKind kind, std::size_t head, std::size_t start, std::size_t end, bool folded) {
        std::uint64_t occurrence = 0;
        if (kind != FoldKind::Callout) occurrence = fold_occurrence(seen, kind, line(head));
        out.push_back(FoldEntry{start, end, head, fold_key(kind, line(head), occurrence),
                                static_cast<std::uint8_t>(kind), folded ? std::uint8_t(1) : std::uint8_t(0)});
    }

    void callouts() {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const QuoteInfo& q = lines[i].quote;
            std::uint8_t d = q.depth;
            if (!q.callout_start || d < 1 || d > 4 || q.callouts[d - 1] == NO_CALLOUT || q.fold == 2)
                continue;
            std::size_t j = i + 1;
            while (j < lines.size()) {
                const QuoteInfo& r = lines[j].quote;
                if (r.depth < d || r.callouts[d - 1] != q.callouts[d - 1]) break;
                if (r.callout_start && r.depth == d) break;
                ++j;
            }
            if (j > i + 1) add(FoldKind::Callout, i, i + 1, j, q.fold == 1);
        }
    }

    void headings() {
        std::vector<std::pair<std::size_t, std::uint8_t>> stack;
        auto close = [&](std::size_t head, std::size_t end) {
            while (end > head + 1 && is_white_line(line(end - 1))) --end;
            if (end > head + 1) add(FoldKind::Heading, head, head + 1, end, false);
        };
        std::vector<std::pair<std::size_t, std::size_t>> sections;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const ParsedLine& p = lines[i];
            if (p.kind != LineKind::Heading || p.quote.depth != 0 || p.role.code != RoleCode::NoRole)
                continue;
            while (!stack.empty() && stack.back().second >= p.level) {
                sections.emplace_back(stack.back().first, i);
                stack.pop_back();
            }
            stack.emplace_back(i, p.level);
        }
        while (!stack.empty()) {
            sections.emplace_back(stack.back().first, lines.size());
            stack.pop_back();
        }
        std::sort(sections.begin(), sections.end());
        for (auto [head, end] : sections) close(head, end);
    }

    static std::size_t indent_of(std::string_view s) {
        std::size_t n = 0;
        for (char c : s) {
            if (c == ' ') n += 1;
            else if (c == '\t') n += 4;
            else break;
        }
        return n;
    }

    void list_items() {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind != LineKind::ListItem || lines[i].quote.depth != 0) continue;
            std::size_t indent = indent_of(line(i));
            std::size_t end = i + 1;
            for (std::size_t j = i + 1; j < lines.size(); ++j) {
                if (is_white_line(line(j))) continue;
                if (indent_of(line(j)) <= indent) break;
                end = j + 1;
            }
            if (end > i + 1) add(FoldKind::ListItem, i, i + 1, end, false);
        }
    }

    static bool has_open_attribute(std::string_view details_line) {
        std::string lower = mdtext::lower_ascii(trim_spaces_tabs(details_line));
        std::string_view rest = std::string_view(lower).substr(8);  // after "<details"
        rest = rest.substr(0, rest.find('>'));
        std::size_t i = 0;
        while (i < rest.size()) {
            while (i < rest.size() && mdtext::is_white_space(static_cast<unsigned char>(rest[i])))
                ++i;
            std::size_t j = i;
            while (j < rest.size() && !mdtext::is_white_space(static_cast<unsigned char>(rest[j])))
                ++j;
            std::string_view word = rest.substr(i, j - i);
            if (word == "open" || word.starts_with("open=")) return true;
            i = j;
        }
        return false;
    }

    void details() {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const ParsedLine& p = lines[i];
            if (p.quote.depth != 0 || p.kind == LineKind::Fence || p.kind == LineKind::Code) continue;
            auto role = p.role.code;
            if (role == RoleCode::FenceOpen || role == RoleCode::FenceBody || role == RoleCode::FenceClose)
                continue;
            if (p.runs.empty() || !(p.runs.front().mask & SYNTAX)) continue;
            if (!mdtext::starts_with_ignore_ascii_case(trim_spaces_tabs(line(i)), "<details"))
                continue;
            long depth = 0;
            std::optional<std::size_t> closing;
            for (std::size_t j = i; j < lines.size(); ++j) {
                std::string lower = mdtext::lower_ascii(line(j));
                depth += static_cast<long>(count_of(lower, "<details"));
                depth -= static_cast<long>(count_of(lower, "</details>"));
                if (depth <= 0) {
                    closing = j;
                    break;
                }
            }
            if (!closing) continue;
            std::size_t head;
            if (mdtext::lower_ascii(line(i)).find("<summary") != std::string::npos) {
                head = i;
            } else if (i + 1 < lines.size() &&
                       mdtext::starts_with_ignore_ascii_case(line(i + 1), "<summary")) {
                head = i + 1;
            } else {
                continue;
            }
            if (head >= *closing) continue;
            add(FoldKind::Details, head, head + 1, *closing + 1, !has_open_attribute(line(i)));
        }
    }
};

}  // namespace

std::uint64_t fold_key(FoldKind kind, std::string_view header_text, std::uint64_t occurrence) {
    SipHasher13 h;
    if (kind != FoldKind::Callout) h.u8(static_cast<std::uint8_t>(kind));
    h.bytes(header_text);
    h.u8(0xff);
    if (kind != FoldKind::Callout) h.u64(occurrence);
    return h.finish();
}

std::vector<FoldEntry> build_fold_regions(const std::vector<ParsedLine>& lines, const Rope& text) {
    Builder b{lines, text, text.to_string(), {}, {}, {}};
    // One pass over the text: asking the rope for each line costs a descent per line.
    const std::vector<LineRange> ranges = markdown::split_lines(b.whole);
    b.texts.reserve(lines.size());
    for (std::size_t i = 0; i < ranges.size() && i < lines.size(); ++i)
        b.texts.push_back(std::string_view(b.whole).substr(ranges[i].start, ranges[i].end - ranges[i].start));
    b.texts.resize(lines.size());
    b.callouts();
    b.headings();
    b.list_items();
    b.details();
    return std::move(b.out);
}

std::optional<std::vector<FoldEntry>> carry_fold_list(const std::vector<FoldEntry>& folds,
                                                      const LineShift& edit) {
    std::vector<FoldEntry> out;
    out.reserve(folds.size());
    for (FoldEntry f : folds) {
        auto item = move_item(LineGroupItem{f.start, f.end, 0, 0}, edit);
        auto head = move_line(f.head, edit);
        if (!item || !head) return std::nullopt;
        f.start = item->first_line;
        f.end = item->last_line;
        f.head = *head;
        out.push_back(f);
    }
    return out;
}

bool blank_edit_reaches_region(const std::vector<FoldEntry>& folds, const LineShift& edit,
                               const std::function<bool(std::uint64_t)>& blank) {
    // The blank run above the edit is [run, edit.c): a heading section ending inside it, or
    // right at the edit, has only blank lines between.
    std::uint64_t run = edit.c;
    bool run_known = false;
    for (const FoldEntry& f : folds) {
        if (f.kind == static_cast<std::uint8_t>(FoldKind::ListItem) && f.start <= edit.c && edit.c < f.end) return true;
        if (f.kind != static_cast<std::uint8_t>(FoldKind::Heading) || f.end > edit.c) continue;
        if (!run_known) {
            while (run > 0 && blank(run - 1)) --run;
            run_known = true;
        }
        if (f.end >= run) return true;
    }
    return false;
}

std::vector<std::size_t> folded_sections_of(const std::vector<FoldEntry>& folds, std::size_t first,
                                            const std::unordered_set<std::uint64_t>& toggles) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < folds.size(); ++i) {
        bool toggled = toggles.count(folds[i].key) != 0;
        if ((folds[i].folded_by_default != 0) != toggled) out.push_back(first + i);
    }
    return out;
}

std::vector<LineIdx> details_lines_of(const std::vector<FoldEntry>& folds, std::size_t line_count,
                                      const Rope& text) {
    std::vector<LineIdx> out;
    for (const FoldEntry& f : folds) {
        if (f.kind != static_cast<std::uint8_t>(FoldKind::Details)) continue;
        if (f.head == 0 || f.head >= line_count || f.head >= text.len_lines()) continue;
        // Only a header on the line below its own "<details" line leaves that line to hide.
        std::string header = line_text(text, LineIdx(f.head));
        if (mdtext::starts_with_ignore_ascii_case(trim_spaces_tabs(header), "<details")) continue;
        const std::string above = line_text(text, LineIdx(f.head - 1));
        if (!mdtext::starts_with_ignore_ascii_case(trim_spaces_tabs(above), "<details")) continue;
        out.push_back(LineIdx(f.head - 1));
    }
    return out;
}

}  // namespace tavrik

namespace tavrik {

namespace {

// A heading that heads a section of the fold list.
bool is_section_heading(const ParsedLine& p) {
    return p.kind == LineKind::Heading && p.quote.depth == 0 && p.role.code == RoleCode::NoRole;
}

// The fold entry of `kind` headed on `head`, if there is one.
const FoldEntry* entry_at(const std::vector<FoldEntry>& folds, FoldKind kind, std::uint64_t head) {
    for (const FoldEntry& f : folds)
        if (f.kind == static_cast<std::uint8_t>(kind) && f.head == head) return &f;
    return nullptr;
}

}  // namespace

std::optional<std::vector<FoldEntry>> refit_fold_list(const std::vector<FoldEntry>& folds, const LineShift& edit,
                                                      const std::vector<ParsedLine>& before, const Rope& old_text,
                                                      const std::vector<ParsedLine>& lines, const Rope& text) {
    // Past this many lines scanned near the edit a whole rebuild is left to do the work.
    constexpr std::uint64_t reach = 256;
    std::uint64_t c = edit.c, d = edit.d, e = edit.e;
    const std::uint64_t n = lines.size();
    if (c > d || c > e || e > n || before.size() != d - c) return std::nullopt;
    // The stretch narrowed to the lines whose text or record changed.
    const auto same = [&](std::uint64_t old_line, std::uint64_t new_line) {
        return before[old_line - edit.c] == lines[new_line] &&
               line_text(old_text, LineIdx(old_line)) == line_text(text, LineIdx(new_line));
    };
    while (d > c && e > c && same(d - 1, e - 1)) --d, --e;
    while (d > c && e > c && same(c, c)) ++c;
    // Those lines, before and after, head no section and sit in no quote.
    const auto heads_nothing = [](const ParsedLine& p) {
        return !is_section_heading(p) && p.kind != LineKind::ListItem && p.quote.depth == 0;
    };
    if (!std::all_of(before.begin() + static_cast<long>(c - edit.c), before.begin() + static_cast<long>(d - edit.c),
                     heads_nothing) ||
        !std::all_of(lines.begin() + static_cast<long>(c), lines.begin() + static_cast<long>(e), heads_nothing))
        return std::nullopt;
    for (std::uint64_t k = c; k < d && k < old_text.len_lines(); ++k)
        if (line_text(old_text, LineIdx(k)).find('<') != std::string::npos) return std::nullopt;
    for (std::uint64_t k = c; k < e && k < text.len_lines(); ++k)
        if (line_text(text, LineIdx(k)).find('<') != std::string::npos) return std::nullopt;
    // No callout reaches past a line outside every quote.
    if (c > 0 && lines[c - 1].quote.depth != 0) return std::nullopt;
    const auto text_of = [&](std::uint64_t k) {
        return k < n && k < text.len_lines() ? line_text(text, LineIdx(k)) : std::string();
    };
    const auto shift = [&](std::uint64_t v) { return v - d + e; };

    // New ends (0: no entry) of the sections above the edit that reach it: the headings open at
    // the edit, and the list items whose following lines up to it are blank or deeper.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> heading_ends, item_ends;
    {
        std::vector<std::pair<std::uint64_t, std::uint8_t>> open;  // head, level
        std::uint8_t below = 7;
        for (std::uint64_t i = c; i-- > 0 && below > 1;) {
            const ParsedLine& p = lines[i];
            if (is_section_heading(p) && p.level < below) {
                open.emplace_back(i, p.level);
                below = p.level;
            }
        }
        std::vector<std::uint64_t> raw(open.size(), n);
        std::size_t unset = open.size();
        for (std::uint64_t k = e; k < n && unset > 0; ++k) {
            if (!is_section_heading(lines[k])) continue;
            for (std::size_t s = 0; s < open.size(); ++s) {
                if (raw[s] == n && open[s].second >= lines[k].level) {
                    raw[s] = k;
                    --unset;
                }
            }
        }
        for (std::size_t s = 0; s < open.size(); ++s) {
            const std::uint64_t head = open[s].first;
            std::uint64_t end = raw[s];
            for (std::uint64_t steps = 0; end > head + 1 && is_white_line(text_of(end - 1)); --end)
                if (++steps > reach) return std::nullopt;
            heading_ends.emplace_back(head, end > head + 1 ? end : 0);
        }
    }
    {
        std::size_t least = SIZE_MAX;  // the smallest indent of the non-blank lines passed
        for (std::uint64_t i = c, steps = 0; i-- > 0 && least > 0;) {
            if (++steps > reach) return std::nullopt;
            const std::string line = text_of(i);
            if (is_white_line(line)) continue;
            const std::size_t indent = Builder::indent_of(line);
            if (lines[i].kind == LineKind::ListItem && lines[i].quote.depth == 0 && indent < least) {
                // The item's lines before the edit are known; scan on from the edit.
                std::uint64_t end = i + 1;
                for (std::uint64_t j = i + 1; j < c; ++j)
                    if (!is_white_line(text_of(j))) end = j + 1;
                for (std::uint64_t j = c, more = 0; j < n; ++j) {
                    if (++more > reach) return std::nullopt;
                    const std::string next = text_of(j);
                    if (is_white_line(next)) continue;
                    if (Builder::indent_of(next) <= indent) break;
                    end = j + 1;
                }
                item_ends.emplace_back(i, end > i + 1 ? end : 0);
            }
            least = std::min(least, indent);
        }
    }

    // A section that appears or goes changes the occurrence numbers in later keys: rebuild.
    for (const auto& [head, end] : heading_ends)
        if ((entry_at(folds, FoldKind::Heading, head) != nullptr) != (end != 0)) return std::nullopt;
    for (const auto& [head, end] : item_ends)
        if ((entry_at(folds, FoldKind::ListItem, head) != nullptr) != (end != 0)) return std::nullopt;

    std::vector<FoldEntry> out;
    out.reserve(folds.size());
    for (FoldEntry f : folds) {
        if (f.head >= d) {
            f.head = shift(f.head);
            f.start = shift(f.start);
            f.end = shift(f.end);
        } else if (f.head >= c) {
            return std::nullopt;  // edited lines head nothing
        } else {
            const std::vector<std::pair<std::uint64_t, std::uint64_t>>* ends = nullptr;
            if (f.kind == static_cast<std::uint8_t>(FoldKind::Heading)) ends = &heading_ends;
            if (f.kind == static_cast<std::uint8_t>(FoldKind::ListItem)) ends = &item_ends;
            const auto found = ends ? std::find_if(ends->begin(), ends->end(), [&](const auto& h) { return h.first == f.head; })
                                    : heading_ends.end();
            if (ends && found != ends->end()) {
                f.end = found->second;
            } else if (f.end > c) {
                // Only a details block closes on a line the edit cannot touch.
                if (f.kind != static_cast<std::uint8_t>(FoldKind::Details) || f.end <= d) return std::nullopt;
                f.end = shift(f.end);
            }
        }
        out.push_back(f);
    }
    return out;
}

}  // namespace tavrik
