#include "core/markdown/column_pass.h"

#include <algorithm>

#include "core/commonmark/event.h"
#include "core/markdown/columns.h"
#include "core/markdown/events.h"
#include "core/markdown/rules.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace cm = commonmark;

namespace {

std::size_t first_body_line(const ParseState& state, std::size_t body_start) {
    std::size_t l = 0;
    while (l < state.lines.size() && state.lines[l].start < body_start) ++l;
    return l;
}

std::vector<std::uint8_t> eligible_lines(const ParseState& state, bool clear_html) {
    std::vector<std::uint8_t> eligible(state.lines.size(), 1);
    for (std::size_t l = 0; l < state.lines.size(); ++l) {
        if (state.kind[l] == LineKind::Fence || state.kind[l] == LineKind::Code) eligible[l] = 0;
    }
    if (clear_html) {
        for (const LineRange& b : state.html_blocks) {
            for (std::size_t l = b.start; l < b.end && l < eligible.size(); ++l) eligible[l] = 0;
        }
    }
    return eligible;
}

}  // namespace

void run_column_pass(ParseState& state, std::size_t body_start) {
    const std::size_t first = first_body_line(state, body_start);
    const auto eligible = eligible_lines(state, true);
    const auto blocks = find_column_blocks(first, state.lines.size(), state, eligible);
    if (blocks.empty()) return;

    const std::size_t size = state.text.size();
    std::fill(state.mask.begin() + static_cast<long>(body_start), state.mask.end(), 0);
    std::fill(state.marked.begin() + static_cast<long>(body_start), state.marked.end(), 0);
    std::fill(state.protected_bytes.begin() + static_cast<long>(body_start), state.protected_bytes.end(), 0);
    for (std::size_t l = first; l < state.lines.size(); ++l) {
        state.kind[l] = LineKind::Plain;
        state.level[l] = 0;
        state.role[l] = LineRole::NoRole();
        state.quote[l] = QuoteInfo{};
        // Everything below is converted again; without this the marks and math spans of the
        // lines outside the blocks would be recorded twice.
        state.inline_marks[l].clear();
        state.math_spans[l].clear();
    }
    state.links.clear();
    state.html_blocks.clear();

    std::string rebuilt(state.text.substr(body_start));
    std::vector<LineRange> skip;
    for (const ColumnBlock& b : blocks) {
        auto fill_line = [&](std::size_t line, char c) {
            const LineRange r = state.lines[line];
            std::fill(rebuilt.begin() + static_cast<long>(r.start - body_start),
                      rebuilt.begin() + static_cast<long>(r.end - body_start), c);
        };
        for (std::size_t l = b.open_line; l <= b.close_line; ++l) fill_line(l, ' ');
        fill_line(b.open_line, '*');
        fill_line(b.close_line, '*');
        for (const ColumnEntry& c : b.columns) {
            fill_line(c.first_line - 1, '*');
            fill_line(c.close_line, '*');
        }
        skip.push_back({state.lines[b.open_line].start, state.lines[b.close_line].end});
    }

    const cm::Options options = markdown_parser_options(state.options->math_syntax);
    ReferenceMap refs;
    {
        cm::Parser parser(rebuilt, options);
        for (const cm::ReferenceDefinition& d : parser.reference_definitions()) {
            refs.emplace(normalize_label(d.label.view()), std::make_pair(d.dest.str(), d.title.str()));
        }
        convert_events(state, parser, body_start, skip);
    }

    const cm::BrokenLinkCallback lookup = [&refs](const cm::BrokenLink& link) -> std::optional<cm::LinkResolution> {
        auto found = lookup_column_reference(refs, link.reference);
        if (!found) return std::nullopt;
        return cm::LinkResolution{std::move(found->first), std::move(found->second)};
    };
    for (const ColumnBlock& b : blocks) {
        for (const ColumnEntry& c : b.columns) {
            if (c.first_line >= c.close_line) continue;
            const std::size_t start = state.lines[c.first_line].start;
            const std::size_t end = state.lines[c.close_line - 1].end;
            cm::Parser parser(state.text.substr(start, end - start), options, lookup);
            convert_events(state, parser, start, {});
        }
        mark_colon_fence_line(state, b.open_line, LineRole::of(RoleCode::ColumnsOpen));
        for (const ColumnEntry& c : b.columns) {
            mark_colon_fence_line(state, c.first_line - 1, LineRole::ColumnOpen(c.width));
            mark_colon_fence_line(state, c.close_line, LineRole::of(RoleCode::ColumnClose));
        }
        mark_colon_fence_line(state, b.close_line, LineRole::of(RoleCode::ColumnsClose));
    }
    (void)size;
}

void run_alignment_pass(ParseState& state, std::size_t body_start) {
    const std::size_t first = first_body_line(state, body_start);
    const auto eligible = eligible_lines(state, false);
    std::vector<std::pair<std::size_t, std::uint8_t>> stack;
    for (std::size_t l = first; l < state.lines.size(); ++l) {
        if (!eligible[l]) continue;
        const RoleCode code = state.role[l].code;
        if (state.role[l].is_column_open() || code == RoleCode::ColumnsOpen ||
            code == RoleCode::ColumnClose || code == RoleCode::ColumnsClose)
            continue;
        auto fence = read_colon_fence(state.line_text(l));
        if (!fence) continue;
        if (fence->kind == ColonFence::Kind::Align) {
            stack.emplace_back(l, fence->alignment);
            state.role[l] = LineRole::of(RoleCode::AlignOpen, fence->alignment);
        } else if (fence->kind == ColonFence::Kind::Close && !stack.empty()) {
            auto [j, a] = stack.back();
            stack.pop_back();
            state.role[l] = LineRole::of(RoleCode::AlignClose, a);
            for (std::size_t k = j; k <= l; ++k) {
                if (state.align[k] == 0) state.align[k] = a;
            }
        }
    }
    for (auto [j, a] : stack) state.role[j] = LineRole::NoRole();
}

}  // namespace tavrik
