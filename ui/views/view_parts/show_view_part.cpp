#include "ui/views/view_parts/show_view_part.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <sodium.h>

#include "shared/ascii_trim.h"
#include "shared/color.h"
#include "shared/overloaded.h"
#include "shared/text_case.h"
#include "shared/utf8.h"
#include "ui/kit/paint/discarded_paint.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/popups/list_popups.h"
#include "ui/kit/widgets/charts.h"
#include "ui/kit/widgets/chips_field.h"
#include "ui/kit/widgets/code_view.h"
#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/markdown_view.h"
#include "ui/kit/widgets/note_link_card.h"
#include "ui/kit/widgets/setting_rows.h"
#include "ui/kit/widgets/text_fields.h"
#include "ui/kit/widgets/text_input.h"
#include "ui/views/images/motion_clocks.h"
#include "ui/views/view_parts/view_charts.h"
#include "ui/views/view_parts/weighted_rows.h"

namespace tavrik {
namespace {


// Wipes a text's bytes before it is emptied.
void sodium_wipe(std::string& text) {
    if (!text.empty()) sodium_memzero(text.data(), text.size());
    text.clear();
}

struct FoldOpen {
    bool open = true;
};

Icon icon_or(std::string_view plugin, const std::optional<std::string>& name, Icon fallback) {
    return name ? resolve_plugin_icon(plugin, *name) : fallback;
}

Icon builtin(std::string_view name) { return builtin_icon(name).value_or(Icon{}); }

void error_line(const KitContext& kit, std::string_view text) { hint_text(kit, text, kit.theme.danger, builtin("alert")); }

// Places `body` at x offset `left`, `width` wide, at the current line; returns its height.
float in_cell(float left, float top, float width, const std::function<void()>& body) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const float work = w->WorkRect.Max.x, region = w->ContentRegionRect.Max.x;
    ImGui::SetCursorScreenPos(ImVec2(left, top));
    w->WorkRect.Max.x = left + width;
    w->ContentRegionRect.Max.x = left + width;
    ImGui::BeginGroup();
    body();
    ImGui::EndGroup();
    w->WorkRect.Max.x = work;
    w->ContentRegionRect.Max.x = region;
    return ImGui::GetItemRectSize().y;
}

// What a draw list held before a part was drawn, so that a part drawn wholly outside the
// visible area can take its vertices back out: a long view stays within the painter's 65,536
// vertices a list may hold, and costs only what shows.
struct PaintMark {
    ImDrawList* list = nullptr;
    int vertices = 0, indices = 0, commands = 0;
    unsigned int elements = 0, vertex_index = 0;
};

PaintMark paint_mark() {
    PaintMark mark;
    mark.list = ImGui::GetCurrentContext() ? ImGui::GetWindowDrawList() : nullptr;
    if (mark.list == nullptr || mark.list->CmdBuffer.Size == 0 || mark.list->_Splitter._Current != 0 ||
        mark.list->_Splitter._Count > 1)
        return PaintMark{};
    mark.vertices = mark.list->VtxBuffer.Size;
    mark.indices = mark.list->IdxBuffer.Size;
    mark.commands = mark.list->CmdBuffer.Size;
    mark.elements = mark.list->CmdBuffer.back().ElemCount;
    mark.vertex_index = mark.list->_VtxCurrentIdx;
    return mark;
}

void take_back_paint(const PaintMark& mark) {
    ImDrawList* dl = mark.list;
    if (dl == nullptr || dl->_Splitter._Count > 1 || dl->CmdBuffer.Size < mark.commands) return;
    dl->CmdBuffer.resize(mark.commands);
    dl->CmdBuffer.back().ElemCount = mark.elements;
    dl->VtxBuffer.resize(mark.vertices);
    dl->IdxBuffer.resize(mark.indices);
    dl->_VtxCurrentIdx = mark.vertex_index;
    dl->_VtxWritePtr = dl->VtxBuffer.Data + dl->VtxBuffer.Size;
    dl->_IdxWritePtr = dl->IdxBuffer.Data + dl->IdxBuffer.Size;
}

// Moves the cursor down past parts not laid out, as they would have moved it.
void pass_over(float height) {
    if (height <= 0.0f) return;
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    ImGui::Dummy(ImVec2(0.0f, std::max(0.0f, height - spacing)));
}

void show_items(const KitContext& kit, std::string_view plugin, const std::vector<ViewPart>& items,
                ViewRenderState& state) {
    ItemsLayout* layout = state.layouts ? &(*state.layouts)[&items] : nullptr;
    if (layout && layout->heights.size() != items.size()) {
        *layout = ItemsLayout{};
        layout->heights.assign(items.size(), -1.0f);
        layout->ids.assign(items.size(), 0);
    }
    float passed = 0.0f;  // the height of the parts passed over since the last one laid out
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ViewPart& item = items[i];
        const float top = ImGui::GetCursorScreenPos().y + passed;
        if (layout) {
            // A part wholly out of sight is not laid out: its height moves the cursor (a part
            // never laid out is taken at the known parts' mean), and its ids are skipped.
            const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
            const float known = layout->heights[i];
            const float height = known >= 0.0f ? known
                                 : layout->known > 0 ? static_cast<float>(layout->known_height / static_cast<double>(layout->known))
                                                     : 24.0f;
            if (top > clip.Max.y || top + height < clip.Min.y) {
                passed += height;
                state.counter += layout->ids[i];
                continue;
            }
        }
        pass_over(passed);
        passed = 0.0f;
        const std::uint64_t ids_before = state.counter;
        const PaintMark mark = paint_mark();
        // A part that starts below the visible area is taken back whole whatever it draws, so
        // the painters need not build its vertices.
        const bool below = mark.list != nullptr && top > ImGui::GetCurrentWindow()->ClipRect.Max.y;
        {
            std::optional<DiscardedPaint> unseen;
            if (below) unseen.emplace(mark.list);
            show_view_part(kit, plugin, item, state);
        }
        const float bottom = ImGui::GetCursorScreenPos().y;
        const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
        if (below || bottom < clip.Min.y || top > clip.Max.y) take_back_paint(mark);
        if (layout) {
            if (layout->heights[i] < 0.0f) {
                ++layout->known;
            } else {
                layout->known_height -= layout->heights[i];
            }
            layout->heights[i] = bottom - top;
            layout->known_height += bottom - top;
            layout->ids[i] = static_cast<std::uint32_t>(state.counter - ids_before);
        }
    }
    pass_over(passed);
}

