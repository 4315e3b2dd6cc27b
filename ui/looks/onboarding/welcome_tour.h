#pragma once
// The welcome tour: a card of seven pages over the window, the hello greeting first, then six
// slides, each a small scene with a title and three hints. Pages move on by themselves unless
// paused or motion is off; buttons, dots and keys move between them.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/shell/commands/command_table.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

// Held by the application while the tour is open.
struct TourState {
    std::uint32_t page = 0;
    double elapsed = 0.0;  // on this page; 0 after every page change
    double last_frame_time = 0.0;
    bool paused = false;
};

// The tour's description for its current page, built every frame.
struct WizardSpec {
    bool auto_advance = false;
    double page_seconds = 0.0;
    std::string id = "welcome";
    std::string done_label = "Start writing";
    std::size_t page_count = 7;
    std::optional<std::string> skip_label = "Skip tour";
    std::string skip_hint = "Welcome tour, in the palette, brings it back";
    bool can_advance = true;
    bool still = false;  // motion is off
};

enum class SlideKind : std::uint8_t { Writing, Finding, Boards, Drawing, Together, Looks };

struct SlideRow {
    enum Kind : std::uint8_t { Command = 0, Typed = 1, IconTile = 2 };
    Kind row_kind = Command;
    commands::Command command = commands::Command::CommandPalette;  // drawn as its bound chord
    std::string_view typed;  // drawn as key caps
    Icon icon;               // drawn on a tinted tile
    std::string_view label;
};

struct WelcomeSlide {
    std::string_view title;
    std::array<SlideRow, 3> rows;
    SlideKind kind;
};

const std::array<WelcomeSlide, 6>& welcome_slide_table();

inline constexpr std::string_view welcome_sentence = "Your notes, as plain Markdown files, in a folder that's yours.";

// The text of the key chord bound to a command now, or none without a binding.
using ChordSource = std::function<std::optional<std::string>(commands::Command)>;

WizardSpec welcome_spec(std::uint32_t page, bool still);

// When a page's animation ends (none: it never does); repaints are asked for until then.
std::optional<double> page_animation_end(std::uint32_t page);

// One frame of the tour, below the `top` points kept free for the window's title bar; true while
// it stays open, false once finished or closed.
bool run_welcome_tour(TourState& state, GuiContext& g, const KitContext& kit, std::string_view greeting,
                      const ChordSource& chords, bool still, double now, float top = 0.0f);

}  // namespace tavrik
