#pragma once
// The popup body of a property row's menu: "Rename", "Remove {}", and a searchable list of
// property types.

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/text_pieces/list_matchers.h"

namespace tavrik {

namespace property_menu {
struct Rename {
    friend bool operator==(const Rename&, const Rename&) = default;
};
struct Remove {
    friend bool operator==(const Remove&, const Remove&) = default;
};
struct SetType {
    std::string key;
    friend bool operator==(const SetType&, const SetType&) = default;
};
}  // namespace property_menu
using PropertyMenuAction = std::variant<std::monostate, property_menu::Rename,
                                        property_menu::Remove, property_menu::SetType>;

// The kinds that match the query (trimmed and lower-cased), in their order.
std::vector<std::size_t> matching_kinds(std::span<const PropertyKindEntry> kinds,
                                        std::string_view query);

struct PropertyMenuParams {
    std::string_view property;  // its name, for "Remove {}"
    Id popup = 0;
    std::string& query;
    std::span<const PropertyKindEntry> kinds;
    std::string_view current;  // the current type's key
    float list_height = 240.0f;
};
void property_menu_body(const KitContext& kit, const PropertyMenuParams& params,
                        PropertyMenuAction& answer);

}  // namespace tavrik
