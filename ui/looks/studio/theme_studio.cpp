#include "ui/looks/studio/theme_studio.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/markdown/unicode_text.h"
#include "shared/ascii_upper.h"
#include "ui/looks/icons/icon_pack_folders.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/paint/icon_pictures.h"
#include "ui/kit/theme/theme_file.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/color_picker.h"
#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/text_pieces/one_line_text.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/lanes_frame.h"
#include "ui/kit/widgets/text_fields.h"

namespace tavrik {
namespace {

constexpr std::array<std::string_view, 14> kSurfaces = {"bg",     "chrome", "sidebar", "tab_bar",     "status_bar",
                                                         "raised", "hover",  "active",  "border",      "shadow",
                                                         "scrim",  "lightbox_bg", "lightbox_text", "lightbox_button"};
constexpr std::array<std::string_view, 5> kText = {"text", "text_muted", "text_faint", "heading", "math"};
constexpr std::array<std::string_view, 16> kAccents = {
    "accent", "accent_soft", "selection", "link",    "tag",     "tag_bg", "highlight_bg", "code_bg",
    "code_text", "quote_bar", "danger",   "success", "warning", "added",  "removed",      "on_accent"};

struct Sections {
    std::vector<ColorKeyRow> surfaces, text, accents, code, callouts;
    std::array<ColorKeySection, 5> sections;
};

std::vector<ColorKeyRow> rows_of(std::span<const std::string_view> keys) {
    std::vector<ColorKeyRow> out;
    for (std::string_view k : keys) out.push_back({k, color_key_info(*color_key_by_name(k)).description});
    return out;
}

std::vector<ColorKeyRow> rows_of_group(std::string_view group) {
    std::vector<ColorKeyRow> out;
    for (const ColorKeyInfo& info : color_key_table())
        if (info.group == group) out.push_back({info.name, info.description});
    return out;
}

const Sections& studio_sections() {
    static const Sections s = [] {
        Sections x;
        x.surfaces = rows_of(kSurfaces);
        x.text = rows_of(kText);
        x.accents = rows_of(kAccents);
        x.code = rows_of_group("CODE BLOCKS");
        x.callouts = rows_of_group("CALLOUTS");
        x.sections = {{{"SURFACES", x.surfaces},
                       {"TEXT", x.text},
                       {"ACCENTS", x.accents},
                       {"CODE BLOCKS", x.code},
                       {"CALLOUTS", x.callouts}}};
        return x;
    }();
    return s;
}

float text_w(const KitContext& kit, std::string_view text, float size, float weight) {
    return width_of(face_text(kit, text, size, weight, kit.theme.text, 10000.0f));
}

// Text drawn left at x, vertically centred on cy, cut at the width.
float text_at(const KitContext& kit, ImDrawList* dl, std::string_view text, float size, float weight, Color32 colour,
              float x, float cy, float wrap) {
    GalleyPtr g = face_text(kit, text, size, weight, colour, std::max(wrap, 1.0f));
    draw_text(dl, g, {x, cy - height_of(g) / 2}, colour);
    return width_of(g);
}

// Runs `draw` with the region's cursor at rect's corner and its width cut to rect.
template <typename F>
auto placed(const ImRect& rect, F&& draw) {
    const RegionLayout saved = save_layout();
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    w->DC.CursorPos = rect.Min;
    w->WorkRect.Max.x = rect.Max.x;
    w->ContentRegionRect.Max.x = rect.Max.x;
    auto result = draw();
    restore_layout(saved);
    return result;
}

struct StudioPiece {
    std::string_view text;
    Color32 colour;
    std::optional<Color32> background = {};
    bool underline = false;
    bool mono = false;  // the monospace face at 11.5; else the UI face at 13
};

// The runs drawn as one row from x, vertically centred on cy, cut with "…" where it passes the width.
void one_line_runs(const KitContext& kit, ImDrawList* dl, std::span<const TextRun> runs, float x, float cy,
                   float width) {
    GalleyPtr g = one_line_rich_text(runs, std::max(width, 1.0f));
    draw_text(dl, g, {x, cy - height_of(g) / 2}, kit.theme.text);
}

void one_line(const KitContext& kit, ImDrawList* dl, std::span<const StudioPiece> pieces, float x, float cy, float width) {
    const FamilyChoice ui = pick_font_family(kit.face, 450.0f, false);
    std::vector<TextRun> runs;
    runs.reserve(pieces.size());
    for (const StudioPiece& p : pieces) {
        TextFormat f;
        if (p.mono) {
            f = studio_sample_sections(std::array{std::pair{ByteRange{0, p.text.size()}, p.colour}}).front().format;
        } else {
            f.family = ui.family;
            f.slanted = ui.slanted;
            f.size = 13.0f;
            f.color = p.colour;
            if (kit.face.has_wght) f.weight = 450.0f;
            if (kit.face.has_opsz) f.opsz = f.size;
        }
        if (p.background) f.background = *p.background;
        if (p.underline) f.underline = TextStroke{1.0f, p.colour.scaled(0.4f)};
        runs.push_back({std::string(p.text), std::move(f)});
    }
    one_line_runs(kit, dl, runs, x, cy, width);
}

// A line of code in the monospace face, one colour per piece.
void code_line(const KitContext& kit, ImDrawList* dl, std::span<const std::pair<std::string_view, Color32>> pieces,
               float x, float cy, float width) {
    std::string text;
    std::vector<std::pair<ByteRange, Color32>> ranges;
    for (const auto& [piece, colour] : pieces) {
        ranges.push_back({ByteRange{text.size(), text.size() + piece.size()}, colour});
        text += piece;
    }
    std::vector<TextRun> runs;
    for (LayoutSection& section : studio_sample_sections(ranges))
        runs.push_back({text.substr(section.byte_start, section.byte_end - section.byte_start), std::move(section.format)});
    one_line_runs(kit, dl, runs, x, cy, width);
}

void preview(const KitContext& kit) {
    const Theme& t = kit.theme;
    const float W = available_width();
    const ImRect r = allocate_rect(W, 214.0f);
    ImDrawList* dl = region_painter();
    const float L = r.Min.x, T = r.Min.y, R = r.Max.x;
    const float S = std::clamp(0.26f * W, 110.0f, 150.0f);
    const float B = T + 34.0f, C = L + S + 20.0f, CW = std::max(R - C - 16.0f, 40.0f);
    dl->AddRectFilled(r.Min, r.Max, t.bg.to_imgui(), 12.0f);
    dl->AddRectFilled({L, T}, {L + S, r.Max.y}, t.sidebar.to_imgui(), 12.0f, ImDrawFlags_RoundCornersLeft);
    line(dl, {L + S, T}, {L + S, r.Max.y}, 1.0f, t.border);
    text_at(kit, dl, "NOTES", 10.0f, 600.0f, t.text_faint, L + 14.0f, T + 14.0f + 6.0f, S - 20.0f);
    struct Row {
        std::string_view label, icon;
        int state;  // 0 rest, 1 picked, 2 pointed at
    };
    const Row rows[] = {{"Trips", "folder", 0}, {"Weekend", "file", 1}, {"Reading", "file", 2}, {"Journal", "calendar", 0}};
    for (int i = 0; i < 4; ++i) {
        const ImRect row(L + 6.0f, B + 26.0f * i, L + S - 6.0f, B + 26.0f * i + 24.0f);
        if (rows[i].state == 1) fill(dl, row, 6.0f, t.active);
        if (rows[i].state == 2) fill(dl, row, 6.0f, t.hover);
        const float cy = row.GetCenter().y;
        kit_icon(t, dl, builtin_icon_or_none(rows[i].icon), centred({row.Min.x + 14.0f, cy}, 14.0f, 14.0f),
                 rows[i].state == 1 ? t.accent : t.text_muted);
        const bool picked = rows[i].state == 1;
        text_at(kit, dl, rows[i].label, 12.5f, picked ? 560.0f : 450.0f, picked ? t.heading : t.text, row.Min.x + 28.0f,
                cy, row.GetWidth() - 30.0f);
    }
    dl->AddRectFilled({L + S, T}, {R, B}, t.tab_bar.to_imgui(), 12.0f, ImDrawFlags_RoundCornersTopRight);
    line(dl, {L + S, B}, {R, B}, 1.0f, t.border);
    const ImRect tab(L + S + 8.0f, T + 6.0f, L + S + 120.0f, T + 34.0f);
    dl->AddRectFilled(tab.Min, tab.Max, t.bg.to_imgui(), 6.0f, ImDrawFlags_RoundCornersTop);
    line(dl, {tab.Min.x + 3.0f, tab.Min.y + 1.0f}, {tab.Max.x - 3.0f, tab.Min.y + 1.0f}, 2.0f, t.accent);
    kit_icon(t, dl, builtin_icon_or_none("file"), centred({tab.Min.x + 14.0f, tab.GetCenter().y}, 14.0f, 14.0f), t.accent);
    text_at(kit, dl, "Weekend", 12.5f, 520.0f, t.heading, tab.Min.x + 26.0f, tab.GetCenter().y, 80.0f);
    text_at(kit, dl, "Reading", 12.5f, 450.0f, t.text_muted, tab.Max.x + 16.0f, tab.GetCenter().y, 80.0f);
    text_at(kit, dl, "Weekend at the lake", 17.0f, 700.0f, t.heading, C, B + 12.0f + 11.0f, CW);
    const StudioPiece first[] = {{"Rent a canoe at ", t.text},
                           {"the dock", t.link, std::nullopt, true},
                           {", pack ", t.text},
                           {"snacks", t.text, t.highlight_bg},
                           {" and run ", t.text},
                           {"tide --today", t.code_text, t.code_bg, false, true}};
    one_line(kit, dl, first, C, B + 42.0f + 9.0f, CW);
    const StudioPiece second[] = {{"Leave by nine, ", t.text_muted},
                            {"back by dinner", t.text, t.selection},
                            {"  \xc2\xb7  edited 2h ago", t.text_faint}};
    one_line(kit, dl, second, C, B + 64.0f + 9.0f, CW);
    const ImRect code(C, B + 92.0f, C + CW, B + 120.0f);
    fill(dl, code, 6.0f, t.code_bg);
    const std::pair<std::string_view, Color32> code_pieces[] = {{"fn ", t.syntax_keyword},
                                 {"pack", t.syntax_function},
                                 {"(", t.syntax_punctuation},
                                 {"bag", t.syntax_property},
                                 {": ", t.syntax_punctuation},
                                 {"Bag", t.syntax_type},
                                 {") { ", t.syntax_punctuation},
                                 {"\"snacks\"", t.syntax_string},
                                 {", ", t.syntax_punctuation},
                                 {"3", t.syntax_number},
                                 {" }  ", t.syntax_punctuation},
                                 {"// soon", t.syntax_comment}};
    code_line(kit, dl, code_pieces, code.Min.x + 10.0f, code.GetCenter().y, CW - 20.0f);
    const ImRect callout(C, code.Max.y + 10.0f, C + CW, code.Max.y + 40.0f);
    fill(dl, callout, 6.0f, t.callout_tip.scaled(0.12f));
    dl->AddRectFilled(callout.Min, {callout.Min.x + 3.0f, callout.Max.y}, t.callout_tip.to_imgui(), 6.0f,
                      ImDrawFlags_RoundCornersLeft);
    const float cy = callout.GetCenter().y;
    kit_icon(t, dl, builtin_icon_or_none("bulb"), centred({callout.Min.x + 18.0f, cy}, 14.0f, 14.0f), t.callout_tip);
    const float tip = text_at(kit, dl, "Tip", 12.5f, 650.0f, t.callout_tip, callout.Min.x + 32.0f, cy, 60.0f);
    text_at(kit, dl, "Sunscreen goes in first.", 12.5f, 450.0f, t.text, callout.Min.x + 40.0f + tip, cy,
            std::max(CW - 50.0f - tip, 20.0f));
    outline(dl, r, 12.0f, 1.0f, t.border);
}

// Whether a full-width row of this height at the cursor lies wholly outside the visible part;
// then only its space is taken.
bool skip_hidden_row(float height) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImRect clip = region_clip();
    if (at.y + height < clip.Min.y || at.y > clip.Max.y) {
        vertical_gap(height);
        return true;
    }
    return false;
}

void colors_tab(StudioState& state, PageContext& context) {
    const KitContext kit = context.kit();
    const Theme& t = context.theme;
    const float W = available_width();
    const ImRect row = allocate_rect(W, 32.0f);
    const float save_w = text_w(kit, "Save theme", 13.0f, 600.0f) + 28.0f;
    const float revert_w = text_w(kit, "Revert", 13.0f, 600.0f) + 28.0f;
    const ImRect save(row.Max.x - save_w, row.Min.y + 1.0f, row.Max.x, row.Max.y - 1.0f);
    float left_most = save.Min.x;
    std::optional<ImRect> revert;
    if (context.theme_unsaved) {
        revert = ImRect(save.Min.x - 8.0f - revert_w, save.Min.y, save.Min.x - 8.0f, save.Max.y);
        left_most = revert->Min.x;
    }
    const std::string shown = state.typed_name.value_or(t.name);
    std::string field_text = shown;
    const Id name_id = make_id("studio-name");
    placed(ImRect(row.Min.x, row.Min.y, left_most - 8.0f, row.Max.y), [&] {
        EditResponse r = text_input({.icon = {}, .kit = kit, .id = name_id, .buffer = field_text,
                                     .placeholder = "Theme name", .height = 30.0f});
        return r.changed;
    });
    if (field_text != shown) state.typed_name = field_text;
    const std::string name = state.typed_name.value_or(t.name);
    if (kit_button(kit, save, make_id("studio-save"), Icon{}, "Save theme", Tone::Primary).clicked) {
        std::string trimmed(mdtext::trim_white(name));
        context.push(settings_action::SaveTheme{std::move(trimmed)});
        state.typed_name.reset();
    }
    if (revert && kit_button(kit, *revert, make_id("studio-revert"), Icon{}, "Revert", Tone::Plain).clicked) {
        context.push(settings_action::RevertTheme{});
        state.typed_name.reset();
    }
    vertical_gap(8.0f);
    hint_text(kit, studio_colors_hint(context.theme_unsaved, name), t.text_faint, Icon{});
    for (const ColorKeySection& section : color_key_sections()) {
        section_title(kit, section.heading, 0.0f);
        for (const ColorKeyRow& r : section.rows) {
            if (skip_hidden_row(44.0f)) continue;
            studio_color_row(kit, r.key, r.description, context.actions);
        }
    }
    // Colours the theme's plugins declare, grouped by the declaring plugin.
    std::optional<std::string> group;
    for (const DeclaredColor& d : t.declared) {
        if (!group || *group != d.plugin_name) {
            section_title(kit, ascii_uppercase(d.plugin_name), 0.0f);
            group = d.plugin_name;
        }
        if (skip_hidden_row(44.0f)) continue;
        studio_color_row(kit, d.name, d.label, context.actions);
    }
}

bool own_pack(const Settings& s) { return is_valid_pack_name(s.icon_pack); }

void icons_tab(StudioState& state, PageContext& context) {
    const KitContext kit = context.kit();
    const Theme& t = context.theme;
    Settings& s = context.settings;
    const float W = available_width();
    const ImRect row = allocate_rect(W, 32.0f);
    IconPackChoices choices = icon_pack_choices(s, context.icon_packs);
    const std::vector<std::string>& labels = choices.labels;
    const std::size_t chosen = choices.chosen.value_or(context.icon_packs.size());
    if (!labels.empty()) {
        if (auto pick = dropdown(kit, ImRect(row.Min.x, row.Min.y + 1.0f, row.Min.x + 180.0f, row.Max.y - 1.0f),
                                 make_id("studio-pack"), labels, chosen < labels.size() ? chosen : 0)) {
            if (context.icon_packs[*pick].name != s.icon_pack) {
                s.icon_pack = context.icon_packs[*pick].name;
                context.push(settings_action::Changed{});
                state.picked.reset();
            }
        }
    }
    float right = row.Max.x;
    auto button = [&](std::string_view label, std::string_view id) {
        const float w = text_w(kit, label, 13.0f, 600.0f) + 28.0f;
        const ImRect rect(right - w, row.Min.y + 1.0f, right, row.Max.y - 1.0f);
        right -= w + 8.0f;
        return kit_button(kit, rect, make_id(id), Icon{}, label, Tone::Plain);
    };
    if (button("New pack", "studio-new-pack").clicked) {
        context.push(settings_action::NewIconPack{});
        state.picked.reset();
    }
    if (button("Folder", "studio-icons-folder").clicked) context.push(settings_action::OpenIconsFolder{});
    if (own_pack(s)) {
        Response reload = button("Reload", "studio-reload");
        show_tooltip(kit, reload, "Read the pack's files again");
        if (reload.clicked) context.push(settings_action::ReloadIcons{});
    }
    vertical_gap(8.0f);
    std::size_t replaced = 0;
    for (const auto& [icon, picture] : t.icons.pictures)
        if (icon.number >= 0 && icon.number < builtin_icon_count) ++replaced;
    hint_text(kit, studio_icons_hint(own_pack(s), replaced), t.text_faint, Icon{});
    for (const InputEvent& e : gui().events()) {
        if (e.kind == InputEvent::Kind::FilesDropped && !e.paths.empty() && state.picked) {
            context.push(settings_action::SetIcon{*state.picked, std::filesystem::path(e.paths.front())});
            break;
        }
    }
    vertical_gap(10.0f);

    // The details card.
    const ImRect K = allocate_rect(W, 112.0f);
    ImDrawList* dl = region_painter();
    fill(dl, K, 9.0f, t.chrome);
    outline(dl, K, 9.0f, 1.0f, t.border);
    const float X = K.Min.x + 114.0f;
    const float BW = std::max(text_w(kit, "Replace\xe2\x80\xa6", 13.0f, 600.0f), text_w(kit, "Use built-in", 13.0f, 600.0f)) + 28.0f;
    const float TW = std::max(K.Max.x - 32.0f - BW - X, 60.0f);
    const float M = K.GetCenter().y;
    const ImRect box(K.Min.x + 16.0f, K.Min.y + 16.0f, K.Min.x + 96.0f, K.Min.y + 96.0f);
    fill(dl, box, 9.0f, t.bg);
    outline(dl, box, 9.0f, 1.0f, t.border);
    if (!state.picked) {
        kit_icon(t, dl, builtin_icon_or_none("image"), centred(box.GetCenter(), 20.0f, 20.0f), t.text_faint);
        GalleyPtr title = face_text(kit, "Pick an icon", 15.0f, 650.0f, t.heading, TW);
        draw_text(dl, title, {X, M - 2.0f - height_of(title)}, t.heading);
        GalleyPtr sub = plain_text("Its file, how it sits in the app, and a way to replace it show here.", 12.5f,
                                   t.text_muted, K.Max.x - 16.0f - X);
        draw_text(dl, sub, {X, M + 2.0f}, t.text_muted);
    } else {
        const Icon icon = *state.picked;
        const bool is_replaced = t.icons.pictures.contains(icon);
        paint_icon(t.icons, dl, icon, centred(box.GetCenter(), 40.0f, 40.0f), t.text, 1e9f, 1e9f);
        const float name_w = text_at(kit, dl, icon_name(icon), 15.0f, 650.0f, t.heading, X, K.Min.y + 16.0f + 10.0f, TW);
        std::string from = "the pack";
        if (chosen < context.icon_packs.size()) from = context.icon_packs[chosen].label;
        chip_button(kit, X + name_w + 8.0f, K.Min.y + 26.0f, is_replaced ? "From " + from : std::string("Built in"),
                  Icon{}, is_replaced ? Tone::Soft : Tone::Plain);
        const std::string files = std::string(icon_name(icon)) + ".svg or " + std::string(icon_name(icon)) + ".png";
        text_at(kit, dl, files, 12.0f, 450.0f, t.text_faint, X, K.Min.y + 42.0f + 8.0f, TW);
        const std::array<std::tuple<const char*, Color32, Color32>, 3> states = {
            std::tuple{"At rest", t.bg, t.text_muted}, std::tuple{"Pointed at", t.hover, t.text},
            std::tuple{"Picked", t.accent_soft, t.accent}};
        float sx = X;
        for (std::size_t i = 0; i < states.size(); ++i) {
            const ImRect sq(sx, K.Max.y - 44.0f, sx + 28.0f, K.Max.y - 16.0f);
            fill(dl, sq, 6.0f, std::get<1>(states[i]));
            paint_icon(t.icons, dl, icon, centred(sq.GetCenter(), 16.0f, 16.0f), std::get<2>(states[i]), 18.0f, 20.0f);
            Response hover = interact(sq, id_with(make_id("studio-state"), static_cast<std::uint64_t>(i)), Sense::hover());
            show_tooltip(kit, hover, std::get<0>(states[i]));
            sx += 34.0f;
        }
        const float buttons_right = K.Max.x - 16.0f;
        const ImRect replace(buttons_right - BW, is_replaced ? M - 34.0f : M - 15.0f, buttons_right,
                             is_replaced ? M - 4.0f : M + 15.0f);
        Response rep = kit_button(kit, replace, make_id("studio-choose-icon"), Icon{}, "Replace\xe2\x80\xa6", Tone::Primary);
        show_tooltip(kit, rep, "Choose an .svg or .png, or drop one onto the window");
        if (rep.clicked) context.push(settings_action::PickIcon{icon});
        if (is_replaced) {
            const float last = sx - 6.0f;
            line(dl, {last + 10.0f, K.Max.y - 40.0f}, {last + 10.0f, K.Max.y - 20.0f}, 1.0f, t.border);
            const ImRect builtin_sq(last + 16.0f, K.Max.y - 44.0f, last + 44.0f, K.Max.y - 16.0f);
            IconPack none = builtin_icon_pack();
            paint_icon(none, dl, icon, centred(builtin_sq.GetCenter(), 16.0f, 16.0f), t.text_faint, 18.0f, 20.0f);
            show_tooltip(kit, interact(builtin_sq, make_id("studio-state-builtin"), Sense::hover()), "The built-in");
            const ImRect reset(replace.Min.x, replace.Min.y + 38.0f, replace.Max.x, replace.Max.y + 38.0f);
            if (kit_button(kit, reset, make_id("studio-reset-icon"), Icon{}, "Use built-in", Tone::Plain).clicked)
                context.push(settings_action::RemoveIcon{icon});
        }
    }
    vertical_gap(12.0f);

    // The grid: every built-in icon, then the custom ones that have a picture.
    std::vector<Icon> icons(ALL_ICONS.begin(), ALL_ICONS.end());
    for (Icon c : custom_icons(t.icons)) icons.push_back(c);
    const std::size_t n = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor((W + 8.0f) / 88.0f)));
    const float cw = (W - static_cast<float>(n - 1) * 8.0f) / static_cast<float>(n);
    for (std::size_t first = 0; first < icons.size(); first += n) {
        if (skip_hidden_row(74.0f)) continue;
        const ImRect grid_row = allocate_rect(W, 74.0f);
        for (std::size_t j = 0; j < n && first + j < icons.size(); ++j) {
            const Icon icon = icons[first + j];
            const float x0 = grid_row.Min.x + (cw + 8.0f) * static_cast<float>(j);
            const ImRect cell(x0, grid_row.Min.y, x0 + cw, grid_row.Min.y + 66.0f);
            Response r = interact(cell, id_with(make_id("studio-icon"), icon_name(icon)), Sense::clicks());
            point_when_hovered(r);
            const bool picked = state.picked && *state.picked == icon;
            if (picked) {
                fill(dl, cell, 9.0f, t.accent_soft);
                outline(dl, cell, 9.0f, 1.0f, t.accent);
            } else if (r.hovered) {
                fill(dl, cell, 9.0f, t.hover);
            }
            paint_icon(t.icons, dl, icon, centred({cell.GetCenter().x, cell.Min.y + 24.0f}, 20.0f, 20.0f),
                       picked ? t.accent : t.text, 18.0f, 20.0f);
            GalleyPtr label = face_text(kit, icon_name(icon), 10.5f, 480.0f, t.text_faint, cw - 8.0f);
            draw_text(dl, label, {cell.GetCenter().x - width_of(label) / 2, cell.Min.y + 42.0f}, t.text_faint);
            const bool from_pack = t.icons.pictures.contains(icon);
            if (from_pack) circle(dl, {cell.Max.x - 9.0f, cell.Min.y + 9.0f}, 3.0f, t.accent);
            show_tooltip(kit, r, from_pack ? "From the pack" : icon.number >= builtin_icon_count ? "From a plugin" : "Built in");
            if (r.clicked) {
                if (picked)
                    state.picked.reset();
                else
                    state.picked = icon;
            }
        }
    }
}