void show_columns(const KitContext& kit, std::string_view plugin, const view_part::Columns& columns, ViewRenderState& state) {
    if (columns.items.empty()) return;
    const float available = available_width();
    const float width = columns.max ? std::min(available, *columns.max) : available;
    const std::size_t n = grid_columns(width, columns.gap, columns.min, columns.items.size());
    std::vector<float> weights(columns.items.size(), 1.0f);
    for (std::size_t i = 0; i < weights.size() && i < columns.weights.size(); ++i) weights[i] = columns.weights[i];
    const auto rows = weighted_rows(weights, n, width, columns.gap);
    std::size_t index = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) vertical_gap(std::round(columns.gap * 32.0f) / 32.0f);
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        RegionLayout saved = save_layout();
        float tallest = 0.0f;
        for (const RowExtent& cell : rows[r]) {
            const ViewPart& item = columns.items[index++];
            tallest = std::max(tallest, in_cell(origin.x + cell.start, origin.y, cell.extent,
                                                [&] { show_view_part(kit, plugin, item, state); }));
        }
        restore_layout(saved);
        allocate_rect(width, tallest);
    }
}

void show_row(const KitContext& kit, std::string_view plugin, const view_part::Row& row, ViewRenderState& state) {
    const Id id = next_auto_id(state);
    const bool inert = !row.target && !row.command && row.actions.empty();
    ImGui::PushID(static_cast<int>(id));
    ListRow list_row{.icon_tint = view_color(kit.theme, plugin, row.color),
                     .label_color = view_color(kit.theme, plugin, row.color),
                     .detail = row.hint ? std::optional<RowText>(RowText{*row.hint, kit.theme.text_faint}) : std::nullopt,
                     .leading = Leading::of_icon(resolve_plugin_icon(plugin, row.icon)),
                     .kit = kit,
                     .label = row.text,
                     .muted = row.faint,
                     .disabled = inert};
    auto [response, trailing] = menu_row(list_row);
    (void)trailing;
    if (!row.actions.empty()) {
        const bool over = ImGui::IsMouseHoveringRect(response.rect.Min, response.rect.Max);
        show_row_actions(kit, response.rect, id, row.actions, over, kit.theme.hover, state);
    }
    ImGui::PopID();
    if (response.clicked) {
        if (row.target) state.actions.push_back(*row.target);
        if (row.command) state.commands.push_back(*row.command);
    }
}

