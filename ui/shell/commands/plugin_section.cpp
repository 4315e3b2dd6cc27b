#include "ui/shell/commands/plugin_section.h"

#include <algorithm>

#include "core/markdown/file_kinds.h"
#include "core/vault/note_path.h"

namespace tavrik::commands {

PluginSection* find_section(std::vector<PluginSection>& sections, std::string_view id) {
    auto it = std::ranges::find_if(sections, [&](const PluginSection& s) { return s.id == id; });
    return it == sections.end() ? nullptr : &*it;
}

namespace {

// The text after the last dot of the file name; a leading dot does not start an extension.
std::optional<std::string_view> extension_of(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

}  // namespace

const SectionItem* find_section_item(const std::vector<SectionItem>& rows, std::string_view key) {
    for (const SectionItem& row : rows) {
        if (row.key == key) return &row;
        if (row.children)
            if (const SectionItem* inner = find_section_item(*row.children, key)) return inner;
    }
    return nullptr;
}

bool is_builtin_section_id(std::string_view id) { return id == "notes" || id == "favourites" || id == "tags"; }

bool declare_section(std::vector<PluginSection>& sections, std::string_view id, std::string_view title) {
    if (is_builtin_section_id(id)) return false;
    if (PluginSection* section = find_section(sections, id))
        section->title = title;
    else
        sections.push_back(PluginSection{.id = std::string(id), .title = std::string(title), .items = {}, .rules = {}});
    return true;
}

bool set_section_items(std::vector<PluginSection>& sections, std::string_view id, std::vector<SectionItem> items) {
    PluginSection* section = find_section(sections, id);
    if (!section) return false;
    section->items = std::move(items);
    return true;
}

bool set_section_rules(std::vector<PluginSection>& sections, std::string_view id, std::vector<SectionRule> rules) {
    PluginSection* section = find_section(sections, id);
    if (!section) return false;
    section->rules = std::move(rules);
    return true;
}

bool section_matches_path(const SectionRule& rule, const DraggedItem& dragged, std::string_view section_id) {
    if (const auto* item = std::get_if<DraggedSectionItem>(&dragged))
        return rule.kind == SectionRule::Kind::SameSection && item->section_id == section_id;
    const auto& tree = std::get<DraggedTreeItem>(dragged);
    if (tree.folder) return rule.kind == SectionRule::Kind::Folders;
    switch (rule.kind) {
        case SectionRule::Kind::Notes: return is_note_path(tree.path);
        case SectionRule::Kind::Files: return !is_note_path(tree.path);
        case SectionRule::Kind::Pictures: return is_image_path(tree.path);
        case SectionRule::Kind::Extension: {
            auto extension = extension_of(tree.path);
            return extension && vault::equals_ascii_nocase(*extension, rule.extension);
        }
        case SectionRule::Kind::SameSection:
        case SectionRule::Kind::Folders: return false;
    }
    return false;
}

bool section_has_item(const PluginSection& section, const DraggedItem& dragged) {
    return std::ranges::any_of(section.rules,
                               [&](const SectionRule& rule) { return section_matches_path(rule, dragged, section.id); });
}

}  // namespace tavrik::commands
