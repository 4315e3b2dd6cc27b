#include "ui/views/property_types/property_spec.h"

#include "core/markdown/unicode_text.h"

namespace tavrik {
namespace {

bool is_type_word(std::string_view word) {
    if (word.empty()) return false;
    for (char c : word) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> property_type_from_name(std::string_view name) {
    const std::string lower = mdtext::lower_ascii(name);
    if (lower == "tags" || lower == "tag") return "tags";
    if (lower == "icon") return "icon";
    if (lower == "color") return "color";
    if (lower == "alias" || lower == "aliases" || lower == "cssclasses") return "list";
    return std::nullopt;
}

PropertySpec new_property_spec(std::string name) {
    std::string type = property_type_from_name(name).value_or("text");
    return PropertySpec{std::move(name), std::move(type), {}};
}

PropertySpec spec_from_name(std::string_view name) { return new_property_spec(std::string(name)); }

bool same_spec_name(std::string_view a, std::string_view b) { return mdtext::equals_ignore_ascii_case(a, b); }

std::vector<PropertySpec> parse_property_specs(std::string_view text) {
    std::vector<PropertySpec> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        std::string_view piece = mdtext::trim_white(text.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty()) continue;

        PropertySpec spec;
        std::size_t colon = piece.find(':');
        if (colon == std::string_view::npos) {
            spec = spec_from_name(piece);
        } else {
            std::string_view name = mdtext::trim_white(piece.substr(0, colon));
            std::string_view rest = piece.substr(colon + 1);
            std::size_t equals = rest.find('=');
            std::string type = mdtext::lower_ascii(mdtext::trim_white(rest.substr(0, equals)));
            if (!is_type_word(type)) {
                spec = spec_from_name(name);
            } else {
                spec.name = std::string(name);
                spec.type = std::move(type);
                if (equals != std::string_view::npos) {
                    std::string_view choices = rest.substr(equals + 1);
                    std::size_t from = 0;
                    while (from <= choices.size()) {
                        std::size_t bar = choices.find('|', from);
                        if (bar == std::string_view::npos) bar = choices.size();
                        std::string_view choice = mdtext::trim_white(choices.substr(from, bar - from));
                        if (!choice.empty()) spec.choices.emplace_back(choice);
                        from = bar + 1;
                    }
                }
            }
        }
        if (spec.name.empty()) continue;
        bool repeated = false;
        for (const PropertySpec& earlier : out) repeated = repeated || same_spec_name(earlier.name, spec.name);
        if (!repeated) out.push_back(std::move(spec));
    }
    return out;
}

std::string format_property_specs(const std::vector<PropertySpec>& specs) {
    std::string out;
    for (const PropertySpec& spec : specs) {
        if (!out.empty()) out += ", ";
        out += spec.name;
        out += ':';
        out += spec.type;
        if (!spec.choices.empty()) {
            out += '=';
            for (std::size_t i = 0; i < spec.choices.size(); ++i) {
                if (i) out += '|';
                out += spec.choices[i];
            }
        }
    }
    return out;
}

}  // namespace tavrik