void show_button(const KitContext& kit, std::string_view plugin, const view_part::Button& button, ViewRenderState& state) {
    const Id id = next_auto_id(state);
    const ImRect row = allocate_rect(available_width(), 38.0f);
    const float label = width_of(layout_face_text(kit.face, button.label, kit.theme.text, false, 13.0f, 600.0f, 400.0f));
    float width = label + 28.0f + (button.icon ? 22.0f : 0.0f);
    width = std::min(width, row.GetWidth());
    const ImRect rect(row.Min.x, row.Min.y + 3.0f, row.Min.x + width, row.Min.y + 35.0f);
    const Icon icon = icon_or(plugin, button.icon, Icon{});
    if (kit_button(kit, rect, id, icon, button.label, view_tone(button.tone)).clicked) {
        if (button.target) state.actions.push_back(*button.target);
        if (button.command) state.commands.push_back(*button.command);
    }
}

void show_switch(const KitContext& kit, std::string_view plugin, const view_part::Switch& toggle, ViewRenderState& state) {
    const Icon icon = resolve_plugin_icon(plugin, toggle.icon.value_or("plugin"));
    const ImRect row = setting_row(kit, icon, toggle.label, std::string_view(toggle.hint.value_or("")), 160.0f);
    const ImRect box(row.Max.x - 44.0f, row.GetCenter().y - 14.0f, row.Max.x, row.GetCenter().y + 14.0f);
    bool on = toggle.on;
    if (toggle_switch(kit, box, make_id("switch-row:" + toggle.label), on) && toggle.target)
        state.values.push_back({*toggle.target, PlainData(on)});
}

void show_check(const KitContext& kit, const view_part::Check& check, ViewRenderState& state) {
    const Id id = next_auto_id(state);
    Response r = allocate(available_width(), 30.0f, id, Sense::clicks());
    ImDrawList* dl = region_painter();
    const bool over = ImGui::IsMouseHoveringRect(r.rect.Min, r.rect.Max);
    float actions_left = r.rect.Max.x;
    if (!check.actions.empty()) {
        if (over) fill(dl, r.rect, 9.0f, kit.theme.hover);
        actions_left = show_row_actions(kit, r.rect, id, check.actions, over, std::nullopt, state);
    }
    const ImRect box = centred(ImVec2(r.rect.Min.x + 13.0f, r.rect.GetCenter().y), 18.0f, 18.0f);
    bool done = check.done;
    bool ticked = tick_box(kit, box, id_with(id, "box"), done);
    const float start = r.rect.Min.x + 32.0f;
    float wrap = check.actions.empty() || !over ? r.rect.GetWidth() - 34.0f : actions_left - start - 32.0f;
    wrap = std::max(wrap, 20.0f);
    GalleyPtr text = layout_face_text(kit.face, check.text, check.done ? kit.theme.text_faint : kit.theme.text, false,
                                      13.0f, 400.0f, wrap);
    draw_text(dl, text, ImVec2(start, r.rect.GetCenter().y - height_of(text) * 0.5f),
              check.done ? kit.theme.text_faint : kit.theme.text);
    report_widget(r, {.role = AccessRole::CheckBox, .label = check.text, .selected = check.done});
    if ((r.clicked && !ticked) || ticked) {
        if (check.target) state.values.push_back({*check.target, PlainData(!check.done)});
    }
}

void show_input(const KitContext& kit, std::string_view plugin, const view_part::Input& input, ViewRenderState& state) {
    const Id id = input.target ? id_with(id_with(state.base_id, "input"), *input.target) : next_auto_id(state);
    if (input.target && input.suggest) {
        suggest_input(kit, plugin, id, input.hint, *input.target, state);
    } else {
        std::optional<std::string> text;
        if (input.secret) text = secret_input(kit, id, input.hint, state);
        else text = add_item_field(kit, id, input.hint);
        if (text && input.target) {
            gui().memory().insert<std::string>(id_with(id, "given"), *text);
            state.values.push_back({*input.target, PlainData(std::move(*text))});
        } else if (input.target && !input.secret) {
            // What is typed but not yet given goes to the script before a click.
            const std::string* typed = gui().memory().get<std::string>(id);
            const std::string now = typed ? std::string(trim_ascii_space(*typed)) : std::string();
            const std::string* given = gui().memory().get<std::string>(id_with(id, "given"));
            if (!now.empty() && (!given || *given != now)) state.pending_fields.push_back({id, *input.target, now});
        }
        if (ImGui::GetFocusID() == id || had_focus_last_pass(id) || field_is_editing(id)) state.focused = true;
    }
    vertical_gap(4.0f);
}

