#pragma once
// One suggested property (a name, a type word and, for a choice, its options) and the text
// form of the `suggested_properties` setting: "name:type=opt|opt, name:type, …".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

struct PropertySpec {
    std::string name;
    std::string type;  // a type word, lower case; may name no registered type
    std::vector<std::string> choices;

    friend bool operator==(const PropertySpec&, const PropertySpec&) = default;
};

// The type word a property's name alone gives: tags/tag, icon, color, alias/aliases/cssclasses.
std::optional<std::string> property_type_from_name(std::string_view name);

// The name with the type its name suggests (else "text") and no choices.
PropertySpec new_property_spec(std::string name);
PropertySpec spec_from_name(std::string_view name);

// Names of specs compare with A-Z folded only.
bool same_spec_name(std::string_view a, std::string_view b);

// Tolerant: empty pieces skipped, type words lower-cased, a bad type word falls back to the
// name's type, a repeated name (A-Z folded) keeps the first.
std::vector<PropertySpec> parse_property_specs(std::string_view text);
std::string format_property_specs(const std::vector<PropertySpec>& specs);

inline constexpr std::string_view kDefaultPropertySpecs =
    "title:text, tags:tags, aliases:list, color:color, icon:icon, status:text, created:created, updated:updated";

}  // namespace tavrik
