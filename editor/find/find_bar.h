#pragma once
// The find bar's drawing: the find field, the "Aa" and ".*" toggles, the count label and the
// Previous, Next and Close buttons, and on a writable note the chevron that shows a second row
// with the replace field and the Replace and Replace all buttons. It edits the state in place
// and hands back the action of the frame; the editor carries it out.

#include <optional>
#include <string>
#include <string_view>

#include "editor/find/find_state.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

class GuiContext;

struct FindBarInput {
    bool writable = true;
    FindLabel label;
    // The pattern's error text, shown on the label's tooltip.
    std::optional<std::string> error;
    Id id = 0;
    std::string_view modifier = "Alt+";
    std::string_view replace_shortcut = "Ctrl+H";
    std::string_view replace_all_shortcut = "Ctrl+Enter";
};

// The bar's width for a label of `label_width` (0: no label) and the widest count label.
float find_bar_width(bool writable, bool replacing, float label_width, float widest_count_width);

std::optional<FindAction> find_bar(const KitContext& kit, FindState& state, const FindBarInput& in);

// Whether the find or the replace field of the bar `bar_id` holds the keyboard: the field then
// takes its own chords (Ctrl+Enter, Ctrl+A, Ctrl+Z), not the note behind it.
bool find_bar_has_keys(const GuiContext& gui, Id bar_id);

}  // namespace tavrik
