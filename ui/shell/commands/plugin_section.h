#pragma once
// The sidebar sections plugins add, and what each accepts when something is dropped on it.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/shell/commands/menu_entry.h"
#include "ui/kit/paint/icon.h"

namespace tavrik::commands {

// What a section or an item accepts when something is dropped on it.
struct SectionRule {
    enum class Kind : std::uint8_t { SameSection, Notes, Folders, Files, Pictures, Extension };
    Kind kind = Kind::SameSection;
    std::string extension;  // for Extension, without the dot
};

// What is being dragged: an item of some section, or a file or folder of the tree.
struct DraggedSectionItem {
    std::string section_id;
    std::string item_key;
};
struct DraggedTreeItem {
    std::string path;
    bool folder = false;
};
using DraggedItem = std::variant<DraggedSectionItem, DraggedTreeItem>;

// Where clicking an item leads.
struct ItemTarget {
    enum class Kind : std::uint8_t { None, Path, Command };
    Kind kind = Kind::None;
    std::string text;  // the vault path or the command id
};

enum class DragMode : std::uint8_t { Never, Always, Auto };

// One row of a section; an item with children is a group.
struct SectionItem {
    std::string key;  // unique within its section
    std::string label;
    std::optional<std::string> detail;
    std::optional<std::vector<SectionItem>> children;
    std::optional<std::vector<MenuEntry>> menu;  // handed to the item's menu unchanged
    std::optional<std::vector<SectionRule>> drop_rules;
    std::optional<std::string> favourite_path;
    ItemTarget target;
    Icon icon;
    DragMode drag_mode = DragMode::Auto;
};

struct PluginSection {
    std::string id;
    std::string title;
    std::vector<SectionItem> items;
    std::vector<SectionRule> rules;
};

// The section with that id; null when there is none.
PluginSection* find_section(std::vector<PluginSection>& sections, std::string_view id);
// The row with that key, searched through the groups depth first; null when none has it.
const SectionItem* find_section_item(const std::vector<SectionItem>& rows, std::string_view key);

// "notes", "favourites" and "tags" are the sidebar's own.
bool is_builtin_section_id(std::string_view id);

// Appends a section or retitles the one with that id (keeping its items and rules).
// False for a built-in id.
bool declare_section(std::vector<PluginSection>& sections, std::string_view id, std::string_view title);
// False, dropping the given list, when no section has that id.
bool set_section_items(std::vector<PluginSection>& sections, std::string_view id, std::vector<SectionItem> items);
bool set_section_rules(std::vector<PluginSection>& sections, std::string_view id, std::vector<SectionRule> rules);

// Whether the rule accepts the dragged thing dropped on the section `section_id`.
bool section_matches_path(const SectionRule& rule, const DraggedItem& dragged, std::string_view section_id);
// Whether some rule of the section accepts the dragged thing.
bool section_has_item(const PluginSection& section, const DraggedItem& dragged);

}  // namespace tavrik::commands