void show_choice(const KitContext& kit, std::string_view plugin, const view_part::Select& choice, bool segmented,
                 ViewRenderState& state) {
    const Id id = next_auto_id(state);
    const ImRect row = allocate_rect(available_width(), 30.0f);
    std::optional<std::size_t> picked;
    if (segmented) {
        std::vector<Segment> segments;
        for (const OptionItem& option : choice.options)
            segments.push_back({icon_or(plugin, option.icon, Icon{}), option.label});
        picked = segment_button(kit, row, id, segments, choice.selected);
    } else {
        std::vector<DropdownOption> options;
        for (const OptionItem& option : choice.options)
            options.push_back({.icon = icon_or(plugin, option.icon, Icon{}),
                               .label = option.label,
                               .detail = option.subline ? option.subline : option.detail,
                               .hint = option.subline ? option.detail : std::nullopt});
        picked = dropdown_popup(kit, row, id, options, choice.selected);
    }
    if (picked && *picked != choice.selected && *picked < choice.options.size() && choice.target)
        state.values.push_back({*choice.target, PlainData(choice.options[*picked].value)});
    vertical_gap(4.0f);
}

void show_fold(const KitContext& kit, std::string_view plugin, const view_part::Fold& fold, ViewRenderState& state) {
    const Id id = id_with(id_with(state.base_id, "fold"), fold.key.value_or(fold.title));
    FoldOpen& memory = gui().memory().get_or_insert<FoldOpen>(id, FoldOpen{fold.open});
    Response header = allocate(available_width(), 38.0f, id, Sense::clicks());
    ImDrawList* dl = region_painter();
    const ImRect& r = header.rect;
    const bool over = ImGui::IsMouseHoveringRect(r.Min, r.Max);
    if (over) fill(dl, r, 9.0f, kit.theme.hover);
    float right = show_row_actions(kit, r, id, fold.actions, over, std::nullopt, state);
    const float cy = r.GetCenter().y;
    kit_icon(kit.theme, dl, builtin(memory.open ? "chevron-down" : "chevron-right"),
             centred(ImVec2(r.Min.x + 10.0f, cy), 12.0f, 12.0f), kit.theme.text_faint);
    float x = r.Min.x + 24.0f;
    if (fold.icon) {
        kit_icon(kit.theme, dl, resolve_plugin_icon(plugin, *fold.icon), centred(ImVec2(x + 9.0f, cy), 18.0f, 18.0f),
                 view_color(kit.theme, plugin, fold.color).value_or(kit.theme.text));
        x += 26.0f;
    }
    if (fold.hint) {
        GalleyPtr hint = layout_face_text(kit.face, *fold.hint, kit.theme.text_muted, false, 12.5f, 500.0f,
                                          r.GetWidth() * 0.5f);
        draw_text(dl, hint, ImVec2(right - width_of(hint), cy - height_of(hint) * 0.5f), kit.theme.text_muted);
        right -= width_of(hint) + 12.0f;
    }
    GalleyPtr title = layout_face_text(kit.face, fold.title, kit.theme.heading, false, 14.0f, 650.0f,
                                       std::max(right - x, 20.0f));
    draw_text(dl, title, ImVec2(x, cy - height_of(title) * 0.5f), kit.theme.heading);
    report_widget(header, {.role = AccessRole::Button, .label = fold.title, .selected = memory.open, .value = std::string(memory.open ? "expanded" : "collapsed")});
    if (header.clicked) memory.open = !memory.open;
    if (memory.open) show_items(kit, plugin, fold.items, state);
}

void show_code(const KitContext& kit, const view_part::Code& code, ViewRenderState& state) {
    CodeSpansPtr spans;
    if (code.language) spans = highlight_lookup(state, *code.language, code.text);
    code_view(kit, code.text, spans, code.numbers);
}

void show_page(const KitContext& kit, std::string_view plugin, const view_part::Page& page, ViewRenderState& state) {
    const float width = available_width();
    if (page.icon) {
        const ImRect row = allocate_rect(width, 52.0f);
        icon_tile(kit, region_painter(), centred(row.GetCenter(), 52.0f, 52.0f), resolve_plugin_icon(plugin, *page.icon),
                  kit.theme.accent);
        vertical_gap(14.0f);
    }
    auto centred_text = [&](std::string_view text, float size, float weight, Color32 color, float wrap) {
        GalleyPtr g = layout_face_text(kit.face, text, color, false, size, weight, wrap);
        const ImRect rect = allocate_rect(width, height_of(g));
        draw_text(region_painter(), g, ImVec2(rect.GetCenter().x - width_of(g) * 0.5f, rect.Min.y), color);
    };
    centred_text(page.title, 20.0f, 650.0f, kit.theme.heading, width);
    if (page.message) {
        vertical_gap(6.0f);
        centred_text(*page.message, 14.0f, 400.0f, kit.theme.text_muted, width * 0.9f);
    }
    vertical_gap(18.0f);
    show_view_part(kit, plugin, *page.view, state);
}

