#include "ui/kit/widgets/hover_card.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/widgets/floating_card.h"
#include "ui/kit/widgets/hover_card_body.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

namespace {

bool pointer_busy() {
    const ImGuiIO& io = ImGui::GetIO();
    for (bool down : io.MouseDown)
        if (down) return true;
    return pointer_pressed_at().has_value();
}

bool context_menu_showing() {
    ImGuiWindow* w = ImGui::FindWindowByName("context-menu");
    return w && w->Active;
}

}  // namespace

Id hover_card_id() { return make_id("hover-card"); }

std::optional<Id> hover_card_owner() {
    auto* slots = gui().memory().get<HoverCardSlots>(hover_card_id());
    if (!slots || !slots->slot) return std::nullopt;
    return slots->slot->owner;
}

void hover_card(const HoverCardParams& p, bool hovered, const std::function<void()>& content) {
    GuiContext& g = gui();
    HoverCardSlots& slots = g.memory().get_or_insert<HoverCardSlots>(hover_card_id());

    HoverCardInput in;
    in.owner = p.owner;
    in.anchor = {p.anchor.Min, p.anchor.Max};
    in.interactive = p.interactive;
    in.enabled = p.enabled;
    in.hovered = hovered;
    in.pointer = pointer_position();
    in.busy = pointer_busy();
    in.now = g.time();
    const HoverCardFrame frame = hover_card_step(slots, in);
    if (frame.repaint_after) g.request_repaint_after(*frame.repaint_after);
    if (!frame.draw || !p.theme) return;

    const Id size_id = id_with(p.owner, "card-size");
    const ImVec2* known = g.memory().get<ImVec2>(size_id);
    const ImVec2 size = known ? *known : ImVec2(p.width, 200.0f);
    const CardRect screen{{0, 0}, g.screen_size()};
    const CardSide side = hover_card_side(p.side, in.anchor, size, screen);
    const ImVec2 origin = keep_card_on_screen(hover_card_origin(side, in.anchor, size, frame.appear), size, screen);

    Id area = id_with(id_with(hover_card_id(), "area"), static_cast<std::uint64_t>(
                                                             (p.interactive ? 4 : 0) + static_cast<int>(side)));
    char name[48];
    std::snprintf(name, sizeof name, "##hover-card-%08x", area);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                             // The toolkit draws tooltip windows above popups and menus.
                             ImGuiWindowFlags_Tooltip;
    if (!p.interactive) flags |= ImGuiWindowFlags_NoInputs;
    ImRect card;
    floating_card(FloatingCard{.name = name,
                               .top_left = origin,
                               .width = p.width,
                               .padding = ImVec2(p.margin, p.margin),
                               .line_gap = 2.0f,
                               .flags = flags,
                               .opacity = frame.opacity},
                  content, [&](ImDrawList* dl, const ImRect& laid) {
                      card = ImRect(origin, ImVec2(origin.x + p.width, laid.Max.y + p.margin));
                      const Frame frame_look =
                          card_frame(*p.theme, 1, p.theme->bg, p.margin < 12.0f ? 8.0f : 12.0f, p.margin);
                      frame_look.paint(dl, card);
                      if (p.tint)
                          paint_soft_shadow(dl, ImRect(card.Min, ImVec2(card.Max.x, card.Min.y + 44.0f)),
                                            p.tint->scaled(0.55f), 12.0f);
                  });

    g.memory().insert<ImVec2>(size_id, card.GetSize());
    if (p.interactive) slots.card = HoverCardSlots::Drawn{p.owner, {card.Min, card.Max}};
}

TipText split_tip(std::string_view text) {
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos) return {text, std::nullopt};
    return {text.substr(0, newline), text.substr(newline + 1)};
}

CardSide tip_side(const ImRect& control, float screen_bottom) {
    return control.Max.y > screen_bottom - 120.0f ? CardSide::Above : CardSide::Below;
}

void show_item_card(const KitContext& kit, const Response& anchor, const ItemCard& card) {
    HoverCardParams params{
        .theme = &kit.theme, .owner = id_with(anchor.id, "card"), .anchor = anchor.rect, .width = 324.0f, .side = card.side};
    hover_card(params, anchor.hovered, [&] { card.draw(kit); });
}

void hover_tip(const KitContext& kit, const Response& anchor, std::string_view tip) {
    GuiContext& g = gui();
    if (AccessNode* node = g.access_tree().find(anchor.id)) node->description = std::string(tip);
    const bool hovered = anchor.hovered && !context_menu_showing();
    const Id owner = id_with(anchor.id, "tip");
    if (!hovered && hover_card_owner() != owner) return;

    const TipText parts = split_tip(tip);
    const std::string_view title = parts.title;
    const std::string_view detail = parts.detail.value_or(std::string_view{});
    const float title_w = text_width(kit, title, 12.5f, 400.0f);
    const float detail_w = detail.empty() ? 0.0f : text_width(kit, detail, 11.5f, 400.0f);

    HoverCardParams p;
    p.theme = &kit.theme;
    p.owner = owner;
    p.anchor = anchor.rect;
    p.width = std::ceil(std::max(title_w, detail_w)) + 16.0f + 2.0f;
    p.margin = 8.0f;
    p.side = tip_side(anchor.rect, g.screen_size().y);
    hover_card(p, hovered, [&] {
        (void)hover_card_body(kit, {.title = title,
                                    .detail = detail,
                                    .wrap_width = std::max(title_w, detail_w),
                                    .card_width = p.width,
                                    .margin = p.margin});
    });
}

}  // namespace tavrik
