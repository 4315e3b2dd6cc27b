#include "ui/looks/onboarding/welcome_tour.h"

#include <algorithm>

#include "ui/kit/basics/kit_text.h"
#include "ui/kit/basics/raised.h"
#include "ui/looks/onboarding/hello_screen.h"
#include "ui/looks/onboarding/slide_deck.h"
#include "ui/looks/onboarding/welcome_slides.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/widgets/audio_player.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

using commands::Command;

constexpr std::uint32_t last_page = 6;
constexpr std::array<double, 6> slide_seconds = {8.7, 8.9, 8.5, 11.1, 8.3, 0.0};
constexpr std::array<bool, 6> slide_advances = {true, true, true, true, true, false};
constexpr std::array<double, 6> slide_animation_ends = {6.2, 6.4, 6.0, 8.6, 5.8, -1.0};

SlideRow typed(std::string_view text, std::string_view label) {
    return {.row_kind = SlideRow::Typed, .typed = text, .label = label};
}
SlideRow command(Command c, std::string_view label) { return {.row_kind = SlideRow::Command, .command = c, .label = label}; }
SlideRow tile(IconKind icon, std::string_view label) {
    return {.row_kind = SlideRow::IconTile, .icon = Icon(icon), .label = label};
}

// What the tour hands its card each frame.
struct TourFrame {
    SlideFrame& deck;
    const KitContext& kit;
    const WizardSpec& spec;
    std::string_view greeting;
    const ChordSource& chords;
};

Id control_id(std::string_view word) { return id_with(make_id("welcome"), word); }

void welcome_overlay(TourFrame& f) {
    GuiContext& g = gui();
    const KitContext& kit = f.kit;
    const Theme& theme = kit.theme;
    const ImRect r = f.deck.card;
    const auto page = static_cast<std::uint32_t>(f.deck.state.index);
    const double elapsed = f.deck.state.elapsed;
    ImDrawList* dl = region_painter();

    ImGui::PushClipRect(r.Min - ImVec2(32, 32), r.Max + ImVec2(32, 32), false);
    paint_card(theme, dl, r, 14.0f, theme.bg, 2);

    const float fade = f.spec.still ? 1.0f : static_cast<float>(std::clamp(elapsed / 0.18, 0.0, 1.0));

    const Response close = icon_button(theme, centred({r.Max.x - 24.0f, r.Min.y + 24.0f}, 26, 26),
                                       control_id("close"), kit_icons::close);
    show_tooltip(kit, close, "Close (Esc)");
    if (close.clicked) f.deck.result = deck_closed;

    const ImRect content(r.Min.x + 44.0f, r.Min.y + 44.0f, r.Max.x - 44.0f, r.Max.y - 76.0f);
    const int first_vertex = dl->VtxBuffer.Size;
    const double shown_at = f.spec.still ? hello_seconds : elapsed;
    bool moving = false;
    if (page == 0) {
        const float w = std::min(0.62f * content.GetWidth(), 360.0f);
        const float h = 0.42f * w;
        const ImVec2 c(content.GetCenter().x, content.GetCenter().y - 24.0f);
        const ImRect greeting(c.x - w / 2.0f, c.y - h / 2.0f, c.x + w / 2.0f, c.y + h / 2.0f);
        hello_screen(kit, dl, greeting, f.greeting, shown_at);
        const TextSpan span{.text = welcome_sentence, .color = theme.text_muted, .weight = 450.0f};
        GalleyPtr sentence = text_galley(kit, std::span(&span, 1), 0, 15.0f, content.GetWidth());
        draw_text(dl, sentence, {content.GetCenter().x - width_of(sentence) / 2.0f, greeting.Max.y + 30.0f},
                  theme.text_muted);
        moving = elapsed < hello_seconds;
    } else {
        welcome_slides(kit, content, welcome_slide_table()[page - 1], f.chords, f.spec.still, elapsed);
        const std::optional<double> end = page_animation_end(page);
        moving = !end || elapsed < *end;
    }
    fade_painted(dl, first_vertex, fade);

    if (f.deck.window_active && !f.spec.still && !f.deck.state.paused) {
        if (fade < 1.0f || moving || f.deck.armed)
            g.request_repaint();
        else
            g.request_repaint_after(0.25);
    }

    const float bottom = r.Max.y - 38.0f;
    SlideTimer timer;
    if (f.deck.armed) {
        timer.hint = "Space";
        timer.progress = static_cast<float>(std::clamp(elapsed / f.spec.page_seconds, 0.0, 1.0));
        timer.state = f.deck.state.paused ? 1 : 0;
    }
    const auto [action, dot] =
        slide_dots(kit, control_id("dots"), f.spec.page_count, page, timer, {r.GetCenter().x, bottom});
    if (action == 0) f.deck.target = dot;
    if (action == 1) f.deck.toggle_pause = true;

    float back_x = r.Max.x - 95.0f;
    if (page < last_page) {
        const Response next = round_icon_button(kit, control_id("next"), kit_icons::arrow_right, true,
                                                {r.Max.x - 53.0f, bottom});
        show_tooltip(kit, next, "Next (\u2192)");
        if (f.spec.can_advance && (next.clicked || f.deck.next)) f.deck.target = page + 1;
    } else {
        const float w = std::max(text_width(kit, f.spec.done_label, 13.0f, 600.0f) + 28.0f, 96.0f);
        const ImRect done(r.Max.x - 36.0f - w, bottom - 17.0f, r.Max.x - 36.0f, bottom + 17.0f);
        const Response pressed = kit_button(kit, done, control_id("done"), Icon{}, f.spec.done_label, Tone::Primary);
        if (f.spec.can_advance && (pressed.clicked || f.deck.next)) f.deck.result = deck_done;
        back_x = done.Min.x - 29.0f;
    }
    if (page > 0) {
        const Response back =
            round_icon_button(kit, control_id("back"), kit_icons::arrow_left, false, {back_x, bottom});
        show_tooltip(kit, back, "Back (\u2190)");
        if (back.clicked || f.deck.previous) f.deck.target = page - 1;
    }
    if (page < last_page && f.spec.skip_label) {
        const Response skip = text_link_button(kit, control_id("skip"), *f.spec.skip_label, r.Min.x + 32.0f, bottom);
        show_tooltip(kit, skip, f.spec.skip_hint);
        if (skip.clicked) f.deck.result = deck_closed;
    }
    ImGui::PopClipRect();
}

}  // namespace