// Moves, scales and fades what an element drew since `first_vertex`.
void shape_layer(ImDrawList* dl, int first_vertex, float opacity, ImVec2 shift, float scale) {
    if (dl == nullptr || first_vertex >= dl->VtxBuffer.Size) return;
    ImVec2 lo(FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX);
    for (int i = first_vertex; i < dl->VtxBuffer.Size; ++i) {
        lo = ImMin(lo, dl->VtxBuffer[i].pos);
        hi = ImMax(hi, dl->VtxBuffer[i].pos);
    }
    const ImVec2 centre = (lo + hi) * 0.5f;
    for (int i = first_vertex; i < dl->VtxBuffer.Size; ++i) {
        ImDrawVert& v = dl->VtxBuffer[i];
        if (scale != 1.0f) v.pos = centre + (v.pos - centre) * scale;
        v.pos = v.pos + shift;
        if (opacity < 1.0f) {
            const ImU32 a = (v.col >> IM_COL32_A_SHIFT) & 0xFF;
            const ImU32 faded = static_cast<ImU32>(std::lround(static_cast<float>(a) * opacity));
            v.col = (v.col & ~IM_COL32_A_MASK) | (faded << IM_COL32_A_SHIFT);
        }
    }
}

void show_entering(const KitContext& kit, std::string_view plugin, const view_part::Entering& entering, ViewRenderState& state) {
    const EnterMotion& m = entering.motion;
    std::vector<const ViewPart*> elements;
    const view_part::Column* column = std::get_if<view_part::Column>(&entering.inner->data);
    if (column && m.stagger > 0.0f)
        for (const ViewPart& item : column->items) elements.push_back(&item);
    else
        elements.push_back(entering.inner.get());
    const ClockNow now{ImGui::GetTime(), static_cast<std::uint64_t>(ImGui::GetFrameCount())};
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Id id = next_auto_id(state);
        const double start = m.delay + m.stagger * static_cast<double>(i);
        const double e = motion_clock(motion_tables(), motion_mode(), now, id);
        const double f = 0.8 * m.span;
        const double p = f <= 0.0 ? (e >= start ? 1.0 : 0.0) : std::clamp((e - start) / f, 0.0, 1.0);
        const float opacity = static_cast<float>(1.0 - std::pow(1.0 - p, 3.0));
        ImVec2 shift(0, 0);
        float scale = 1.0f;
        if (e < start + m.span) {
            gui().request_repaint();
            const float q = ease_value(m.ease, m.span <= 0.0f ? (e >= start ? 1.0f : 0.0f)
                                                               : static_cast<float>(std::clamp((e - start) / m.span, 0.0, 1.0)));
            switch (m.kind) {
                case EnterMotion::Kind::Fade: break;
                case EnterMotion::Kind::Rise: shift.y = 10.0f * (1.0f - q); break;
                case EnterMotion::Kind::Slide: shift.x = -14.0f * (1.0f - q); break;
                case EnterMotion::Kind::Pop: scale = 0.94f + 0.06f * q; break;
            }
        }
        ImDrawList* dl = region_painter();
        const int first = dl ? dl->VtxBuffer.Size : 0;
        ImGui::PushID(static_cast<int>(id));
        show_view_part(kit, plugin, *elements[i], state);
        ImGui::PopID();
        shape_layer(dl, first, opacity, shift, scale);
    }
}

}  // namespace

Id next_auto_id(ViewRenderState& state) {
    ++state.counter;
    return id_with(state.base_id, state.counter);
}

Icon resolve_plugin_icon(std::string_view plugin, std::string_view name) {
    if (name.find('.') == std::string_view::npos)
        if (auto own = icon_from_name(fmt::format("{}.{}", plugin, name))) return *own;
    return resolve_action_icon(name);
}

Icon resolve_action_icon(std::string_view name) {
    if (auto icon = icon_from_name(name)) return *icon;
    return builtin("plugin");
}

