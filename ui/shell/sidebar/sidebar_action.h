#pragma once
// What the sidebar asks the application to do. The sidebar appends these to the frame's list
// while it draws; the application carries them out in list order right after the sidebar.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/shell/commands/menu_entry.h"
#include "ui/shell/commands/plugin_section.h"

namespace tavrik {

// Where a section action comes from and what it runs: three texts handed back unchanged.
struct SectionActionTexts {
    std::string plugin;
    std::string section;
    std::string action;
    friend bool operator==(const SectionActionTexts&, const SectionActionTexts&) = default;
};

// Where the pointer was, for a menu opened there.
struct SidebarMenuPoint {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const SidebarMenuPoint&, const SidebarMenuPoint&) = default;
};

// Where a dragged section item lands on an item of the section.
enum class ItemDropPosition : std::uint8_t { Before, After, Into };

struct ItemDropTarget {
    std::string item;
    bool line_shown = false;
    float line_x = 0.0f;
    float line_y = 0.0f;
    bool collapsed_group = false;
    ItemDropPosition position = ItemDropPosition::Into;
    friend bool operator==(const ItemDropTarget&, const ItemDropTarget&) = default;
};

namespace sidebar_action {
// Opens the note in a preview tab, or as an ordinary tab when `keep` is set.
struct Open {
    std::string path;
    bool keep = false;
    friend bool operator==(const Open&, const Open&) = default;
};
// Opens a file that is not a note, by its kind.
struct OpenFile {
    std::string path;
    friend bool operator==(const OpenFile&, const OpenFile&) = default;
};
// A new note in the folder, or at the top of the vault.
struct NewNote {
    std::optional<std::string> folder;
    friend bool operator==(const NewNote&, const NewNote&) = default;
};
struct HideSidebar {
    friend bool operator==(const HideSidebar&, const HideSidebar&) = default;
};
// Asks for a folder of notes and switches to it.
struct OpenFolder {
    friend bool operator==(const OpenFolder&, const OpenFolder&) = default;
};
struct OpenEncryptedVault {
    friend bool operator==(const OpenEncryptedVault&, const OpenEncryptedVault&) = default;
};
struct NewVault {
    friend bool operator==(const NewVault&, const NewVault&) = default;
};
struct ConnectServer {
    friend bool operator==(const ConnectServer&, const ConnectServer&) = default;
};
struct SignOut {
    friend bool operator==(const SignOut&, const SignOut&) = default;
};
// Nothing when it is the open vault; otherwise saves every document and switches.
struct SwitchVault {
    std::string vault;
    friend bool operator==(const SwitchVault&, const SwitchVault&) = default;
};
struct ShowVaultInFolder {
    friend bool operator==(const ShowVaultInFolder&, const ShowVaultInFolder&) = default;
};
struct OpenSettings {
    friend bool operator==(const OpenSettings&, const OpenSettings&) = default;
};
struct OpenToday {
    friend bool operator==(const OpenToday&, const OpenToday&) = default;
};
// Opens the palette with "#", the tag and a blank.
struct SearchTag {
    std::string tag;
    friend bool operator==(const SearchTag&, const SearchTag&) = default;
};
struct TagMenu {
    std::string tag;
    SidebarMenuPoint at;
    friend bool operator==(const TagMenu&, const TagMenu&) = default;
};
struct ItemMenu {
    std::string path;
    SidebarMenuPoint at;
    bool folder = false;
    friend bool operator==(const ItemMenu&, const ItemMenu&) = default;
};
struct NewFolder {
    friend bool operator==(const NewFolder&, const NewFolder&) = default;
};
struct NewCanvas {
    friend bool operator==(const NewCanvas&, const NewCanvas&) = default;
};
struct SectionMenu {
    std::string section;
    SidebarMenuPoint at;
    friend bool operator==(const SectionMenu&, const SectionMenu&) = default;
};
// The menu of "New note", "New note from template…" and the plugins' entries.
struct NewMenu {
    SidebarMenuPoint at;
    friend bool operator==(const NewMenu&, const NewMenu&) = default;
};
struct SectionAction {
    SectionActionTexts action;
    friend bool operator==(const SectionAction&, const SectionAction&) = default;
};
struct SectionActionMenu {
    SectionActionTexts action;
    SidebarMenuPoint at;
    friend bool operator==(const SectionActionMenu&, const SectionActionMenu&) = default;
};
// Takes the path out of the hidden set.
struct Unhide {
    std::string path;
    friend bool operator==(const Unhide&, const Unhide&) = default;
};
struct ToggleFavourite {
    std::string path;
    bool on = false;
    friend bool operator==(const ToggleFavourite&, const ToggleFavourite&) = default;
};
struct SectionItemMenu {
    std::string section;
    std::string item;
    std::optional<std::vector<commands::MenuEntry>> entries;
    commands::ItemTarget target;
    SidebarMenuPoint at;
};
// Renames the item to the name as typed; a read-only item is refused.
struct Rename {
    std::string path;
    std::string name;
    friend bool operator==(const Rename&, const Rename&) = default;
};
// Opens every parent folder, selects the path and scrolls it into view.
struct Reveal {
    std::string path;
    friend bool operator==(const Reveal&, const Reveal&) = default;
};
// Asks before deleting one item.
struct ConfirmDelete {
    std::string path;
    friend bool operator==(const ConfirmDelete&, const ConfirmDelete&) = default;
};
// Asks before deleting several items.
struct ConfirmDeleteMany {
    std::vector<std::string> paths;
    friend bool operator==(const ConfirmDeleteMany&, const ConfirmDeleteMany&) = default;
};
struct SelectionMenu {
    std::vector<std::string> paths;  // in display order
    SidebarMenuPoint at;
    friend bool operator==(const SelectionMenu&, const SelectionMenu&) = default;
};
struct MoveInto {
    std::string dragged;
    std::string folder;  // the vault root is the top of the vault
    friend bool operator==(const MoveInto&, const MoveInto&) = default;
};
struct MoveSelectionInto {
    std::vector<std::string> paths;
    std::string folder;
    friend bool operator==(const MoveSelectionInto&, const MoveSelectionInto&) = default;
};
// Places the item before or after the row in the vault's manual order.
struct Reorder {
    std::string dragged;
    std::string row;
    bool after = false;
    friend bool operator==(const Reorder&, const Reorder&) = default;
};
struct DropOnSection {
    std::string section;
    commands::DraggedItem dragged;
    std::optional<ItemDropTarget> item;  // none: the section itself
};
struct SaveLayout {
    friend bool operator==(const SaveLayout&, const SaveLayout&) = default;
};
// Favourites open the favourite; a plugin's section tells its plugin, and a command target runs.
struct SectionItemClicked {
    std::string section;
    std::string item;
    commands::ItemTarget target;
};
}  // namespace sidebar_action

