#pragma once
// The kit's single-line text field: a rounded field with an optional leading icon, a
// placeholder, a clear button and, for secrets, masking with a show/hide toggle. While a secret
// field has the keyboard focus it marks the pass under "tavrik-typing-a-secret", which keeps
// key presses away from plugins.

#include <string>
#include <string_view>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

// The response of a text editor: the widget's response and whether it lost the keyboard focus
// in this pass.
struct EditResponse : Response {
    bool lost_focus = false;
};

struct TextInputParams {
    Icon icon = {};
    const KitContext& kit;
    Id id = 0;
    std::string& buffer;
    std::string_view placeholder = {};
    float height = 30.0f;
    bool clear = false;
    bool secret = false;
    bool show_hide = false;
    // A focus the caller requests selects the text, to be typed over.
    bool select_on_focus = false;
};

EditResponse text_input(const TextInputParams& params);

// How the toolkit's single-line editor draws its text.
struct TextEditLook {
    std::string family = {};
    float size = 13.5f;
    float weight = 420.0f;
    Color32 color = {};
    bool masked = false;
    // Enter breaks the line; the text fills the whole rectangle from its top.
    bool multiline = false;
};

// Puts the single-line editor into exactly `rect` and advances the region's cursor past it.
EditResponse place_text_edit(const ImRect& rect, Id id, std::string& buffer, const TextEditLook& look);

// Whether the field had the keyboard focus at the end of the previous pass; focus moved by Tab
// or Escape has already left it when this pass begins.
bool had_focus_last_pass(Id id);

// The id under which the pass of the last focused secret field is kept.
Id typing_a_secret_id();
// True when a secret field had the focus in this pass or the one before: key presses must not
// reach plugins.
bool typing_a_secret();
// A field that was revealed and is no longer drawn hides again.
void forget_unseen_reveals();

}  // namespace tavrik
