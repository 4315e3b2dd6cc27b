#include "ui/kit/widgets/hover_card_state.h"

#include <algorithm>

namespace tavrik {

namespace {

void close(HoverCardSlots& s) {
    s.slot.reset();
    s.card.reset();
    s.kept.reset();
    s.leaving.reset();
}

CardRect grown(const CardRect& r, float by) {
    return {{r.min.x - by, r.min.y - by}, {r.max.x + by, r.max.y + by}};
}

CardRect spanning(const CardRect& a, const CardRect& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}

void ask(HoverCardFrame& f, double after) {
    f.repaint_after = f.repaint_after ? std::min(*f.repaint_after, after) : after;
}

}  // namespace

HoverCardFrame hover_card_step(HoverCardSlots& s, const HoverCardInput& in) {
    HoverCardFrame out;
    const bool current = s.slot && s.slot->owner == in.owner;
    if (!in.enabled) {
        if (current) close(s);
        return out;
    }

    // The pointer may cross from the anchor to an interactive card through the rectangle
    // spanning both.
    bool over_card = false, want = in.hovered;
    if (current && in.interactive && s.card && s.card->owner == in.owner && in.pointer) {
        over_card = grown(s.card->rect, 8.0f).contains(*in.pointer);
        if (spanning(in.anchor, s.card->rect).contains(*in.pointer)) want = true;
    }
    const bool outside_anchor = !over_card && (!in.pointer || !in.anchor.contains(*in.pointer));
    const bool pressed_elsewhere = outside_anchor && in.busy;
    const bool active = over_card || (want && !pressed_elsewhere);

    bool stay = active;
    if (current && in.interactive) {
        if (active) {
            s.kept = in.now;
        } else if (!pressed_elsewhere && s.kept && in.now - *s.kept < kHoverCardHold) {
            stay = true;
            ask(out, kHoverCardHold);
        }
    }

    float fade = 1.0f;
    bool leaving = false;
    if (stay) {
        if (!current) s.slot = HoverCardSlots::Holder{in.owner, in.now};
        s.leaving.reset();
    } else {
        if (!current) return out;
        if (!s.leaving) s.leaving = in.now;
        const double since = *s.leaving;
        if (in.now - s.slot->opened < kHoverCardDelay || in.now - since >= kHoverCardFade) {
            close(s);
            return HoverCardFrame{};
        }
        const double k = 1.0 - (in.now - since) / kHoverCardFade;
        fade = static_cast<float>(k * k);
        leaving = true;
        ask(out, 0.0);
    }

    const double e = in.now - s.slot->opened - kHoverCardDelay;
    if (e < 0.0) {
        ask(out, -e);
        return out;
    }
    const double a = std::min(e / kHoverCardAppear, 1.0);
    const double inv = 1.0 - a;
    const float f = static_cast<float>(1.0 - inv * inv * inv);
    if (f < 1.0f) ask(out, 0.0);
    out.draw = true;
    out.appear = f;
    out.opacity = leaving ? std::min(f, fade) : f;
    return out;
}

CardSide hover_card_side(CardSide preferred, const CardRect& anchor, ImVec2 size,
                         const CardRect& screen) {
    const bool right_fits = anchor.max.x + 8.0f + size.x <= screen.max.x;
    const bool left_fits = anchor.min.x - 8.0f - size.x >= screen.min.x;
    const bool below_fits = anchor.max.y + 6.0f + size.y <= screen.max.y;
    const bool above_fits = anchor.min.y - 6.0f - size.y >= screen.min.y;
    switch (preferred) {
        case CardSide::Right: return !right_fits && left_fits ? CardSide::Left : CardSide::Right;
        case CardSide::Left: return !left_fits && right_fits ? CardSide::Right : CardSide::Left;
        case CardSide::Below: return !below_fits && above_fits ? CardSide::Above : CardSide::Below;
        case CardSide::Above: return !above_fits && below_fits ? CardSide::Below : CardSide::Above;
    }
    return preferred;
}

ImVec2 hover_card_origin(CardSide side, const CardRect& anchor, ImVec2 size, float appear) {
    const float p = 1.0f - appear;
    const float centre = (anchor.min.x + anchor.max.x) * 0.5f;
    switch (side) {
        case CardSide::Right: return {anchor.max.x + 8.0f + 8.0f * p, anchor.min.y - 6.0f};
        case CardSide::Left: return {anchor.min.x - 8.0f - 8.0f * p - size.x, anchor.min.y - 6.0f};
        case CardSide::Below: return {centre - size.x * 0.5f, anchor.max.y + 6.0f + 4.0f * p};
        case CardSide::Above: return {centre - size.x * 0.5f, anchor.min.y - 6.0f - 4.0f * p - size.y};
    }
    return anchor.min;
}

ImVec2 keep_card_on_screen(ImVec2 origin, ImVec2 size, const CardRect& screen) {
    constexpr float margin = 8.0f;
    const auto keep = [](float at, float length, float low, float high) {
        return std::max(std::min(at, high - margin - length), low + margin);
    };
    return {keep(origin.x, size.x, screen.min.x, screen.max.x), keep(origin.y, size.y, screen.min.y, screen.max.y)};
}

}  // namespace tavrik