// The variants in the table's order; its unused position 3 is left out.
using SidebarAction = std::variant<
    sidebar_action::Open, sidebar_action::OpenFile, sidebar_action::NewNote,
    sidebar_action::HideSidebar, sidebar_action::OpenFolder, sidebar_action::OpenEncryptedVault,
    sidebar_action::NewVault, sidebar_action::ConnectServer, sidebar_action::SignOut,
    sidebar_action::SwitchVault, sidebar_action::ShowVaultInFolder, sidebar_action::OpenSettings,
    sidebar_action::OpenToday, sidebar_action::SearchTag, sidebar_action::TagMenu,
    sidebar_action::ItemMenu, sidebar_action::NewFolder, sidebar_action::NewCanvas,
    sidebar_action::SectionMenu, sidebar_action::NewMenu, sidebar_action::SectionAction,
    sidebar_action::SectionActionMenu, sidebar_action::Unhide, sidebar_action::ToggleFavourite,
    sidebar_action::SectionItemMenu, sidebar_action::Rename, sidebar_action::Reveal,
    sidebar_action::ConfirmDelete, sidebar_action::ConfirmDeleteMany, sidebar_action::SelectionMenu,
    sidebar_action::MoveInto, sidebar_action::MoveSelectionInto, sidebar_action::Reorder,
    sidebar_action::DropOnSection, sidebar_action::SaveLayout, sidebar_action::SectionItemClicked>;

}  // namespace tavrik
