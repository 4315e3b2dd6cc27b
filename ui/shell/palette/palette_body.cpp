#include "ui/shell/palette/palette_body.h"

#include <algorithm>
#include <array>
#include <string>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/shell/palette/palette_overlay.h"
#include "ui/shell/palette/palette_results.h"
#include "ui/kit/text/galley_cache.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/overlays.h"

namespace tavrik {
namespace {

constexpr std::array<PaletteMode, 4> modes = {PaletteMode::Notes, PaletteMode::Text,
                                              PaletteMode::Tags, PaletteMode::Commands};

std::string_view mode_hint(PaletteMode mode) {
    switch (mode) {
        case PaletteMode::Text:
            return "/";
        case PaletteMode::Tags:
            return "#";
        case PaletteMode::Commands:
            return ">";
        case PaletteMode::Notes:
            break;
    }
    return {};
}

}  // namespace

std::vector<ModeTab> mode_tab_layout(const KitContext& kit, PaletteMode current) {
    std::vector<ModeTab> out;
    for (const PaletteMode m : modes) {
        GalleyPtr label = face_text(kit, palette_mode_label(m), 12.5f, m == current ? 600.0f : 500.0f,
                                    Color32::placeholder(), 400.0f);
        const float hint_w =
            m == PaletteMode::Notes
                ? 0.0f
                : width_of(face_text(kit, mode_hint(m), 11.5f, 560.0f, kit.theme.text_muted, 100.0f));
        const float width = palette_mode_button_width(m, width_of(label), hint_w);
        out.push_back({std::move(label), m, width});
    }
    return out;
}

namespace {

// Returns the mode the user clicked, if another one.
std::optional<PaletteMode> mode_bar(const KitContext& kit, PaletteMode current, Color32 colour) {
    GuiContext& g = gui();
    const Theme& t = kit.theme;
    const ImRect row = allocate_rect(available_width(), 40.0f);
    ImDrawList* dl = region_painter();
    std::array<float, 4> widths{};
    std::array<GalleyPtr, 4> labels{};
    const std::vector<ModeTab> tabs = mode_tab_layout(kit, current);
    for (std::size_t i = 0; i < modes.size(); ++i) {
        labels[i] = tabs[i].label;
        widths[i] = tabs[i].width;
    }
    float total = 6.0f;
    for (float w : widths) total += w;
    total += 2.0f * static_cast<float>(modes.size() - 1);
    const ImRect box(row.Min.x + 4.0f, row.GetCenter().y - 15.0f, row.Min.x + 4.0f + total,
                     row.GetCenter().y + 15.0f);
    fill(dl, box, 9.0f, t.bg);
    outline(dl, box, 9.0f, 1.0f, t.border);

    std::array<ImRect, 4> rects{};
    float x = box.Min.x + 3.0f;
    for (std::size_t i = 0; i < modes.size(); ++i) {
        rects[i] = ImRect(x, box.Min.y + 3.0f, x + widths[i], box.Max.y - 3.0f);
        x += widths[i] + 2.0f;
    }
    const auto current_index = static_cast<std::size_t>(current);
    const float left =
        g.animate_value(make_id("palette-mode-left"), rects[current_index].Min.x, 0.12f);
    const float right =
        g.animate_value(make_id("palette-mode-right"), rects[current_index].Max.x, 0.12f);
    const ImRect mark(left, rects[current_index].Min.y, right, rects[current_index].Max.y);
    fill(dl, mark, 6.0f, colour.scaled(0.16f));
    outline(dl, mark, 6.0f, 1.0f, colour.scaled(0.35f));

    std::optional<PaletteMode> picked;
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const PaletteMode m = modes[i];
        const Response r = interact(
            rects[i], id_with(make_id("palette-mode"), palette_mode_label(m)), Sense::clicks());
        report_widget(r, {.role = AccessRole::Button,
                          .label = std::string(palette_mode_label(m)),
                          .selected = m == current});
        point_when_hovered(r);
        const bool is_current = m == current;
        if (r.hovered && !is_current) fill(dl, rects[i], 6.0f, t.hover);
        const Color32 ink = is_current ? colour : r.hovered ? t.text : t.text_muted;
        kit_icon(t, dl, palette_mode_icon(m),
                 centred({rects[i].Min.x + 15.0f, rects[i].GetCenter().y}, 14.0f, 14.0f), ink);
        draw_text(dl, labels[i],
                  {rects[i].Min.x + 27.0f, rects[i].GetCenter().y - height_of(labels[i]) / 2.0f},
                  ink);
        if (m != PaletteMode::Notes) {
            const float hint_right =
                rects[i].Min.x + 27.0f + width_of(labels[i]) + 7.0f +
                width_of(face_text(kit, mode_hint(m), 11.5f, 560.0f, t.text_muted, 100.0f)) + 12.0f;
            hint_bubble(kit, mode_hint(m), hint_right, rects[i].GetCenter().y);
        }
        if (r.clicked && !is_current) picked = m;
    }
    return picked;
}

struct PaletteRowLook {
    Icon icon;
    Color32 icon_colour;
    std::string title;
    std::string subtitle;
    bool in_use = false;
};

// Paints the title and subtitle between x and the text's right end.
void palette_row_text(const KitContext& kit, ImDrawList* dl, const PaletteRowLook& look, float x,
                      float right, float cy, bool selected) {
    const Theme& t = kit.theme;
    const float room = std::max(right - x, 8.0f);
    const Color32 ink = selected || look.in_use ? t.heading : t.text;
    TextFormat title_format{.size = 14.0f, .weight = look.in_use ? 600.0f : 520.0f, .color = ink};
    GalleyPtr title = layout_job(LayoutJob::single_row(look.title, title_format, room));
    draw_text(dl, title, {x, cy - height_of(title) / 2.0f}, ink);
    const float after = x + width_of(title) + 10.0f;
    if (!look.subtitle.empty() && right - after > 48.0f) {
        TextFormat sub_format{.size = 12.0f, .weight = 450.0f, .color = t.text_faint};
        GalleyPtr sub = layout_job(LayoutJob::single_row(look.subtitle, sub_format, right - after));
        draw_text(dl, sub, {after, cy - height_of(sub) / 2.0f}, t.text_faint);
    }
}

void preview_swatch(const Theme& t, ImDrawList* dl, const ColourPreview& p, ImVec2 centre) {
    const ImRect box = centred(centre, 28.0f, 22.0f);
    fill(dl, box, 6.0f, p.fill);
    fill_rect(dl, ImRect(box.Min, ImVec2(box.Min.x + 8.0f, box.Max.y)), {5.0f, 0.0f, 5.0f, 0.0f},
              p.strip);
    fill(dl, ImRect(box.Min.x + 11.0f, box.Min.y + 6.0f, box.Min.x + 23.0f, box.Min.y + 8.0f), 0.0f,
         p.lines);
    fill(dl, ImRect(box.Min.x + 11.0f, box.Min.y + 11.0f, box.Min.x + 19.0f, box.Min.y + 13.0f),
         0.0f, p.lines.scaled(0.5f));
    circle(dl, ImVec2(box.Max.x - 5.0f, box.Max.y - 5.0f), 2.5f, p.dot);
    outline(dl, box, 6.0f, 1.0f, t.border);
}

// The matching line of a text hit, matches emphasised, cut with "…" at the right end.
void hit_line(const KitContext& kit, ImDrawList* dl, const palette_row::HitLine& line, float x,
              float right, float cy) {
    const Theme& t = kit.theme;
    LayoutJob job;
    TextFormat plain{.size = 12.5f, .weight = 420.0f, .color = t.text_muted};
    TextFormat match{.size = 12.5f, .weight = 640.0f, .color = t.syntax_function};
    std::size_t at = 0;
    for (const auto& [start, end] : line.ranges) {
        const std::size_t a = std::clamp(start, at, line.text.size());
        const std::size_t b = std::clamp(end, a, line.text.size());
        if (a > at) job.append(std::string_view(line.text).substr(at, a - at), 0.0f, plain);
        if (b > a) job.append(std::string_view(line.text).substr(a, b - a), 0.0f, match);
        at = b;
    }
    if (at < line.text.size()) job.append(std::string_view(line.text).substr(at), 0.0f, plain);
    job.wrap = {.max_width = std::max(right - x, 8.0f), .max_rows = 1, .break_anywhere = true};
    GalleyPtr g = layout_job(std::move(job));
    draw_text(dl, g, {x, cy - height_of(g) / 2.0f}, t.text_muted);
}

// Draws one row; true when it was clicked.
bool draw_row(const KitContext& kit, const PaletteItem& item, const ImRect& rect, Id id,
              bool selected, const PalettePicker* picker, bool& pointer_selects) {
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    const Response r = interact(rect, id, Sense::clicks());
    point_when_hovered(r);
    const ImVec2 motion = ImGui::GetIO().MouseDelta;
    pointer_selects = r.hovered && (motion.x != 0.0f || motion.y != 0.0f);
    const float cy = rect.Min.y + 14.0f;
    const float x = rect.Min.x;
    float text_right = rect.Max.x - 10.0f;
    PaletteRowLook look;
    std::optional<palette_row::HitLine> line;
    std::optional<ColourPreview> swatch;

    if (const auto* n = std::get_if<palette_row::Note>(&item)) {
        look = {builtin_icon_or_none("file"), n->colour.value_or(selected ? t.accent : t.text_faint), n->title,
                n->subtitle};
        float right = rect.Max.x - 10.0f;
        for (auto tag = n->tags.rbegin(); tag != n->tags.rend(); ++tag) {
            const std::string label = "#" + *tag;
            const float w = width_of(face_text(kit, label, 11.5f, 560.0f, t.tag, 300.0f)) + 16.0f;
            chip_button(kit, right - w, cy, label, Icon{}, Tone::Tag);
            right -= w + 6.0f;
        }
        text_right = n->tags.empty() ? rect.Max.x - 18.0f : right + 6.0f - 14.0f;
    } else if (const auto* c = std::get_if<palette_row::Create>(&item)) {
        look = {builtin_icon_or_none("plus"), t.accent, "Create \u201c" + c->name + "\u201d", "new note"};
    } else if (const auto* c = std::get_if<palette_row::Command>(&item)) {
        look = {command_section_icon(c->section), selected ? t.syntax_keyword : t.text_faint,
                c->label, c->section};
        if (c->chord) text_right = hint_bubble(kit, *c->chord, rect.Max.x - 10.0f, cy) - 8.0f;
    } else if (const auto* h = std::get_if<palette_row::TextHit>(&item)) {
        look = {builtin_icon_or_none("file"), h->colour.value_or(selected ? t.syntax_function : t.text_faint),
                h->title, h->subtitle};
        const std::string count =
            h->matches == 1 ? "1 match" : std::to_string(h->matches) + " matches";
        GalleyPtr g = face_text(kit, count, 11.5f, 500.0f, t.text_faint, 200.0f);
        const float left = rect.Max.x - 10.0f - width_of(g);
        draw_text(dl, g, {left, cy - height_of(g) / 2.0f}, t.text_faint);
        text_right = left - 10.0f;
        line = h->line;
    } else if (const auto* p = std::get_if<palette_row::Picker>(&item)) {
        look = {picker ? picker->icon : Icon{}, selected || p->in_use ? t.accent : t.text_faint,
                p->title, p->subtitle, p->in_use};
        swatch = p->preview;
        if (p->in_use) {
            if (!selected) fill(dl, rect, 0.0f, t.hover.scaled(0.55f));
            GalleyPtr g = face_text(kit, "In use", 11.5f, 520.0f, t.accent, 200.0f);
            const float left = rect.Max.x - 10.0f - width_of(g);
            draw_text(dl, g, {left, cy - height_of(g) / 2.0f}, t.accent);
            text_right = left - 10.0f;
        }
    }
    if (swatch)
        preview_swatch(t, dl, *swatch, {x + 20.0f, cy});
    else
        kit_icon(t, dl, look.icon, centred({x + 16.0f, cy}, 16.0f, 16.0f), look.icon_colour);
    // A swatch reaches 34 points in: the name keeps 8 points clear of it.
    palette_row_text(kit, dl, look, x + (swatch ? 42.0f : 32.0f), text_right, cy, selected);
    if (line) hit_line(kit, dl, *line, x + 32.0f, rect.Max.x - 10.0f, rect.Min.y + 33.0f);

    std::string label = look.title;
    if (const auto* c = std::get_if<palette_row::Create>(&item)) label = "Create " + c->name;
    if (!look.subtitle.empty()) label += ", " + look.subtitle;
    report_widget(r,
                  {.role = AccessRole::ListItem, .label = std::move(label), .selected = selected});
    return r.clicked;
}

}  // namespace

