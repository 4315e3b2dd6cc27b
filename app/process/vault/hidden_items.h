#pragma once
// Showing or hiding the vault's hidden items: the show_hidden setting flipped, written at once
// when this run may write its settings, and the outcome told on the status line.

namespace tavrik {

struct App;

void toggle_hidden_items(App& app, double now);

}  // namespace tavrik
