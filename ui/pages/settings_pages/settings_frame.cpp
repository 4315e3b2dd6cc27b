#include "ui/pages/settings_pages/settings_frame.h"

#include <cmath>
#include <vector>

#include "perf/collector.h"
#include "ui/kit/gui/region.h"
#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/paint/frame.h"
#include "ui/kit/paint/icon_kind.h"
#include "ui/pages/settings_pages/page_helpers.h"
#include "ui/kit/text/galley_paint.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"

namespace tavrik {
namespace {

constexpr float nav_width = 196.0f;

// A strip 9 high with a 1-point border line across its middle, inset 6 at both ends.
void nav_separator(const KitContext& kit) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::Dummy(ImVec2(width, 9.0f));
    ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x + 6.0f, at.y + 4.5f), ImVec2(at.x + width - 6.0f, at.y + 4.5f),
                                        kit.theme.border.to_imgui(), 1.0f);
}

void frame_gap(float height) { ImGui::Dummy(ImVec2(1.0f, height)); }

// A vertical scroll area at content with the clip widened to clip_min_x … clip_max_x.
void scroll_area(const ImRect& content, float clip_min_x, float clip_max_x, Id id, const std::function<void()>& body) {
    ImVec2 saved = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(content.Min);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::BeginChild(static_cast<ImGuiID>(id), content.GetSize(), false,
                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar();
    ImGuiWindow* child = ImGui::GetCurrentWindow();
    const ImRect child_clip = child->ClipRect;
    const ImRect wide(clip_min_x, child_clip.Min.y, clip_max_x, child_clip.Max.y);
    ImGui::PushClipRect(wide.Min, wide.Max, false);
    child->ClipRect = wide;
    if (body) body();
    ImGui::PopClipRect();
    child->ClipRect = child_clip;
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::SetCursorScreenPos(saved);
}

Response hinted_icon_button(const KitContext& kit, const ImRect& rect, std::string_view id, IconKind icon,
                            std::string_view hint) {
    Response r = icon_button(kit.theme, rect, make_id(id), Icon(icon));
    show_tooltip(kit, r, hint);
    return r;
}

// Leaves the open page for k, or takes the open page back from its sub-view.
void select_page(SettingsPages& window, std::size_t k) {
    if (k == window.current) {
        window.open_page().back();
    } else if (k < window.pages.size()) {
        window.open_page().leave();
        window.current = k;
    }
}

}  // namespace

float settings_pinned_block_height(std::size_t pinned_pages) {
    return pinned_pages == 0 ? 0.0f : 34.0f * static_cast<float>(pinned_pages) + 9.0f;
}

bool settings_nav_row(const KitContext& kit, const SettingsPage& page, bool selected) {
    const std::string title = page.title();
    ListRow row{.kit = kit};
    row.leading = Leading::of_icon(page.icon());
    row.label = title;
    row.selected = selected;
    ImGui::PushID(page.id().c_str());
    const auto [response, trailing] = menu_row(row);
    ImGui::PopID();
    (void)trailing;
    return response.clicked;
}

std::optional<std::size_t> settings_nav_list(const KitContext& kit, const SettingsPages& window) {
    std::optional<std::size_t> clicked;
    std::vector<std::size_t> plugin_pages;
    frame_gap(4.0f);
    for (std::size_t i = 0; i < window.pages.size(); ++i) {
        const SettingsPage& page = *window.pages[i];
        if (page.pinned()) continue;
        if (i >= window.builtin_count) {
            plugin_pages.push_back(i);
            continue;
        }
        if (settings_nav_row(kit, page, i == window.current)) clicked = i;
    }
    if (!plugin_pages.empty()) {
        frame_gap(4.0f);
        nav_separator(kit);
        section_title(kit, "PLUGINS", 12.0f);
        for (std::size_t i : plugin_pages) {
            if (settings_nav_row(kit, *window.pages[i], i == window.current)) clicked = i;
        }
    }
    frame_gap(4.0f);
    return clicked;
}

void settings_body(SettingsPages& window, PageContext& context, const ImRect& r) {
    const ImRect content(ImVec2(r.Min.x + 232.0f, r.Min.y + 72.0f), ImVec2(r.Max.x - 18.0f, r.Max.y - 16.0f));
    const Id id = id_with(make_id("settings-body"), static_cast<std::uint64_t>(window.current));
    SettingsPage& page = window.open_page();
    scroll_area(content, r.Min.x + 224.0f, r.Max.x - 10.0f, id, [&] {
        const float column = std::round((ImGui::GetContentRegionAvail().x - 18.0f) * 32.0f) / 32.0f;
        ImGui::PushItemWidth(column);
        ImGui::BeginGroup();
        ImGui::Dummy(ImVec2(column, 0.0f));
        context.open_path.reset();
        const PerfSpan span = begin_span("settings page");
        page.ui(context);
        end_span(span);
        ImGui::EndGroup();
        ImGui::PopItemWidth();
    });
}

