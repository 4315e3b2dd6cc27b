#include "ui/kit/widgets/dropdown.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_builders.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/option_lists.h"
#include "ui/kit/widgets/text_fields.h"
#include "ui/kit/widgets/widget_geometry.h"

namespace tavrik {

namespace {

struct ButtonState {
    Response response;
    bool& open;
    bool opening = false;
};

ButtonState dropdown_button(const KitContext& kit, const ImRect& rect, Id id,
                            std::span<const DropdownOption> options, std::size_t selected) {
    Response r = interact(rect, id, Sense::clicks());
    const DropdownOption* current = selected < options.size() ? &options[selected] : nullptr;
    report_widget(r, {.role = AccessRole::ComboBox, .value = current ? current->label : std::string()});
    point_when_hovered(r);
    bool& open = gui().memory().get_or_insert<bool>(id_with(id, "open"), false);
    bool opening = false;
    if (r.clicked) {
        open = !open;
        opening = open;
    }
    paint_dropdown_button(kit.theme, kit.face, rect, r, current, open);
    return {r, open, opening};
}

bool left_behind(const Response& card, const ImRect& anchor) {
    if (key_pressed_any(Key::Escape)) return true;
    auto at = pointer_pressed_at();
    return at && !card.rect.Contains(*at) && !anchor.Contains(*at);
}

// Closes the list on a press outside the card and the button, or on Escape.
void close_when_left(bool& open, const Response& card, const ImRect& button) {
    if (left_behind(card, button)) open = false;
}

ImRect screen_rect() {
    const ImVec2 s = gui().screen_size();
    return ImRect(0, 0, s.x, s.y);
}

}  // namespace

float option_list_height(std::span<const DropdownOption> options) {
    float h = 0.0f;
    for (std::size_t i = 0; i < options.size(); ++i) {
        h += options[i].hint ? 44.0f : 30.0f;
        if (i > 0 && options[i].separator_above) h += 9.0f;
    }
    return h + 12.0f;
}

void paint_dropdown_button(const Theme& t, const FontFace& face, const ImRect& rect,
                           const Response& button, const DropdownOption* selected, bool open) {
    ImDrawList* dl = region_painter();
    fill(dl, rect, 6.0f, open || button.hovered ? t.active : t.hover);
    const float mid = rect.GetCenter().y;
    float x = rect.Min.x + 10.0f;
    if (selected && selected->icon.present()) {
        kit_icon(t, dl, selected->icon, centred({x + 7.0f, mid}, 14, 14), t.text_muted);
        x += 22.0f;
    }
    if (selected) {
        GalleyPtr g = layout_face_text(face, selected->label, t.text, false, 13.0f, 500.0f,
                                       rect.Max.x - 30.0f - x);
        draw_text(dl, g, {x, mid - height_of(g) / 2}, t.text);
    }
    kit_icon(t, dl, kit_icons::chevron_down, centred({rect.Max.x - 13.0f, mid}, 12, 12), t.text_faint);
}

Response floating_card(const FloatingPlacement& p, const KitContext& kit, float radius, float margin,
                       const std::function<void()>& content) {
    char name[40];
    std::snprintf(name, sizeof name, "##floating-%08x", p.id);
    ImGui::SetNextWindowPos(p.pos);
    if (p.size) ImGui::SetNextWindowSize(*p.size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(margin, margin));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                             ImGuiWindowFlags_NoNav;
    if (!p.size) flags |= ImGuiWindowFlags_AlwaysAutoResize;
    ImGui::Begin(name, nullptr, flags);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGui::BringWindowToDisplayFront(window);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImDrawListSplitter splitter;
    splitter.Split(dl, 2);
    splitter.SetCurrentChannel(dl, 1);
    if (content) content();
    splitter.SetCurrentChannel(dl, 0);
    const ImRect rect(window->Pos, ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y));
    dl->PushClipRectFullScreen();
    card_frame(kit.theme, 1, kit.theme.raised, radius, margin).paint(dl, rect);
    dl->PopClipRect();
    splitter.Merge(dl);
    Response r;
    r.id = p.id;
    r.rect = rect;
    r.hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows);
    ImGui::End();
    ImGui::PopStyleVar(3);
    return r;
}

FloatingPopup floating_popup(const FloatingPlacement& placement, const ImRect& anchor, const KitContext& kit,
                             float radius, float margin, const std::function<void()>& content) {
    FloatingPopup out;
    out.card = floating_card(placement, kit, radius, margin, content);
    out.dismissed = left_behind(out.card, anchor);
    return out;
}

