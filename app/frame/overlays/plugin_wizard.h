#pragma once
// A wizard card over the whole window: pages a plugin's script (or the welcome tour) fills,
// stepped through with Back, Next and Done, page dots, an optional Skip link and an optional
// automatic advance. The slide-deck runner keeps the clock, the zoom and the keys; this draws
// the card and its controls.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/looks/onboarding/slide_deck.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

struct PluginWizardSpec {
    bool autoplay = false;
    double seconds_per_page = 0.0;
    std::optional<Icon> icon;
    std::string header;                 // "From {plugin}, a plugin" for plugin wizards
    std::string name = "plugin-wizard";  // the card's GUI id name
    std::string key;                    // the wizard's key text: names its page's scroll area
    std::string done_label = "Done";
    std::size_t page_count = 0;
    std::optional<std::string> skip_label;
    std::string skip_hint;  // empty: no tooltip
    bool can_advance = true;
    bool animations_off = false;
};

// page, seconds on the page, the clock seen last, paused: the runner's own state.
using WizardState = SlideDeckState;

enum class WizardResult : std::uint8_t { Nothing = 0, Done = 1, Closed = 2 };


// Draws the page's contents into the body rectangle.
using WizardContent = std::function<void(const ImRect& body)>;

WizardResult show_plugin_wizard(GuiContext& gui, WizardState& state, const PluginWizardSpec& spec, const KitContext& kit,
                                const WizardContent& content, double now);

// The round accent Next button and the primary Done button; true when clicked while enabled.
bool wizard_next_button(const KitContext& kit, Id id, bool enabled, ImVec2 centre);
bool wizard_done_button(const KitContext& kit, Id id, bool enabled, const ImRect& rect, std::string_view label);

}  // namespace tavrik
