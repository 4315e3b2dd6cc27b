#pragma once
// The timing rules of the window's single hover card, apart from drawing: who holds the card,
// when it opens, how long an interactive card is kept, how it fades and where it goes.

#include <cstdint>
#include <optional>

#include <imgui.h>

namespace tavrik {

enum class CardSide : std::uint8_t { Right = 0, Left = 1, Below = 2, Above = 3 };

struct CardRect {
    ImVec2 min = {};
    ImVec2 max = {};
    bool contains(ImVec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
};

// Shared by every anchor of the window; the drawing layer keeps it in per-id memory.
struct HoverCardSlots {
    struct Holder {
        ImGuiID owner = 0;
        double opened = 0.0;
    };
    struct Drawn {
        ImGuiID owner = 0;
        CardRect rect;
    };
    std::optional<Holder> slot = {};
    std::optional<double> kept = {};
    std::optional<double> leaving = {};
    std::optional<Drawn> card = {};
};

// One anchor's facts in this frame.
struct HoverCardInput {
    ImGuiID owner = 0;
    CardRect anchor = {};
    bool interactive = false;
    bool enabled = true;
    bool hovered = false;
    std::optional<ImVec2> pointer = {};
    bool busy = false;  // a pointer button is down or was pressed this frame
    double now = 0.0;
};

// What this frame draws for the anchor.
struct HoverCardFrame {
    bool draw = false;
    float appear = 0.0f;   // f: 0 to 1 while fading and sliding in
    float opacity = 0.0f;  // f, or min(f, fade-out) while leaving
    std::optional<double> repaint_after;  // seconds; 0 asks for the next frame
};

inline constexpr double kHoverCardDelay = 0.45;
inline constexpr double kHoverCardAppear = 0.14;
inline constexpr double kHoverCardHold = 0.15;
inline constexpr double kHoverCardFade = 0.1;

// Advances the slots for one anchor and says what to draw.
HoverCardFrame hover_card_step(HoverCardSlots& slots, const HoverCardInput& in);

// The side used: the preferred one unless it does not fit and the opposite one does.
CardSide hover_card_side(CardSide preferred, const CardRect& anchor, ImVec2 size,
                         const CardRect& screen);

// The card's top-left corner for the side, size and appearance f (it slides in as f grows).
ImVec2 hover_card_origin(CardSide side, const CardRect& anchor, ImVec2 size, float appear);
// The origin moved so that the card keeps 8 points inside the screen; a card larger than the
// screen starts at its top or left margin.
ImVec2 keep_card_on_screen(ImVec2 origin, ImVec2 size, const CardRect& screen);

}  // namespace tavrik
