#include "editor/popups/hover_cards.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

namespace {

void name_node(const Response& control, std::string_view text) {
    AccessNode* node = gui().access_tree().find(control.id);
    if (!node) return;
    if (node->role == AccessRole::Unknown)
        node->role = (node->actions & AccessActionClick) ? AccessRole::Button : AccessRole::Label;
    std::optional<std::string>& slot = node->role == AccessRole::Label ? node->value : node->label;
    if (!slot || *slot != text) slot = std::string(text);
}

std::string fill_template(std::string_view template_text, std::string_view argument) {
    std::string out;
    const std::size_t at = template_text.find("{}");
    if (at == std::string_view::npos) return std::string(template_text);
    out.append(template_text.substr(0, at));
    out.append(argument);
    out.append(template_text.substr(at + 2));
    return out;
}

}  // namespace

float hover_card_margin(float margin) {
    if (!std::isfinite(margin)) return 0.0f;
    return std::clamp(std::trunc(margin), -128.0f, 127.0f);
}

void hover_card(const HoverCardSpec& spec, bool want, const std::function<void()>& content) {
    HoverCardParams p;
    p.tint = spec.glow;
    p.theme = spec.theme;
    p.owner = spec.id;
    p.anchor = spec.anchor_rect;
    p.width = spec.width;
    p.margin = hover_card_margin(spec.margin);
    p.interactive = spec.interactive;
    p.enabled = spec.enabled;
    p.side = spec.side;
    hover_card(p, want, content);
}

bool context_menu_visible() {
    ImGuiWindow* w = ImGui::FindWindowByName("context-menu");
    return w && (w->Active || w->WasActive);
}

const Response& show_tip(const KitContext& kit, const Response& control, std::string_view text) {
    GuiContext& g = gui();
    if (g.access_tree().active()) name_node(control, text);
    const bool want = control.hovered && !context_menu_visible();
    const Id card = id_with(control.id, "tip");
    if (!want && hover_card_owner() != card) return control;
    if (text.empty()) return control;
    Response anchor = control;
    anchor.hovered = want;
    hover_tip(kit, anchor, text);
    return control;
}

const Response& show_tip_formatted(const KitContext& kit, const Response& control,
                                   std::string_view template_text, std::string_view argument) {
    GuiContext& g = gui();
    const bool want = control.hovered && !context_menu_visible();
    const bool naming = g.access_tree().active() && g.access_tree().find(control.id);
    if (!naming && !want && hover_card_owner() != id_with(control.id, "tip")) return control;
    return show_tip(kit, control, fill_template(template_text, argument));
}

}  // namespace tavrik