void settings_frame(SettingsPages& window, PageContext& context, const SettingsFrameInputs& inputs) {
    if (window.pages.empty()) return;
    if (window.current >= window.pages.size()) window.current = 0;
    const KitContext kit = context.kit();
    const Theme& t = context.theme;
    GuiContext& g = gui();

    // 1. The window card, its shadow drawn outside the window.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImRect r(origin, origin + inputs.size);
    ImGui::Dummy(inputs.size);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRect(r.Min - ImVec2(32, 32), r.Max + ImVec2(32, 32), false);
    Frame card;
    card.fill = t.bg;
    card.corner_radii = CornerRadii::same(14.0f);
    card.shadow = card_shadow(t, 2);
    card.stroke_width = 1.0f;
    card.stroke_color = t.border;
    card.paint(dl, r);
    dl->PopClipRect();

    // 2. Navigation column.
    dl->AddRectFilled(ImVec2(r.Min.x + 1.0f, r.Min.y + 1.0f), ImVec2(r.Min.x + nav_width, r.Max.y - 1.0f),
                      t.chrome.to_imgui(), 13.0f, ImDrawFlags_RoundCornersLeft);
    dl->AddLine(ImVec2(r.Min.x + nav_width, r.Min.y + 1.0f), ImVec2(r.Min.x + nav_width, r.Max.y - 1.0f),
                t.border.to_imgui(), 1.0f);

    // 3. Caption.
    GalleyPtr caption = layout_face_text(context.face, "Settings", t.text_faint, false, 12.0f, 600.0f, nav_width);
    paint_galley(dl, r.Min + ImVec2(22.0f, 22.0f), caption, t.text_faint);

    // 4-7. Navigation list and the pinned block.
    std::vector<std::size_t> pinned;
    for (std::size_t i = 0; i < window.pages.size(); ++i) {
        if (window.pages[i]->pinned()) pinned.push_back(i);
    }
    const float block = settings_pinned_block_height(pinned.size());
    std::optional<std::size_t> clicked;
    const ImRect nav(ImVec2(r.Min.x + 10.0f, r.Min.y + 46.0f), ImVec2(r.Min.x + 186.0f, r.Max.y - 12.0f - block));
    scroll_area(nav, r.Min.x + 1.0f, r.Min.x + 195.0f, make_id("settings-nav"), [&] {
        if (auto k = settings_nav_list(kit, window)) clicked = k;
    });
    if (!pinned.empty()) {
        const ImRect pin(ImVec2(r.Min.x + 10.0f, r.Max.y - 14.0f - block), ImVec2(r.Min.x + 186.0f, r.Max.y - 14.0f));
        child_region(pin, make_id("settings-pinned"), {}, [&] {
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
            nav_separator(kit);
            for (std::size_t i : pinned) {
                if (settings_nav_row(kit, *window.pages[i], i == window.current)) clicked = i;
            }
            ImGui::PopStyleVar();
        });
    }

    // 8-9. The clicked entry.
    if (clicked) select_page(window, *clicked);

    // 10-11. Window buttons.
    const ImRect close_rect(ImVec2(r.Max.x - 26.0f - 12.0f, r.Min.y + 26.0f - 12.0f),
                            ImVec2(r.Max.x - 26.0f + 12.0f, r.Min.y + 26.0f + 12.0f));
    if (hinted_icon_button(kit, close_rect, "settings-close", IconKind::Close, "Close").clicked) {
        context.push(settings_action::Close{});
    }
    const ImRect zoom_rect(close_rect.Min - ImVec2(30.0f, 0.0f), close_rect.Max - ImVec2(30.0f, 0.0f));
    const Response zoom = inputs.maximised
                              ? hinted_icon_button(kit, zoom_rect, "settings-zoom", IconKind::Restore, "Restore")
                              : hinted_icon_button(kit, zoom_rect, "settings-zoom", IconKind::Maximize, "Maximize");
    if (zoom.clicked) {
        toggle_settings_zoom(g, context.settings, inputs.maximised, inputs.size);
        context.push(settings_action::Changed{});
    }

    // 12. Heading.
    {
        SettingsPage& page = window.open_page();
        const float x = r.Min.x + 232.0f;
        const float y = r.Min.y + 24.0f;
        const float right = r.Max.x - 36.0f;
        if (std::optional<std::string> sub = page.sub_title()) {
            const ImRect back_rect(ImVec2(x - 5.0f, y - 1.0f), ImVec2(x - 5.0f + 24.0f, y - 1.0f + 24.0f));
            const Response back =
                hinted_icon_button(kit, back_rect, "settings-back", IconKind::ArrowLeft, "Back to " + page.title());
            dialog_heading(kit, *sub, std::nullopt, x + 28.0f, y, right - x - 28.0f);
            if (back.clicked) page.back();
        } else {
            dialog_heading(kit, page.title(), std::nullopt, x, y, right - x);
        }
    }

    // 13-14. Body, then the page path it asked for.
    settings_body(window, context, r);
    if (context.open_path) {
        const std::string path = std::move(*context.open_path);
        context.open_path.reset();
        split_page_path(window, path);
    }

    // 15. Resize grip.
    const GripResult grip = settings_grip(r, inputs.smallest, inputs.largest);
    if (grip.resized) context.settings.settings_size = SettingsSize{grip.resized->x, grip.resized->y};
    if (grip.double_clicked) {
        toggle_settings_zoom(g, context.settings, inputs.maximised, inputs.size);
        context.push(settings_action::Changed{});
    }
    if (grip.drag_ended) context.push(settings_action::Changed{});
}

}  // namespace tavrik
