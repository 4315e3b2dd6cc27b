#include "ui/shell/panels/links_panel.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/markdown/file_kinds.h"
#include "core/markdown/unicode_text.h"
#include "ui/shell/panels/panel_column.h"
#include "ui/kit/paint/icon_kind.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/note_link_card.h"

namespace tavrik {

namespace {

constexpr std::size_t kWholeLine = 160;
constexpr std::size_t kBeforeMention = 53;
constexpr std::string_view kEllipsis = "\u2026";

std::string section_heading(std::string_view title, std::size_t count) {
    return fmt::format("{}  \u00b7  {}", title, count);
}

void empty_hint(const KitContext& kit, std::string_view text) {
    hint_text(kit, text, kit.theme.text_faint, Icon{});
}

// The three pieces of a mention line: before, the mention, after.
CardLine card_line(const MentionLine& m, Color32 outer, Color32 mention, Color32 bar) {
    const std::string_view t = m.text;
    const std::size_t hs = std::min(m.highlight_start, t.size());
    const std::size_t he = std::clamp(m.highlight_end, hs, t.size());
    CardLine line;
    line.bar = bar;
    line.spans.push_back(TextSpan{t.substr(0, hs), outer, 420.0f});
    line.spans.push_back(TextSpan{t.substr(hs, he - hs), mention, 600.0f});
    line.spans.push_back(TextSpan{t.substr(he), outer, 420.0f});
    return line;
}

NoteCard note_card(const KitContext& kit, const LinkedNote& note, std::string_view kind) {
    NoteCard card{.kit = kit};
    card.id = id_with(make_id(kind), note.path);
    card.icon = Icon(IconKind::File);
    card.title = note.title;
    card.title_color = note.colour.value_or(kit.theme.text_muted);
    if (!note.detail.empty()) card.subtitle = note.detail;
    card.lines_clickable = true;
    return card;
}

void backlink_row(const KitContext& kit, const LinkedNote& note, std::vector<LinksPanelAction>& actions) {
    const Theme& t = kit.theme;
    NoteCard card = note_card(kit, note, "backlink");
    for (const MentionLine& m : note.lines) card.lines.push_back(card_line(m, t.text_muted, t.accent, t.accent));
    const NoteCardResponse r = note_link_row(std::move(card));
    if (r.line && *r.line < note.lines.size()) {
        actions.push_back(links_panel_action::Open{note.path, note.lines[*r.line].at});
    } else if (r.clicked) {
        actions.push_back(links_panel_action::Open{note.path, std::nullopt});
    }
}

void unlinked_row(const KitContext& kit, const LinkedNote& note, std::vector<LinksPanelAction>& actions) {
    const Theme& t = kit.theme;
    NoteCard card = note_card(kit, note, "unlinked");
    for (const MentionLine& m : note.lines) card.lines.push_back(card_line(m, t.text_muted, t.text, t.text_faint));
    card.action_icon = Icon(IconKind::Link);
    card.action_label = "Link it";
    const NoteCardResponse r = note_link_row(std::move(card));
    if (r.action && *r.action < note.lines.size()) {
        actions.push_back(link_it_for(note.path, note.lines[*r.action]));
    } else if (r.line && *r.line < note.lines.size()) {
        actions.push_back(links_panel_action::Open{note.path, note.lines[*r.line].at});
    } else if (r.clicked) {
        actions.push_back(links_panel_action::Open{note.path, std::nullopt});
    }
}

Icon outgoing_icon(const OutgoingLink& link) {
    if (link.embed) return Icon(is_image_path(link.target) ? IconKind::Image : IconKind::Attachment);
    return Icon(link.resolved ? IconKind::File : IconKind::NewNote);
}

void outgoing_link_row(const KitContext& kit, const OutgoingLink& link, std::vector<LinksPanelAction>& actions) {
    const Theme& t = kit.theme;
    ListRow row{.kit = kit};
    row.label = link.label;
    row.label_color = link.colour;
    row.leading = Leading::of_icon(outgoing_icon(link));
    if (!link.resolved) {
        row.detail = RowText{link.embed ? "Not found" : "Not created", t.text_faint};
        if (!link.embed) row.hover_detail = RowText{"Create", t.accent};
    }
    // A missing picture or file can't be made from here: the row does not react at all.
    row.disabled = !link.resolved && link.embed;
    ImGui::PushID(link.target.data(), link.target.data() + link.target.size());
    const bool clicked = menu_row(row).first.clicked;
    ImGui::PopID();
    if (!clicked || row.disabled) return;
    if (link.resolved) {
        actions.push_back(links_panel_action::Open{*link.resolved, std::nullopt});
    } else {
        actions.push_back(links_panel_action::Create{link.target});
    }
}

bool boundary(std::string_view text, std::size_t i) { return mdtext::is_char_boundary(text, i); }

}  // namespace

links_panel_action::LinkIt link_it_for(const std::string& path, const MentionLine& line) {
    const std::size_t length =
        line.highlight_end > line.highlight_start ? line.highlight_end - line.highlight_start : 0;
    return {path, line.at, line.at + length};
}

void backlinks_panel(const KitContext& kit, const LinksPanelData& data, std::vector<LinksPanelAction>& actions) {
    in_panel_column([&] {
        section_title(kit, section_heading("LINKED MENTIONS", data.backlinks.size()), 0.0f);
        if (data.backlinks.empty())
            empty_hint(kit, "No notes link here yet. Link to this note with [[its name]] and it shows up here.");
        for (const LinkedNote& note : data.backlinks) backlink_row(kit, note, actions);

        panel_space(12.0f);
        section_title(kit, section_heading("UNLINKED MENTIONS", data.unlinked.size()), 0.0f);
        if (data.unlinked.empty())
            empty_hint(kit, data.reading ? "Reading your notes\u2026"
                                         : "No other note names this one without linking to it.");
        for (const LinkedNote& note : data.unlinked) unlinked_row(kit, note, actions);

        panel_space(12.0f);
        section_title(kit, section_heading("OUTGOING LINKS", data.outgoing.size()), 0.0f);
        if (data.outgoing.empty()) empty_hint(kit, "This note doesn't link anywhere yet.");
        for (const OutgoingLink& link : data.outgoing) outgoing_link_row(kit, link, actions);
        panel_space(16.0f);
    });
}

MentionLine mention_context(std::string_view text, std::size_t start, std::size_t end) {
    // The text may have changed since the range was found: keep it inside and whole.
    const std::size_t n = text.size();
    start = std::min(start, n);
    end = std::clamp(end, start, n);
    while (start > 0 && !boundary(text, start)) --start;
    while (end < n && !boundary(text, end)) ++end;

    const std::size_t cr_lf = text.substr(0, start).find_last_of("\r\n");
    const std::size_t line_start = cr_lf == std::string_view::npos ? 0 : cr_lf + 1;
    const std::size_t next_break = text.find_first_of("\r\n", end);
    const std::size_t line_end = next_break == std::string_view::npos ? n : next_break;
    const std::string_view line = text.substr(line_start, line_end - line_start);

    std::size_t hs = start, he = end;
    const std::string_view before = mdtext::trim_white_end(text.substr(line_start, start - line_start));
    if (before.ends_with("[[")) {
        hs = line_start + before.size() - 2;
        if (hs > line_start && text[hs - 1] == '!') --hs;
        const std::size_t close = text.substr(end, line_end - end).find("]]");
        if (close != std::string_view::npos) he = end + close + 2;
    }

    const std::size_t first_solid = line_start + (line.size() - mdtext::trim_white_start(line).size());
    const std::size_t t0 = std::min(hs, first_solid);
    const std::size_t t1 = std::max(he, line_start + mdtext::trim_white_end(line).size());

    std::size_t w0 = t0, w1 = t1;
    if (t1 - t0 > kWholeLine) {
        w0 = std::max(hs > kBeforeMention ? hs - kBeforeMention : 0, t0);
        w1 = std::min(t1, std::max(w0 + kWholeLine, he));
        while (w0 > 0 && !boundary(text, w0)) --w0;
        while (w1 < n && !boundary(text, w1)) ++w1;
    }
    const std::string_view prefix = w0 > t0 ? kEllipsis : std::string_view();
    const std::string_view suffix = w1 < t1 ? kEllipsis : std::string_view();

    MentionLine out;
    out.text.reserve(prefix.size() + (w1 - w0) + suffix.size());
    out.text.append(prefix).append(text.substr(w0, w1 - w0)).append(suffix);
    out.highlight_start = hs - w0 + prefix.size();
    out.highlight_end = he - w0 + prefix.size();
    out.at = start;
    return out;
}

}  // namespace tavrik
