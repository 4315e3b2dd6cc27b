#pragma once
// The card the overlay dialogs draw on: a window of the given size centred on the screen, in
// front of everything, filled with the theme's background and rounded corners.

#include <string>

struct ImRect;

namespace tavrik {

struct Theme;

// Opens the card's window (`window_id` names it to the GUI) and returns its rectangle; every
// call is matched by end_modal_card once the card's contents are drawn.
ImRect begin_modal_card(const std::string& window_id, const Theme& theme, float width, float height);
void end_modal_card();

}  // namespace tavrik
