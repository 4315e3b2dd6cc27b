#pragma once
// Fields over text_input that keep the typed text between frames and decide when it counts as
// an answer: a committing field, an adding field and an inline-edit label; plus the Enter test
// and the find bar's option chips.

#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/widgets/text_input.h"

namespace tavrik {

// Returns the trimmed new text in the pass in which editing ends with a change.
std::optional<std::string> commit_field(const KitContext& kit, Id id, std::string_view value,
                                        std::string_view placeholder);
// Returns an entered item (trimmed) in the pass in which it is entered with Enter.
std::optional<std::string> add_item_field(const KitContext& kit, Id id,
                                          std::string_view placeholder, Icon icon = {});
// A value shown as text that becomes a field when clicked.
std::optional<std::string> inline_edit_field(const KitContext& kit, Id id, std::string_view value,
                                             std::string_view placeholder, Color32 text_color);
// The plugin views' single-line input: a text field 30 high whose Enter submits.
EditResponse view_input_field(const KitContext& kit, Id id, std::string& buffer, std::string_view placeholder,
                              bool& submitted);
// The field lost the focus in this pass and Enter was pressed in it.
bool enter_submitted(const EditResponse& response);
// The find bar's toggle chip.
Response option_toggle(const KitContext& kit, const ImRect& rect, Id id, std::string_view label,
                       bool on);
// The field has the focus, or was clicked to edit within the last two passes.
bool field_is_editing(Id field);

}  // namespace tavrik
