#include "editor/peeks/link_peek.h"

#include <algorithm>

#include "core/document/edit_text.h"
#include "core/markdown/parse.h"
#include "core/markdown/line_scanners.h"
#include "core/markdown/parsed_line.h"
#include "core/text/rope.h"
#include "editor/layout/embed_layout.h"
#include "editor/model/note_editor.h"
#include "editor/popups/peek_card.h"
#include "shared/text_case.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

namespace {

// The byte where a line's text ends, before its break.
std::size_t strip_line_break_bytes(const Rope& r, LineIdx line) {
    std::size_t end = line.value + 1 < r.len_lines() ? r.line_to_byte(LineIdx(line.value + 1)).value : r.len_bytes().value;
    const std::size_t start = r.line_to_byte(line).value;
    for (int k = 0; k < 2 && end > start; ++k) {
        const char32_t c = r.char_at(r.byte_to_char(ByteIdx(end)) - 1);
        if (c != '\n' && c != '\r') break;
        --end;
    }
    return end;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool blank(std::string_view s) { return trim(s).empty(); }

bool ends_footnote(std::string_view line) {
    if (line.starts_with("[^")) return true;
    const char c = line.empty() ? '\0' : line.front();
    if (c == '#' || c == '>' || c == '`' || c == '|' || c == '~') return true;
    return parse_list_prefix(line).has_value();
}

}  // namespace

std::optional<FootnoteRef> footnote_ref_at_char(const NoteEditor& e, CharIdx at) {
    const Rope& r = e.doc.rope();
    if (at > r.len_chars()) return std::nullopt;
    const LineIdx line = r.char_to_line(at);
    if (!e.parsed_lines || line.value >= e.parsed_lines->size()) return std::nullopt;
    // Only the run under `at` is read from the text, however long the line.
    const std::size_t line_byte = r.line_to_byte(line).value;
    const std::size_t end_byte = strip_line_break_bytes(r, line);
    const std::size_t byte = r.char_to_byte(at).value - line_byte;
    const std::vector<StyleRun>& runs = (*e.parsed_lines)[line.value].runs;
    auto run = std::partition_point(runs.begin(), runs.end(), [&](const StyleRun& x) { return x.end <= byte; });
    for (; run != runs.end() && run->start <= byte; ++run) {
        if (!(run->mask & FOOTNOTE) || !(run->start <= byte && byte < run->end)) continue;
        const std::size_t end = std::min(run->end, end_byte - line_byte);
        const std::size_t start = std::min(run->start, end);
        const std::string text = r.slice(r.byte_to_char(ByteIdx(line_byte + start)), r.byte_to_char(ByteIdx(line_byte + end)));
        return FootnoteRef{text, (run->mask & LINK) != 0};
    }
    return std::nullopt;
}

bool same_footnote_label(std::string_view a, std::string_view b) {
    return a == b || lower_text(a) == lower_text(b);
}

std::optional<std::string> footnote_text(const Rope& rope, const std::vector<FootnoteDef>& defs,
                                         std::string_view label) {
    const FootnoteDef* def = nullptr;
    for (const FootnoteDef& d : defs)
        if (same_footnote_label(d.label, label)) {
            def = &d;
            break;
        }
    const std::size_t count = rope.len_lines();
    if (!def || def->line.value >= count) return std::nullopt;
    const std::string first = line_text(rope, def->line);
    const std::size_t colon = first.find("]:");
    std::string text(colon == std::string::npos ? std::string_view{} : trim(std::string_view(first).substr(colon + 2)));
    bool gap = false;
    for (std::size_t i = def->line.value + 1; i < count; ++i) {
        const std::string line = line_text(rope, LineIdx{i});
        if (blank(line)) {
            if (!text.empty()) gap = true;
            continue;
        }
        const bool indented = line.starts_with("    ") || line.starts_with("\t");
        if (!indented && (gap || ends_footnote(line))) break;
        if (!text.empty()) text += gap ? "\n\n" : "\n";
        text += trim(line);
        gap = false;
    }
    if (trim(text).empty()) return std::nullopt;
    return text;
}

std::string missing_footnote_text(std::string_view label) {
    return "There's no [^" + std::string(label) + "]: under the note to say what this is";
}

std::optional<double> track_peek(LinkPeek& p, const PeekHover& h, double now) {
    if (h.found_kind) {
        if (p.kind == h.found_kind && p.target == h.found_target) {
            p.leaving = false;
            return std::nullopt;
        }
        p.kind = h.found_kind;
        p.target = h.found_target;
        p.leaving = false;
        p.content.reset();
        p.started_at = now;
        p.card_shown = false;
        p.anchor = h.pointer.value_or(ImVec2(0, 0));
        return std::nullopt;
    }
    bool inside_card = false;
    if (h.hovering && p.card_shown && h.pointer && !h.outside_editor) {
        ImRect grown = p.card_rect;
        grown.Expand(peek_card_grace);
        inside_card = grown.Contains(*h.pointer);
    }
    if (inside_card) {
        p.leaving = false;
        return std::nullopt;
    }
    if (!p.kind) return std::nullopt;
    if (!p.leaving) {
        p.leaving = true;
        p.left_at = now;
    }
    const double gone = now - p.left_at;
    if (gone >= peek_close_after) {
        p = LinkPeek{};
        return std::nullopt;
    }
    return peek_close_after - gone;
}

PeekWait peek_wait(const LinkPeek& p, bool ctrl, double now, double last_edit) {
    if (!p.kind) return {};
    double delay = 0.0;
    if (!ctrl) {
        if (now - last_edit < peek_quiet_after_typing) return {};
        delay = peek_delay;
    }
    const double waited = now - p.started_at;
    if (waited < delay) return {false, delay - waited};
    return {true, std::nullopt};
}

void paint_peek(ImDrawList* painter, const PeekCardLayout& peek, ImVec2 top_left) {
    if (peek.paint) peek.paint(painter, top_left);
}

std::shared_ptr<const EmbedContent> footnote_content(const ParseOptions& options, std::string_view text) {
    return note_layout::embedded_content_from_text(text, options);
}

PeekFrameResult show_link_peek(LinkPeek& p, const Rope& rope, const std::vector<FootnoteDef>& defs,
                               const PeekFrameInput& in,
                               const std::function<std::optional<CharIdx>(std::string_view)>& definition_at) {
    PeekFrameResult out;
    const PeekWait wait = peek_wait(p, in.ctrl, in.now, in.last_edit);
    out.repaint_after = wait.repaint_after;
    if (!wait.show || !in.cards || !in.theme) return out;
    std::optional<PeekCardLayout> layout;
    if (p.kind == PeekKind::Footnote) {
        if (!p.content)
            if (auto text = footnote_text(rope, defs, p.target))
                p.content = footnote_content(in.parse_options ? *in.parse_options : default_parse_options(), *text);
        layout = in.cards->footnote_card(p.target, p.content);
    } else {
        layout = in.cards->link_card(p.target);
    }
    if (!layout) return out;
    const PeekCardFrame card = peek_card(static_cast<Id>(in.editor_id), layout->size, p.anchor, *in.theme,
                                         [&](ImDrawList* dl, ImVec2 at) { paint_peek(dl, *layout, at); });
    p.card_shown = true;
    p.card_rect = card.rect;
    if (card.clicked) {
        const LinkPeek taken = std::exchange(p, LinkPeek{});
        if (taken.kind == PeekKind::Link) out.follow = taken.target;
        else if (definition_at) out.caret_to = definition_at(taken.target);
    }
    return out;
}

}  // namespace tavrik
