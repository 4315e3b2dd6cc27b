#include "core/markdown/parse.h"

#include <optional>

#include "core/commonmark/event.h"
#include "core/markdown/column_pass.h"
#include "core/markdown/events.h"
#include "core/markdown/parse_state.h"
#include "core/markdown/property_lines.h"
#include "core/markdown/rules.h"
#include "core/markdown/tags.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace {

bool is_front_marker(std::string_view line, bool closing) {
    std::string_view t = trim_white_end(line);
    return t == "---" || (closing && t == "...");
}

// Styles the front matter and returns where the body starts.
std::size_t front_matter_step(ParseState& state) {
    if (state.lines.size() < 2 || !is_front_marker(state.line_text(0), false)) return 0;
    std::size_t close = 0;
    for (std::size_t l = 1; l < state.lines.size(); ++l) {
        if (is_front_marker(state.line_text(l), true)) {
            close = l;
            break;
        }
    }
    if (close == 0) return 0;
    const std::size_t body = close + 1 < state.lines.size() ? state.lines[close + 1].start : state.text.size();
    if (state.tags_only) {
        // The lines take no inline rules; nothing else of them is read.
        for (std::size_t l = 0; l <= close; ++l) state.kind[l] = LineKind::FrontMatterLine;
        return body;
    }
    bool tag_list = false;
    for (std::size_t l = 0; l <= close; ++l) {
        std::string_view line = state.line_text(l);
        LineRole role = LineRole::of(RoleCode::PropertyLine);
        if (l != 0 && l != close) {
            if (auto split = split_property_line(line)) {
                tag_list = is_tag_key(split->key) && trim_white(split->rest).empty();
            } else {
                std::string_view t = trim_white_start(line);
                if (tag_list && t.size() >= 2 && t.substr(0, 2) == "- ") role = LineRole::of(RoleCode::PropertyItem);
            }
        }
        state.kind[l] = LineKind::FrontMatterLine;
        state.role[l] = role;
        apply_line_runs(state, l, front_matter_line_runs(line, role));
    }
    return body;
}

bool takes_inline_rules(const ParseState& state, std::size_t l) {
    switch (state.kind[l]) {
        case LineKind::Plain:
        case LineKind::Heading:
        case LineKind::Quote:
        case LineKind::ListItem:
        case LineKind::TableLine: break;
        default: return false;
    }
    const RoleCode r = state.role[l].code;
    return (r == RoleCode::NoRole || r == RoleCode::SetextText) && state.lines[l].end > state.lines[l].start;
}

void apply_inline_rules(ParseState& state, std::size_t l) {
    const LineRange r = state.lines[l];
    const std::size_t n = r.end - r.start;
    RuleLine line{state.text.substr(r.start, n), std::span<StyleMask>(state.mask.data() + r.start, n),
                  std::span<std::uint8_t>(state.protected_bytes.data() + r.start, n)};
    comment_rule(line);
    bare_link_rule(line);
    tag_rule(line);
    highlight_rule(line);
    apply_syntax_rules(*state.options, line, state.inline_marks[l]);
}

// The line's style runs: bytes no construct marked count as syntax, except blanks that do not
// follow syntax.
std::vector<StyleRun> line_runs(const ParseState& state, std::size_t l) {
    std::vector<StyleRun> runs;
    const LineRange r = state.lines[l];
    StyleMask prev = 0;
    bool all_blank = true;
    for (std::size_t i = r.start; i < r.end; ++i) {
        const char c = state.text[i];
        StyleMask v;
        if (state.marked[i]) {
            v = state.mask[i];
        } else if (c == ' ' || c == '\t') {
            v = (all_blank || !(prev & SYNTAX)) ? 0 : (state.mask[i] | SYNTAX);
        } else {
            v = state.mask[i] | SYNTAX;
        }
        if (c != ' ' && c != '\t') all_blank = false;
        const std::size_t at = i - r.start;
        if (!runs.empty() && runs.back().mask == v && runs.back().end == at) {
            ++runs.back().end;
        } else {
            runs.push_back({at, at + 1, v});
        }
        prev = v;
    }
    return runs;
}

