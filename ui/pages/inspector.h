#pragma once
// The properties inspector of the note in front: one row per property with its type icon, its
// name and its value's editor, then suggested properties and a field that adds one. It never
// edits the note: it works on a copy of the parsed front matter made by the frame's first
// change and hands back actions, at most one front-matter replacement a frame.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <imgui.h>

#include "core/markdown/properties.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/views/property_types/property_spec.h"
#include "ui/views/property_types/property_type.h"

namespace tavrik {

struct InspectorMenu {
    std::string key;
    ImVec2 pos{0, 0};
};

struct InspectorState {
    std::optional<std::size_t> drag_from;  // full index of the row being dragged
    std::string timestamp_format = "%Y-%m-%dT%H:%M:%S%:z";
    std::optional<InspectorMenu> menu_for;
    std::optional<std::string> renaming;
    std::optional<Id> focus_next;
};

namespace inspector_action {
struct Removed {
    Property property;
    std::size_t index = 0;
    friend bool operator==(const Removed&, const Removed&) = default;
};
struct SetType {
    std::string key;
    std::string word;
    friend bool operator==(const SetType&, const SetType&) = default;
};
struct ReplaceFrontMatter {
    std::string text;
    ByteSpan range;  // the note's old block
    friend bool operator==(const ReplaceFrontMatter&, const ReplaceFrontMatter&) = default;
};
struct OpenNote {
    std::string target;
    friend bool operator==(const OpenNote&, const OpenNote&) = default;
};
struct OpenAddress {
    std::string address;
    friend bool operator==(const OpenAddress&, const OpenAddress&) = default;
};
}  // namespace inspector_action
using InspectorAction = std::variant<inspector_action::Removed, inspector_action::SetType,
                                     inspector_action::ReplaceFrontMatter, inspector_action::OpenNote,
                                     inspector_action::OpenAddress>;

// Not empty, no ":", and not starting with a double quote, "#", a single quote or "-".
bool name_allowed(std::string_view name);
// The id base of a property's row: "inspector-row" and the key.
Id inspector_row_id(std::string_view key);

// Draws the inspector in the current region and returns the frame's actions in order.
std::vector<InspectorAction> show_inspector(InspectorState& state, const KitContext& kit, const FrontMatter& note,
                                            std::span<const PropertySpec> suggested, const PropertyTypes& types);

}  // namespace tavrik