const std::array<WelcomeSlide, 6>& welcome_slide_table() {
    static const std::array<WelcomeSlide, 6> slides = {{
        {"Formatted as you write",
         {typed("/", "Slash menu"), typed("[[", "Link a note"), command(Command::TogglePreview, "Show the marks")},
         SlideKind::Writing},
        {"Find anything",
         {command(Command::QuickOpen, "Open a note"), command(Command::SearchNotes, "Search all notes"),
          command(Command::FindInNote, "Find and replace")},
         SlideKind::Finding},
        {"Boards and smart links",
         {tile(IconKind::Canvas, "Boards"), tile(IconKind::Link, "Titled links"), tile(IconKind::Folder, "Drag to move")},
         SlideKind::Boards},
        {"Draw it out",
         {tile(IconKind::Pen, "Draw by hand"), tile(IconKind::Shapes, "Stamps from plugins"), tile(IconKind::Image, "Shown in notes")},
         SlideKind::Drawing},
        {"Write together",
         {tile(IconKind::Cloud, "Vaults on a server"), tile(IconKind::Undo, "Undo just yours"), tile(IconKind::Clock, "Who wrote what")},
         SlideKind::Together},
        {"Make it yours",
         {command(Command::Settings, "Settings"), command(Command::CommandPalette, "Every command"),
          tile(IconKind::Plugin, "Plugins")},
         SlideKind::Looks},
    }};
    return slides;
}

WizardSpec welcome_spec(std::uint32_t page, bool still) {
    WizardSpec spec;
    spec.still = still;
    if (page == 0) {
        spec.auto_advance = true;
        spec.page_seconds = 7.4;
    } else if (page < last_page) {
        const auto k = static_cast<std::size_t>(welcome_slide_table()[page - 1].kind);
        spec.page_seconds = slide_seconds[k];
        spec.auto_advance = slide_advances[k];
    }
    return spec;
}

std::optional<double> page_animation_end(std::uint32_t page) {
    if (page == 0) return hello_seconds;
    if (page > last_page) return 0.0;
    const double end = slide_animation_ends[static_cast<std::size_t>(welcome_slide_table()[page - 1].kind)];
    if (end < 0.0) return std::nullopt;
    return end;
}

bool run_welcome_tour(TourState& state, GuiContext& g, const KitContext& kit, std::string_view greeting,
                      const ChordSource& chords, bool still, double now, float top) {
    const WizardSpec spec = welcome_spec(state.page, still);
    const SlideDeckSpec deck{.autoplay = spec.auto_advance,
                             .duration = spec.page_seconds,
                             .name = spec.id,
                             .count = spec.page_count,
                             .advance = spec.can_advance,
                             .hold = spec.still,
                             .top = top};
    SlideDeckState deck_state{state.page, state.elapsed, state.last_frame_time, state.paused};
    const std::uint8_t outcome = play_slide_deck(deck_state, g, deck, kit.theme, now, [&](SlideFrame& frame) {
        TourFrame tour{frame, kit, spec, greeting, chords};
        welcome_overlay(tour);
    });
    state = TourState{static_cast<std::uint32_t>(deck_state.index), deck_state.elapsed, deck_state.last_time,
                      deck_state.paused};
    return outcome == deck_open;
}

}  // namespace tavrik