// Front matter, the CommonMark events and the column passes; returns where the body starts.
// With an observer, the body's link reference definitions go to definitions.
std::size_t block_steps(ParseState& state, const EventObserver* observe,
                        std::vector<commonmark::ReferenceDefinition>* definitions) {
    const std::size_t body = front_matter_step(state);
    {
        commonmark::Parser parser(state.text.substr(body), markdown_parser_options(state.options->math_syntax));
        convert_events(state, parser, body, {}, observe);
        if (observe && definitions) *definitions = parser.reference_definitions();
    }
    if (state.text.substr(body).find(":::") != std::string_view::npos) {
        run_column_pass(state, body);
        run_alignment_pass(state, body);
    }
    return body;
}

}  // namespace

const ParseOptions& default_parse_options() {
    static const ParseOptions options;
    return options;
}

std::vector<ParsedLine> parse_markdown(std::string_view text, const ParseOptions& options) {
    ParseState state(text, options);
    block_steps(state, nullptr, nullptr);

    for (std::size_t l = 0; l < state.lines.size(); ++l) {
        if (takes_inline_rules(state, l)) apply_inline_rules(state, l);
    }

    std::vector<ParsedLine> out(state.lines.size());
    for (const DocLink& link : state.links) {
        const std::size_t first = state.line_of(link.start);
        const std::size_t last = state.line_of(std::max(link.end, link.start + 1) - 1);
        for (std::size_t l = first; l <= last; ++l) {
            const LineRange r = state.lines[l];
            const std::size_t a = std::max(r.start, link.start);
            const std::size_t b = std::max(a, std::min(r.end, link.end));
            out[l].links.push_back({link.target, a - r.start, b - r.start});
        }
    }

    for (std::size_t l = 0; l < state.lines.size(); ++l) {
        ParsedLine& pl = out[l];
        pl.runs = line_runs(state, l);
        pl.inline_marks = std::move(state.inline_marks[l]);
        pl.math_spans = std::move(state.math_spans[l]);
        pl.kind = state.kind[l];
        pl.level = state.kind[l] == LineKind::Heading ? state.level[l] : 0;
        pl.role = state.role[l];
        pl.quote = state.quote[l];
        pl.align = state.align[l];
        pl.lazy_columns = state.lazy_columns[l];
        pl.list_depth = state.list_depth[l];
        pl.item_column = state.item_column[l];
        pl.item_above = state.item_above[l];
    }
    return out;
}

BodyTagRuns body_tag_runs(std::string_view text, const ParseOptions& options, const EventObserver* observe) {
    // A scan calls this for every note on a few threads: each thread keeps its buffers for
    // notes of ordinary size (about seven bytes per text byte), a large note gets its own.
    constexpr std::size_t kReusedParseBytes = 256 * 1024;
    thread_local ParseState reused({}, options);
    std::optional<ParseState> own;
    ParseState& state = text.size() <= kReusedParseBytes ? reused : own.emplace(text, options);
    if (&state == &reused) state.reset(text, options);
    // Only the tags are read here, not the links or the front matter's styles the editor draws.
    state.tags_only = true;
    BodyTagRuns out;
    out.body = block_steps(state, observe, &out.definitions);
    for (std::size_t l = 0; l < state.lines.size(); ++l) {
        // The rules of a line with no "#" before a tag's first character style no tag.
        if (!takes_inline_rules(state, l)) continue;
        if (!may_hold_tag(state.line_text(l))) continue;
        apply_inline_rules(state, l);
        // line_runs' runs of TAG bytes: no blank carries TAG, so a byte's run mask depends on
        // the byte alone, and a run breaks wherever that mask changes.
        const auto run_mask = [&](std::size_t i) {
            return state.marked[i] ? state.mask[i] : static_cast<StyleMask>(state.mask[i] | SYNTAX);
        };
        const LineRange r = state.lines[l];
        const StyleMask* mask = state.mask.data();
        std::size_t i = r.start;
        while (i < r.end) {
            // Most bytes carry no tag: they are passed over eight at a time.
            if (i + 8 <= r.end &&
                !((mask[i] | mask[i + 1] | mask[i + 2] | mask[i + 3] | mask[i + 4] | mask[i + 5] | mask[i + 6] |
                   mask[i + 7]) & TAG)) {
                i += 8;
                continue;
            }
            if (!(mask[i] & TAG)) {
                ++i;
                continue;
            }
            const std::size_t first = i;
            const StyleMask v = run_mask(i);
            ++i;
            while (i < r.end && (mask[i] & TAG) && run_mask(i) == v) ++i;
            out.runs.emplace_back(first, i);
        }
    }
    return out;
}

}  // namespace tavrik
