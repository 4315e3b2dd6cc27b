#include "ui/shell/list_matchers.h"

#include <algorithm>

#include "shared/text_case.h"
#include "ui/paint/icon_names.h"

namespace tavrik {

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
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    const std::string_view stem = std::string_view(upper).substr(0, upper.find('.'));
    if (stem == "NOTICE" || stem == "LICENSE" || stem == "LICENCE" || stem == "COPYING")
        return true;
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) {
        return !w.empty() && upper.find(w) != std::string::npos;
    });
}

}  // namespace tavrik
