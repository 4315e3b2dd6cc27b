#pragma once
// The value editors of the built-in property types, drawn in a property row of the inspector.
// An editor reads the current value and returns a new one only when the user changed it; it
// never writes the note. Links the user asks to open are appended to the context's list.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/markdown/properties.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/views/property_types/property_spec.h"
#include "ui/views/property_types/property_type.h"

namespace tavrik {

enum class LinkKind : std::uint8_t { Note, Address };

struct LinkToOpen {
    LinkKind kind = LinkKind::Note;
    std::string text;
    friend bool operator==(const LinkToOpen&, const LinkToOpen&) = default;
};

struct EditorContext {
    const KitContext& kit;
    Id id_base = 0;  // made from "inspector-row" and the property's key
    const PropertySpec* spec = nullptr;
    std::vector<LinkToOpen>& links;
};

// A text value as it is; a list's items joined with ", "; nested YAML as an empty text.
std::string value_display_text(const PropertyValue& value);

// The list after adding an entered text: split at ",", trimmed, leading "#" dropped for tags,
// empty pieces and items already listed skipped.
std::vector<std::string> add_list_items(std::vector<std::string> items, std::string_view entered, bool tags);
// A choice property's options: the property spec's choices, then the shown value when it is not one.
std::vector<std::string> choice_options(std::span<const std::string> choices, std::string_view shown);

std::optional<PropertyValue> edit_property_value(BuiltinType number, EditorContext& context,
                                                 const PropertyValue& value);

}  // namespace tavrik
