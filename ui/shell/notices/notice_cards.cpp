#include "ui/shell/notices/notice_cards.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/notice_card.h"
#include "ui/kit/widgets/placed_panels.h"

namespace tavrik {
namespace {

constexpr float card_width = 340.0f;
constexpr double entrance_seconds = 0.18;
constexpr double hover_grace = 1.5;

Icon kind_icon(NoticeKind kind) {
    switch (kind) {
        case NoticeKind::Info:
            return *builtin_icon("info");
        case NoticeKind::Success:
            return *builtin_icon("check");
        case NoticeKind::Warning:
        case NoticeKind::Error:
            return *builtin_icon("alert");
    }
    return *builtin_icon("info");
}

Color32 kind_colour(const Theme& theme, NoticeKind kind) {
    switch (kind) {
        case NoticeKind::Info:
            return theme.accent;
        // The theme has no separate success key yet; its success callout colour stands in.
        case NoticeKind::Success:
            return theme.callout_success;
        case NoticeKind::Warning:
            return theme.warning;
        case NoticeKind::Error:
            return theme.danger;
    }
    return theme.accent;
}

struct CardOutcome {
    ImRect rect;
    std::optional<std::size_t> action;
    bool closed = false;
    bool pointer_over = false;
};

CardOutcome draw_card(const KitContext& kit, const ShownNotice& card, std::size_t position,
                      ImVec2 corner, float opacity) {
    const std::string name = "##notice-" + std::to_string(position);
    const Id id = id_with(make_id("notice"), static_cast<std::uint64_t>(position));
    ImGui::SetNextWindowPos(corner, ImGuiCond_Always, ImVec2(1.0f, 1.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin(name.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_AlwaysAutoResize);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGui::BringWindowToDisplayFront(window);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int first_vertex = dl->VtxBuffer.Size;
    std::vector<std::string> labels;
    labels.reserve(card.notice.actions.size());
    for (const NoticeAction& a : card.notice.actions) labels.push_back(a.label);
    const Notice& n = card.notice;
    const CardResponse r = closable_card({
        .actions = std::move(labels),
        .icon = kind_icon(n.kind),
        .icon_tint = kind_colour(kit.theme, n.kind),
        .kit = kit,
        .id = id,
        .body = n.text,
        .title = n.heading ? std::optional<std::string_view>(*n.heading) : std::nullopt,
        .width = card_width,
        .close_on_hover = card.expires.has_value(),
    });
    fade_painted(dl, first_vertex, opacity);
    CardOutcome out{window->Rect(), r.action, r.dismissed, r.pointer_over};
    ImGui::End();
    ImGui::PopStyleVar(2);
    return out;
}

}  // namespace

std::optional<NoticeWhat> show_notices(NoticeCenter& center, const KitContext& kit, float x,
                                       float y) {
    GuiContext& g = gui();
    const double now = g.time();
    // A card still under the pointer must not run out in the ageing below, even when this
    // frame comes later than its expiry.
    auto& last_rects = g.memory().get_or_insert<std::vector<std::pair<std::uint64_t, ImRect>>>(
        make_id("notice-rects"));
    if (const auto pointer = pointer_position())
        for (ShownNotice& card : center.shown)
            for (const auto& [id, rect] : last_rects)
                if (id == card.id && card.expires && rect.Contains(*pointer))
                    card.expires = std::max(*card.expires, now + hover_grace);
    last_rects.clear();
    age_notices(center, now);
    std::optional<NoticeWhat> answer;
    std::vector<std::uint64_t> taken_off;
    float bottom = y;
    for (std::size_t k = 0; k < center.shown.size(); ++k) {
        ShownNotice& card = center.shown[center.shown.size() - 1 - k];
        const double t = std::clamp((now - card.shown_at) / entrance_seconds, 0.0, 1.0);
        const auto e = static_cast<float>(1.0 - std::pow(1.0 - t, 3.0));
        if (e < 1.0f) g.request_repaint();
        const CardOutcome out = draw_card(kit, card, k, ImVec2(x + (1.0f - e) * 24.0f, bottom), e);
        last_rects.emplace_back(card.id, out.rect);
        if (out.pointer_over && card.expires)
            card.expires = std::max(*card.expires, now + hover_grace);
        if (out.action && *out.action < card.notice.actions.size()) {
            answer = card.notice.actions[*out.action].what;
            taken_off.push_back(card.id);
        } else if (out.closed) {
            taken_off.push_back(card.id);
        }
        bottom = out.rect.Min.y - 8.0f;
    }
    std::erase_if(center.shown, [&](const ShownNotice& s) {
        return std::find(taken_off.begin(), taken_off.end(), s.id) != taken_off.end();
    });
    std::optional<double> earliest;
    for (const ShownNotice& s : center.shown)
        if (s.expires && (!earliest || *s.expires < *earliest)) earliest = s.expires;
    if (earliest) g.request_repaint_after(std::max(0.0, *earliest - now));
    return answer;
}

std::optional<NoticePanelRequest> show_notices_list(const ImRect& area,
                                                    const std::vector<NoticeRecord>& listed,
                                                    bool muted, double now, const KitContext& kit,
                                                    const NoticesPanelBody& body) {
    std::optional<NoticePanelRequest> request;
    if (!body) return request;
    scroll_panel(area, make_id("notices-scroll"), 0.0f,
                 [&] { request = body(kit, listed, muted, now); });
    return request;
}

}  // namespace tavrik
