#include "ui/kit/text_pieces/list_matchers.h"

#include <algorithm>

#include "shared/ascii_upper.h"
#include "shared/text_case.h"
#include "ui/kit/paint/icon_names.h"

namespace tavrik {

std::string_view trim_query_blanks(std::string_view query) {
    while (!query.empty() && (query.front() == ' ' || query.front() == '\t')) query.remove_prefix(1);
    while (!query.empty() && (query.back() == ' ' || query.back() == '\t')) query.remove_suffix(1);
    return query;
}

bool icon_matches(std::string_view query, Icon icon) {
    if (query.empty()) return true;
    return builtin_icon_name(icon).find(query) != std::string_view::npos;
}

bool kind_matches(std::string_view query, const PropertyKindEntry& kind) {
    if (query.empty()) return true;
    if (lower_text(kind.label).find(query) != std::string::npos) return true;
    return kind.key.find(query) != std::string::npos;
}

bool is_new_property_key(std::string_view key, std::span<const std::string_view> present) {
    if (key.empty() || key.find(':') != std::string_view::npos) return false;
    if (key.front() == '"' || key.front() == '#' || key.front() == '\'' || key.front() == '-')
        return false;
    return std::find(present.begin(), present.end(), key) == present.end();
}

bool is_licence_file(std::string_view name, std::span<const std::string_view> words) {
    const std::string upper = ascii_uppercase(name);
    const std::string_view stem = std::string_view(upper).substr(0, upper.find('.'));
    if (stem == "NOTICE" || stem == "LICENSE" || stem == "LICENCE" || stem == "COPYING")
        return true;
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) {
        return !w.empty() && upper.find(w) != std::string::npos;
    });
}

}  // namespace tavrik