std::optional<std::size_t> dropdown(const KitContext& kit, const ImRect& rect, Id id,
                                    std::span<const std::string> texts, std::size_t selected) {
    std::vector<DropdownOption> options;
    options.reserve(texts.size());
    for (const auto& t : texts) options.push_back({.icon = {}, .label = t});
    return dropdown_popup(kit, rect, id, options, selected);
}

std::optional<std::size_t> dropdown_popup(const KitContext& kit, const ImRect& rect, Id id,
                                           std::span<const DropdownOption> options,
                                           std::size_t selected) {
    ButtonState button = dropdown_button(kit, rect, id, options, selected);
    if (!button.open) return std::nullopt;

    const Theme& t = kit.theme;
    const bool any_icon = std::any_of(options.begin(), options.end(),
                                      [](const DropdownOption& o) { return o.icon.present(); });
    const float lead = any_icon ? 34.0f : 12.0f;
    float widest = 0.0f;
    for (const DropdownOption& o : options) {
        float line_w = text_width(kit, o.label, 13.0f, 560.0f);
        if (o.detail) line_w += text_width(kit, *o.detail, 11.5f, 500.0f) + 14.0f;
        const float hint_w = o.hint ? text_width(kit, *o.hint, 11.5f, 450.0f) : 0.0f;
        widest = std::max({widest, line_w, hint_w});
    }
    const float width = std::min(std::max({lead + widest + 30.0f, rect.GetWidth(), 140.0f}), 380.0f);
    const float height = option_list_height(options);
    const ImRect screen = screen_rect();
    const PopupPlacement place = place_popup(rect.Min, rect.Max, width, height, screen.Min, screen.Max);

    std::optional<std::size_t> picked;
    const Id list_id = id_with(id, "list");
    Response card = floating_card({list_id, place.pos, ImVec2(width, place.height)}, kit, 10.0f, 6.0f, [&] {
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::BeginChild(id_with(list_id, "scroll"), ImVec2(width - 12.0f, place.inner_height), false,
                          ImGuiWindowFlags_NoBackground);
        picked = dropdown_list_body(kit, options, selected, any_icon);
        ImGui::EndChild();
        ImGui::PopStyleVar();
    });
    (void)t;
    close_when_left(button.open, card, rect);
    if (picked) button.open = false;
    if (picked && *picked != selected) return picked;
    return std::nullopt;
}

std::optional<std::size_t> search_dropdown(const KitContext& kit, const ImRect& rect, Id id,
                                           std::span<const DropdownOption> options,
                                           std::size_t selected, std::string_view placeholder) {
    ButtonState button = dropdown_button(kit, rect, id, options, selected);
    if (!button.open) return std::nullopt;
    GuiContext& g = gui();
    const Id query_id = id_with(id, "query");
    std::string query;
    if (!button.opening)
        if (const std::string* kept = g.memory().get<std::string>(query_id)) query = *kept;

    const float width = std::max(rect.GetWidth(), 280.0f);
    const float list_h = static_cast<float>(std::min<std::size_t>(std::max<std::size_t>(options.size(), 1), 12)) * 30.0f;
    const float height = list_h + 36.0f + 12.0f;
    const ImRect screen = screen_rect();
    const PopupPlacement place = place_popup(rect.Min, rect.Max, width, height, screen.Min, screen.Max);
    const bool any_icon = std::any_of(options.begin(), options.end(),
                                      [](const DropdownOption& o) { return o.icon.present(); });

    std::optional<std::size_t> picked;
    const Id list_id = id_with(id, "list");
    Response card = floating_card({list_id, place.pos, ImVec2(width, place.height)}, kit, 10.0f, 6.0f, [&] {
        const std::vector<std::size_t> matches = filter_options(options, query);
        picked = search_list_body(kit, {.field_id = list_id,
                                        .query = query,
                                        .hint = placeholder,
                                        .focus_request = button.opening,
                                        .options = options,
                                        .matches = matches,
                                        .list_height = list_h,
                                        .current = selected,
                                        .icon_column = any_icon});
    });
    g.memory().insert<std::string>(query_id, query);
    close_when_left(button.open, card, rect);
    if (picked) button.open = false;
    if (picked && *picked != selected) return picked;
    return std::nullopt;
}

}  // namespace tavrik
