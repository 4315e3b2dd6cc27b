#include "core/vault/link_target.h"

#include <charconv>
#include <cmath>

#include "core/markdown/properties.h"
#include "core/vault/note_path.h"
#include "shared/text_case.h"

namespace tavrik {

namespace {

std::vector<std::string> path_components(const std::filesystem::path& path) {
    std::vector<std::string> parts;
    for (const auto& part : path) {
        const std::string& text = part.native();
        if (text.empty()) continue;  // a trailing separator
        parts.push_back(vault::lossy_utf8(text));
    }
    return parts;
}

std::vector<std::string> split_target(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '/' || text[i] == '\\') {
            parts.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

std::string_view trim_quotes(std::string_view s) {
    auto quote = [](char c) { return c == '"' || c == '\''; };
    while (!s.empty() && quote(s.front())) s.remove_prefix(1);
    while (!s.empty() && quote(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<double> parse_decimal(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

bool number_matches(std::string_view text, std::optional<double> wanted) {
    if (!wanted) return false;
    auto parsed = parse_decimal(text);
    return parsed && std::isfinite(*parsed) && *parsed == *wanted;
}

}  // namespace

std::string link_key_of(std::string_view path) {
    auto name = note_path_name(path);
    if (!name) return {};
    if (is_note_path(path)) return lower_text(*note_path_stem(path));
    return lower_text(*name);
}

bool link_target_mentions(std::string_view target, std::string_view key) {
    return lower_text(percent_decode(target)).find(key) != std::string::npos;
}

std::optional<std::string> rewrite_link_target(std::string_view target,
                                               const std::filesystem::path& old_path,
                                               const std::filesystem::path& new_path,
                                               LinkKind kind) {
    std::vector<std::string> old_parts = path_components(old_path);
    std::vector<std::string> new_parts = path_components(new_path);
    std::vector<std::string> parts = split_target(percent_decode(target));
    if (old_parts.empty()) return std::nullopt;

    std::string last = lower_text(parts.back());
    bool without_extension = false;
    if (last != lower_text(old_parts.back())) {
        auto old_stem = note_path_stem(old_parts.back());
        if (!old_stem || last != lower_text(*old_stem)) return std::nullopt;
        without_extension = true;
    }

    std::size_t m = 1;
    while (m < parts.size() && m < old_parts.size() &&
           lower_text(parts[parts.size() - 1 - m]) ==
               lower_text(old_parts[old_parts.size() - 1 - m])) {
        ++m;
    }
    if (new_parts.size() < m) return std::nullopt;

    for (std::size_t k = 0; k < m; ++k) {
        parts[parts.size() - m + k] = new_parts[new_parts.size() - m + k];
    }
    if (without_extension) {
        auto new_stem = note_path_stem(new_parts.back());
        parts.back() = new_stem ? std::string(*new_stem) : new_parts.back();
    }

    std::string joined;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) joined.push_back('/');
        joined += parts[k];
    }
    return encode_link_target(kind, joined);
}

const NoteEntry* entry_by_id(const VaultIndex& index, NoteId id) {
    auto found = index.entries.find(id);
    return found == index.entries.end() ? nullptr : &found->second;
}

PropertyMatches property_matches(std::string key, std::optional<std::string> value, std::optional<double> number) {
    return PropertyMatches{std::move(key), std::move(value), number};
}

bool PropertyMatches::operator()(const std::optional<std::string>& front_matter) const {
    if (!front_matter) return false;
    FrontMatter parsed = parse_properties(*front_matter);
    const Property* found = nullptr;
    for (const auto& property : parsed.properties) {
        if (!property.key.empty() && vault::equals_ascii_nocase(property.key, key)) {
            found = &property;
            break;
        }
    }
    if (found == nullptr) return false;
    if (!value) return true;
    if (const auto* text = std::get_if<PropertyValue::Text>(&found->value.value)) {
        std::string_view bare = trim_quotes(vault::trim_blanks(text->text));
        if (lower_text(bare) == *value) return true;
        return number_matches(bare, number);
    }
    if (const auto* list = std::get_if<PropertyValue::List>(&found->value.value)) {
        for (const auto& item : list->items) {
            if (lower_text(item) == *value) return true;
            if (number_matches(item, number)) return true;
        }
    }
    return false;
}

}  // namespace tavrik