class StudioPage final : public SettingsPage {
public:
    std::string id() const override { return "studio"; }
    std::string title() const override { return "Theme studio"; }
    Icon icon() const override { return builtin_icon_or_none("rename"); }
    void ui(PageContext& context) override { theme_studio(state_, context); }

private:
    StudioState state_;
};

}  // namespace

std::span<const ColorKeySection> color_key_sections() { return studio_sections().sections; }

std::string studio_colors_hint(bool unsaved, std::string_view name) {
    const std::string path = "themes/" + theme_file_stem(name) + ".toml";
    if (unsaved) return "Unsaved. The whole app shows these colors until you save them to " + path + " or revert.";
    return "Colors change across the app as you edit them. Saving writes " + path + " and picks it.";
}

std::string studio_icons_hint(bool own, std::size_t replaced) {
    if (!own) return "The built-in icons. Pick one to replace it, and tavrik starts a pack of your own for it.";
    return std::to_string(replaced) + " of " + std::to_string(builtin_icon_count) +
           " replaced. Pick an icon, then choose a file or drop an .svg or .png onto the window. Files named like "
           "file-pdf, folder-daily or a plugin's icon give those their own.";
}

void studio_color_row(const KitContext& kit, std::string_view key, std::string_view description,
                      std::vector<SettingsAction>& actions) {
    const Theme& t = kit.theme;
    std::optional<Color32> colour = theme_color_by_key(t, key);
    if (!colour) return;
    const float W = available_width();
    const ImRect row = allocate_rect(W, 44.0f);
    ImDrawList* dl = region_painter();
    line(dl, {row.Min.x, row.Max.y - 0.5f}, {row.Max.x, row.Max.y - 0.5f}, 1.0f, t.border);
    const ImVec2 centre(row.Min.x + 14.0f, row.GetCenter().y);
    ring(dl, centre, 10.5f, 1.0f, t.border);
    if (std::optional<Color> picked = color_picker(kit, id_with(make_id("studio-color"), key), colour->to_straight(), centre))
        actions.push_back(settings_action::SetColor{std::string(key), Color32::from_color(*picked)});
    GalleyPtr k = face_text(kit, key, 13.0f, 520.0f, t.text, W - 166.0f);
    GalleyPtr d = face_text(kit, description, 11.5f, 450.0f, t.text_faint, W - 166.0f);
    const float h = height_of(k) + 2.0f + height_of(d);
    const float top = row.GetCenter().y - h / 2;
    draw_text(dl, k, {row.Min.x + 36.0f, top}, t.text);
    draw_text(dl, d, {row.Min.x + 36.0f, top + height_of(k) + 2.0f}, t.text_faint);
    const ImRect field(row.Max.x - 118.0f, row.GetCenter().y - 15.0f, row.Max.x, row.GetCenter().y + 15.0f);
    const std::string shown = theme_color_text(*colour);
    std::optional<std::string> typed = placed(field, [&] {
        return commit_field(kit, id_with(make_id("studio-hex"), key), shown, "#rrggbb");
    });
    if (typed) {
        if (std::optional<Color> c = parse_hex_color(*typed))
            actions.push_back(settings_action::SetColor{std::string(key), Color32::from_color(*c)});
    }
}

void theme_studio(StudioState& state, PageContext& context) {
    const KitContext kit = context.kit();
    preview(kit);
    vertical_gap(14.0f);
    const ImRect row = allocate_rect(available_width(), 32.0f);
    const std::array<Segment, 2> segments = {Segment{builtin_icon_or_none("appearance"), "Colors"}, Segment{builtin_icon_or_none("image"), "Icons"}};
    if (auto pick = segment_button(kit, ImRect(row.Min.x, row.Min.y, row.Min.x + 228.0f, row.Max.y), make_id("studio-tab"),
                                segments, static_cast<std::size_t>(state.tab)))
        state.tab = static_cast<StudioTab>(*pick);
    vertical_gap(12.0f);
    if (state.tab == StudioTab::Colors)
        colors_tab(state, context);
    else
        icons_tab(state, context);
    vertical_gap(16.0f);
}

std::unique_ptr<SettingsPage> make_studio_page() { return std::make_unique<StudioPage>(); }

}  // namespace tavrik