std::optional<Color32> view_color(const Theme& theme, std::string_view plugin, const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    if (text->starts_with("#")) {
        if (auto c = parse_hex_color(*text)) return Color32::from_color(*c);
        return std::nullopt;
    }
    if (auto c = theme_color_by_key(theme, *text)) return c;
    return theme_color_by_key(theme, fmt::format("{}/{}", plugin, *text));
}

Tone view_tone(std::string_view text) {
    if (text == "soft") return Tone::Soft;
    if (text == "primary") return Tone::Primary;
    if (text == "danger") return Tone::Danger;
    if (text == "tag") return Tone::Tag;
    return Tone::Plain;
}

std::string format_amount(std::string_view unit, double x) {
    std::string number = x == std::trunc(x) || !std::isfinite(x) ? fmt::format("{:.0f}", x) : fmt::format("{:.1f}", x);
    if (unit.empty()) return number;
    return number + (starts_with_letter_or_digit(unit) ? " " : "") + std::string(unit);
}

std::string range_value_text(double x, std::string_view unit) {
    const double whole = std::round(x);
    const std::string number =
        std::fabs(x) >= 100.0 || std::fabs(x - whole) < 1e-9 ? fmt::format("{:.0f}", whole) : fmt::format("{:.1f}", x);
    return number + std::string(unit);
}

std::size_t grid_columns(float width, float gap, float min, std::size_t items) {
    std::size_t n = static_cast<std::size_t>(std::max(std::floor((width + gap) / (min + gap)), 0.0f));
    n = std::max<std::size_t>(n, 1);
    return std::min(n, std::max<std::size_t>(items, 1));
}

std::size_t metric_columns(float width) {
    const float c = std::floor((width + 8.0f) / 126.0f);
    return static_cast<std::size_t>(std::clamp(c, 1.0f, 4.0f));
}

float show_row_actions(const KitContext& kit, const ImRect& row, Id base, std::span<const ActionItem> actions,
                       bool row_hovered, std::optional<Color32> backdrop, ViewRenderState& state) {
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (actions[i].lit || row_hovered) shown.push_back(i);
    if (shown.empty()) return row.Max.x - 8.0f;
    ImDrawList* dl = region_painter();
    const float count = static_cast<float>(shown.size());
    if (backdrop) fill(dl, ImRect(row.Max.x - (28.0f * count + 8.0f), row.Min.y, row.Max.x, row.Max.y), 9.0f, *backdrop);
    const float cy = row.GetCenter().y;
    float left = row.Max.x - 4.0f - 26.0f * count - 2.0f * (count - 1.0f);
    const float leftmost = left;
    for (std::size_t index : shown) {
        const ActionItem& action = actions[index];
        const ImRect rect(left, cy - 13.0f, left + 26.0f, cy + 13.0f);
        Response r = interact(rect, id_with(id_with(base, "action"), index), Sense::clicks());
        if (r.hovered) fill(dl, rect, 6.0f, kit.theme.hover);
        const Color32 tint = action.lit ? kit.theme.accent : (r.hovered ? kit.theme.text : kit.theme.text_muted);
        kit_icon(kit.theme, dl, resolve_action_icon(action.icon), centred(rect.GetCenter(), 16.0f, 16.0f), tint);
        if (action.tip) show_tooltip(kit, r, *action.tip);
        report_widget(r, {.role = AccessRole::Button, .label = action.tip.value_or(action.icon)});
        if (r.clicked) state.actions.push_back(action.target);
        left += 28.0f;
    }
    return leftmost - 8.0f;
}

std::optional<std::string> secret_input(const KitContext& kit, Id id, std::string_view hint, ViewRenderState& state) {
    ViewFieldTexts throwaway;
    ViewFieldTexts& fields = state.fields ? *state.fields : throwaway;
    ViewFieldTexts::Field& field = fields.fields[id];
    EditResponse r = text_input({.kit = kit, .id = id, .buffer = field.text, .placeholder = hint, .secret = true,
                                 .show_hide = true});
    if (r.has_focus) state.focused = true;
    if (!enter_submitted(r) || field.text.empty()) return std::nullopt;
    std::string taken = field.text;
    sodium_wipe(field.text);
    return taken;
}

