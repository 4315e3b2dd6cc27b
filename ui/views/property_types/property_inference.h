#pragma once
// Which type a property has: a suggested spec with its name first, then its name alone, then
// a guess from the value. Spec names compare with A-Z folded; the value guess runs in a fixed
// order (1 is a number, 2024-01-05 a date, TRUE a checkbox, [[Home]] a link).

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/markdown/properties.h"
#include "ui/views/property_types/property_spec.h"

namespace tavrik {

// YYYY-MM-DD: four digits, a month 1-12 and a day 1-31; nothing else is checked.
bool looks_like_date(std::string_view text);
// A date, a "T" or a space, then HH:MM; what follows the minutes is not looked at.
bool looks_like_datetime(std::string_view text);
// The whole text reads as a 64-bit floating-point number: an optional sign, digits with an
// optional point, an optional exponent, or inf, infinity and nan in any letter case.
bool parses_as_number(std::string_view text);

// The type word guessed from the value alone.
std::string infer_property_type(const PropertyValue& value);

struct PropertyTypeOf {
    std::string word;
    const PropertySpec* spec = nullptr;  // the matching spec, when one matched
};
PropertyTypeOf property_type_of(std::string_view name, const PropertyValue& value,
                                std::span<const PropertySpec> specs);

}  // namespace tavrik