Color32 palette_mode_colour(const Theme& t, PaletteMode mode) {
    switch (mode) {
        case PaletteMode::Notes:
            return t.accent;
        case PaletteMode::Text:
            return t.syntax_function;
        case PaletteMode::Tags:
            return t.tag;
        case PaletteMode::Commands:
            return t.syntax_keyword;
    }
    return t.accent;
}

Icon palette_mode_icon(PaletteMode mode) {
    switch (mode) {
        case PaletteMode::Notes:
            return builtin_icon_or_none("file");
        case PaletteMode::Text:
            return builtin_icon_or_none("text");
        case PaletteMode::Tags:
            return builtin_icon_or_none("tag");
        case PaletteMode::Commands:
            return builtin_icon_or_none("keyboard");
    }
    return builtin_icon_or_none("file");
}

std::string_view palette_mode_label(PaletteMode mode) {
    switch (mode) {
        case PaletteMode::Notes:
            return "Notes";
        case PaletteMode::Text:
            return "Text";
        case PaletteMode::Tags:
            return "Tags";
        case PaletteMode::Commands:
            return "Commands";
    }
    return "Notes";
}

float palette_mode_button_width(PaletteMode mode, float label_width, float hint_width) {
    if (mode == PaletteMode::Notes) return 27.0f + label_width + 11.0f;
    return 27.0f + label_width + 7.0f + (hint_width + 12.0f) + 9.0f;
}