void suggest_input(const KitContext& kit, std::string_view plugin, Id id, std::string_view hint,
                   std::string_view target, ViewRenderState& state) {
    ViewFieldTexts throwaway;
    ViewFieldTexts& fields = state.fields ? *state.fields : throwaway;
    ViewFieldTexts::Field& field = fields.fields[id];
    const std::string before = field.text;
    bool submitted = false;
    EditResponse r = view_input_field(kit, id, field.text, hint, submitted);
    if (r.has_focus) state.focused = true;
    if (field.text != before) {
        field.changed = state.now;
        field.dismissed = false;
    }
    const std::string query(trim_ascii_space(field.text));
    if (!query.empty() && query != field.reported) {
        const double due = field.changed + kSuggestPause;
        if (state.now >= due) {
            state.queries.emplace_back(std::string(target), query);
            field.reported = query;
        } else {
            gui().request_repaint_after(due - state.now);
        }
    }
    std::optional<PlainData> value;
    auto answer = state.suggestions.find(target);
    const bool usable = answer != state.suggestions.end() && answer->second.query == field.reported &&
                        !answer->second.items.empty();
    if (usable && !field.dismissed && (r.has_focus || field.popup_hovered)) {
        const auto& items = answer->second.items;
        if (key_pressed(Key::Escape)) field.dismissed = true;
        if (key_pressed(Key::ArrowDown)) field.highlighted = std::min(field.highlighted + 1, items.size() - 1);
        if (key_pressed(Key::ArrowUp) && field.highlighted > 0) --field.highlighted;
        const ImRect anchor = r.rect;
        const float height = std::min(280.0f, 34.0f * static_cast<float>(items.size()) + 8.0f);
        const ImRect list(anchor.Min.x + 4.0f, anchor.Max.y + 4.0f, anchor.Max.x - 4.0f, anchor.Max.y + 4.0f + height);
        ImGui::SetNextWindowPos(list.Min);
        ImGui::SetNextWindowSize(list.GetSize());
        ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                 ImGuiWindowFlags_Tooltip;
        const std::string name = fmt::format("##suggest{:x}", id);
        ImGui::Begin(name.c_str(), nullptr, flags);
        field.popup_hovered = ImGui::IsWindowHovered();
        fill(ImGui::GetWindowDrawList(), list, 8.0f, kit.theme.raised);
        std::vector<Suggestion> rows;
        for (const ListItem& item : items) {
            if (item.view) rows.emplace_back(CardSuggestion{});
            else rows.emplace_back(PlainSuggestion{item.text, item.detail, item.icon ? item.icon : std::string("plugin")});
        }
        const SuggestionHooks hooks{
            .card = [&](const KitContext& k, Id row_id, std::size_t index, bool selected) {
                return view_card_button(k, plugin, *items[index].view, selected, row_id);
            },
            .icon = [](std::string_view owner, std::string_view name) -> std::optional<Icon> {
                return resolve_plugin_icon(owner, name);
            },
        };
        if (auto picked = suggestion_rows(kit, rows, plugin, field.highlighted, hooks); picked && *picked < items.size())
            value = items[*picked].value;
        ImGui::End();
    } else {
        field.popup_hovered = false;
    }
    if (!value && submitted && !query.empty()) value = PlainData(query);
    if (value) {
        state.values.push_back({std::string(target), std::move(*value)});
        state.used.emplace_back(target);
        sodium_wipe(field.text);
        field.reported.clear();
        field.highlighted = 0;
    }
}

bool view_card_button(const KitContext& kit, std::string_view plugin, const ViewPart& part, bool selected, Id id) {
    ImDrawList* dl = region_painter();
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = available_width();
    dl->ChannelsSplit(2);
    dl->ChannelsSetCurrent(1);
    ViewRenderState own;
    own.base_id = id;
    ImGui::PushID(static_cast<int>(id));
    const float height = in_cell(top.x + 8.0f, top.y + 5.0f, std::max(width - 16.0f, 1.0f),
                                 [&] { show_view_part(kit, plugin, part, own); });
    ImGui::PopID();
    ImGui::SetCursorScreenPos(top);
    Response r = allocate(width, height + 10.0f, id, Sense::clicks());
    dl->ChannelsSetCurrent(0);
    if (selected || r.hovered) fill(dl, r.rect, 6.0f, kit.theme.hover);
    dl->ChannelsMerge();
    return r.clicked;
}

