#pragma once
// The small filters several lists share: the icon picker's search, the property type picker's
// search, the inspector's suggested keys, and which files of a work are licence files.

#include <span>
#include <string>
#include <string_view>

#include "ui/kit/paint/icon.h"

namespace tavrik {

// A kind of note property as the pickers list it.
struct PropertyKindEntry {
    std::string key;    // "datetime"
    std::string label;  // "Date and time"
    Icon icon;
    std::string group;
};

// Without spaces and tabs at either end: a picker's query as typed.
std::string_view trim_query_blanks(std::string_view query);
// True for an empty query, else when the icon's name contains the query (as given).
bool icon_matches(std::string_view query, Icon icon);
// True for an empty query, else when the lower-cased label or else the key contains it.
bool kind_matches(std::string_view query, const PropertyKindEntry& kind);
// Not empty, no ":", no leading '"', '#', '\'' or '-', and no property present has it.
bool is_new_property_key(std::string_view key, std::span<const std::string_view> present);
// NOTICE, LICENSE, LICENCE or COPYING before the first "." in any case, or a name whose ASCII
// upper-case form contains one of the words.
bool is_licence_file(std::string_view name, std::span<const std::string_view> words);

}  // namespace tavrik