Icon command_section_icon(std::string_view section) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> icons = {{
        {"Note", "file"},
        {"Tabs", "list"},
        {"View", "eye"},
        {"Edit", "text"},
        {"Vault", "vault"},
        {"Theme", "appearance"},
        {"Format", "text"},
        {"Insert", "plus"},
        {"Selection", "caret"},
        {"Daily notes", "calendar"},
    }};
    for (const auto& [word, icon] : icons)
        if (word == section) return builtin_icon_or_none(icon);
    return builtin_icon_or_none("settings");
}

std::pair<std::string_view, std::string_view> palette_empty_texts(PaletteMode mode, bool picker,
                                                                  std::string_view rest,
                                                                  bool search_reading,
                                                                  std::string_view search_failure) {
    if (picker) return {"Nothing matches", "Try fewer letters, or another word for it."};
    switch (mode) {
        case PaletteMode::Notes:
            return {"No notes yet", "Type a name and press Enter to create one."};
        case PaletteMode::Text:
            if (!search_failure.empty()) return {"Couldn't read your notes", search_failure};
            if (search_reading) return {"Reading your notes", "Text search is ready in a moment."};
            if (rest.empty())
                return {"Search inside every note",
                        "Words and \"phrases\", and to narrow: path:folder, tag:name, -word, "
                        "/pattern/."};
            return {"Nothing matches", "No note has that in its text."};
        case PaletteMode::Tags:
            return {"No notes with that tag",
                    "Try another tag, or leave it off to see every note."};
        case PaletteMode::Commands:
            return {"No command matches", "Try fewer letters, or another word for it."};
    }
    return {"", ""};
}

