#pragma once
// Small controls of the property value editors: the button that shows a choice and opens its
// popup, a link's text field with its open button, and the tag-like badge of values that
// are not edited here.

#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/gui/response.h"
#include "ui/kit/paint/icon.h"
#include "ui/views/property_types/property_editor.h"

namespace tavrik {

struct ChoiceButton {
    Id id = 0;
    Response response;
    bool open = false;  // the popup's flag after this frame's click
};
// The full available width, 30 high, showing the choice ("None" when empty) with an optional
// icon or colour dot; a click flips the open flag kept under the button's id.
ChoiceButton choice_button(EditorContext& context, std::string_view id_part, std::string_view chosen,
                           Icon icon = {}, std::optional<Color32> dot = {});
// Sets the choice button's open flag.
void set_choice_open(Id button, bool open);

// A one-line field of the available width less 26; with a link, an "Open" button in those 26
// points that appends the link to the context's list. The edited text when an edit ended with
// a different text.
std::optional<std::string> link_field(EditorContext& context, std::string_view value,
                                      std::string_view placeholder, const std::optional<LinkToOpen>& link);

// A 12.5-point tag-like label in a 28-point row.
Response badge(const KitContext& kit, std::string_view text);

}  // namespace tavrik