void show_view_part(const KitContext& kit, std::string_view plugin, const ViewPart& part, ViewRenderState& state) {
    std::visit(
        Overloaded{
            [&](const view_part::Column& p) { show_items(kit, plugin, p.items, state); },
            [&](const view_part::Columns& p) { show_columns(kit, plugin, p, state); },
            [&](const view_part::Caption& p) { section_title(kit, upper_text(p.text), 0.0f); },
            [&](const view_part::Note& p) {
                hint_text(kit, p.text, view_color(kit.theme, plugin, p.color).value_or(kit.theme.text_faint),
                          icon_or(plugin, p.icon, Icon{}));
            },
            [&](const view_part::Header& p) {
                icon_summary(kit, resolve_plugin_icon(plugin, p.icon),
                             view_color(kit.theme, plugin, p.tint).value_or(kit.theme.accent), p.title,
                             p.subtitle ? std::optional<std::string_view>(*p.subtitle) : std::nullopt);
            },
            [&](const view_part::Fact& p) { fact_row(kit, icon_or(plugin, p.icon, Icon{}), p.name, p.value); },
            [&](const view_part::Stats& p) {
                std::vector<StatTile> tiles;
                for (const StatItem& item : p.items) tiles.push_back({item.value, item.label});
                stat_tiles(kit, tiles);
            },
            [&](const view_part::Chips& p) {
                const Id id = next_auto_id(state);
                std::vector<Chip> chips;
                for (const std::string& text : p.chips) chips.push_back({.label = text, .plain = text.starts_with("#")});
                ChipsResponse r = chips_field(kit, id, chips, 0.0f);
                if (r.clicked && p.target && *r.clicked < p.chips.size())
                    state.actions.push_back(fmt::format("{}:{}", *p.target, p.chips[*r.clicked]));
            },
            [&](const view_part::Row& p) { show_row(kit, plugin, p, state); },
            [&](const view_part::Block& p) {
                NoteCard card{.title = p.title,
                              .subtitle = p.subtitle,
                              .icon = resolve_plugin_icon(plugin, p.icon),
                              .kit = kit,
                              .id = next_auto_id(state)};
                for (const std::string& line : p.lines)
                    card.lines.push_back(CardLine{.spans = {TextSpan{.text = line, .color = kit.theme.text_muted}}});
                if (note_link_row(std::move(card)).clicked && p.target) state.actions.push_back(*p.target);
            },
            [&](const view_part::Progress& p) {
                progress_bar(kit, static_cast<float>(p.value), view_color(kit.theme, plugin, p.color).value_or(kit.theme.accent));
            },
            [&](const view_part::Button& p) { show_button(kit, plugin, p, state); },
            [&](const view_part::Empty& p) {
                EmptyState empty{.icon = resolve_plugin_icon(plugin, p.icon),
                                 .kit = kit,
                                 .title = p.title,
                                 .description = p.body ? std::optional<std::string_view>(*p.body) : std::nullopt,
                                 .button_label = p.action ? std::optional<std::string_view>(*p.action) : std::nullopt};
                if (empty_state(empty) && p.target) state.actions.push_back(*p.target);
            },
            [&](const view_part::Divider&) { divider_line(kit); },
            [&](const view_part::Space& p) { vertical_gap(std::round(p.size * 32.0f) / 32.0f); },
            [&](const view_part::Switch& p) { show_switch(kit, plugin, p, state); },
            [&](const view_part::Check& p) { show_check(kit, p, state); },
            [&](const view_part::Input& p) { show_input(kit, plugin, p, state); },
            [&](const view_part::Segmented& p) { show_choice(kit, plugin, p, true, state); },
            [&](const view_part::Select& p) { show_choice(kit, plugin, p, false, state); },
            [&](const view_part::Pill& p) {
                const ImRect row = allocate_rect(available_width(), 26.0f);
                chip_button(kit, row.Min.x, row.GetCenter().y, p.text, Icon{}, view_tone(p.tone));
            },
            [&](const view_part::Sparkline& p) { sparkline(kit, p.values, p.unit, 84.0f); },
            [&](const view_part::Tiles& p) { show_tiles(kit, plugin, p, state); },
            [&](const view_part::Range& p) { show_range(kit, plugin, p); },
            [&](const view_part::Fold& p) { show_fold(kit, plugin, p, state); },
            [&](const view_part::Bars& p) { show_bars(kit, plugin, p); },
            [&](const view_part::Metrics& p) { show_metrics(kit, plugin, p); },
            [&](const view_part::Markdown& p) { markdown_view(kit, p.text); },
            [&](const view_part::Code& p) { show_code(kit, p, state); },
            [&](const view_part::Lanes& p) { show_lanes(kit, p, state); },
            [&](const view_part::Page& p) { show_page(kit, plugin, p, state); },
            [&](const view_part::Entering& p) { show_entering(kit, plugin, p, state); },
            [&](const view_part::Error& p) { error_line(kit, p.text); },
        },
        part.data);
}

}  // namespace tavrik