std::optional<PaletteChoice> palette_body(const KitContext& kit, float width, PaletteState& state,
                                          Color32 colour, PaletteMode mode,
                                          std::span<const PaletteItem> rows,
                                          const PaletteBodySources& sources, float query_height) {
    GuiContext& g = gui();
    const PalettePicker* picker = state.picker ? &*state.picker : nullptr;
    ImGui::PushItemWidth(width);
    if (picker)
        palette_query(kit, state, picker->icon, colour, picker->placeholder, query_height);
    else
        palette_query(kit, state, palette_mode_icon(mode), colour, "Search notes and commands",
                      query_height);
    if (!picker)
        if (auto other = mode_bar(kit, mode, colour)) {
            state.query = palette_query_for_mode(state.query, *other);
            state.selected = 0;
            state.caret_placed = false;
        }
    divider_line(kit);
    ImGui::PopItemWidth();

    const std::string_view rest = palette_rest(state.query, mode);
    if (rows.empty()) {
        const auto [title, sentence] =
            palette_empty_texts(mode, picker != nullptr, rest, sources.search_reading, sources.search_failure);
        const ImRect area = allocate_rect(width, 150.0f);
        empty_state_in({.tint = colour,
                        .icon = picker ? picker->icon : palette_mode_icon(mode),
                        .kit = kit,
                        .title = title,
                        .description = sentence},
                       area);
        return std::nullopt;
    }

    std::optional<std::string_view> heading;
    if (picker && state.query.empty())
        heading = picker->heading;
    else if (!picker && mode == PaletteMode::Notes && rest.empty() && sources.recent_notes > 0)
        heading = "RECENT";
    else if (!picker && mode == PaletteMode::Commands && rest.empty())
        heading = "COMMANDS";
    if (heading) {
        allocate_rect(width, 4.0f);
        section_title(kit, *heading, 14.0f);
    }

    const std::size_t first = std::min(state.first_visible, rows.size());
    const std::size_t last = std::min(rows.size(), first + palette_window_rows);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    ImDrawList* dl = region_painter();
    if (state.selected < rows.size()) {
        float offset = 0.0f;
        for (std::size_t i = first; i < state.selected && i < last; ++i)
            offset += palette_row_height(rows[i]);
        const float y = g.animate_value(make_id("palette-selection"), top.y + offset, 0.09f);
        const ImRect mark(top.x, y, top.x + width, y + palette_row_height(rows[state.selected]));
        fill(dl, mark, 0.0f, colour.scaled(0.14f));
        fill(dl, ImRect(mark.Min, ImVec2(mark.Min.x + 2.0f, mark.Max.y)), 0.0f, colour);
    }
    std::optional<PaletteChoice> chosen;
    const std::string picker_id = picker ? picker->id : std::string();
    for (std::size_t i = first; i < last; ++i) {
        const ImRect rect = allocate_rect(width, palette_row_height(rows[i]));
        bool pointer_selects = false;
        const bool clicked = draw_row(
            kit, rows[i], rect, id_with(make_id("palette-row"), static_cast<std::uint64_t>(i)),
            i == state.selected, picker, pointer_selects);
        if (pointer_selects) {
            state.selected = i;
            state.keyboard_moved = false;
        }
        if (clicked) chosen = build_palette_choice(picker_id, rows[i]);
    }
    return chosen;
}

}  // namespace tavrik
