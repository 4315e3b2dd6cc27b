#pragma once
// What a drag that starts in the sidebar carries, kept in the GUI memory (one payload per
// drag), and the readers of it: the sidebar's own drop handling, the note editor and the board.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ui/shell/commands/plugin_section.h"

namespace tavrik {

// A file dragged from the tree (or the file part of a dragged section item).
struct FileDrag {
    std::string link;        // "[[name]]", "![[path]]" or "[[path]]"
    std::string vault_path;  // "/"-separated
    bool embed = false;
    friend bool operator==(const FileDrag&, const FileDrag&) = default;
};

struct FolderDrag {
    std::string path;
    friend bool operator==(const FolderDrag&, const FolderDrag&) = default;
};

struct SectionItemDrag {
    std::string section_id;
    std::string item_key;
    std::optional<FileDrag> file;
    friend bool operator==(const SectionItemDrag&, const SectionItemDrag&) = default;
};

using SidebarDragPayload = std::variant<FileDrag, FolderDrag, SectionItemDrag>;

// The payload in flight, if any; looking does not take it.
const SidebarDragPayload* sidebar_drag_payload();
void set_sidebar_drag_payload(SidebarDragPayload payload);
void clear_sidebar_drag_payload();
// Drops a payload no button holds any more and no release of this pass can still deliver.
void forget_stale_sidebar_drag();

// The link text and vault path of a tree file; a path under the root is made relative to it.
FileDrag file_drag_payload(std::string_view path, const std::optional<std::filesystem::path>& root);
// The tree path of the file (its vault path under the root) or folder in flight.
std::optional<std::string> dragged_tree_item(const std::optional<std::filesystem::path>& root);
// What is dragged, as the section drop rules see it.
std::optional<commands::DraggedItem> take_dropped_item(const std::optional<std::filesystem::path>& root);
// The file a note or a board may take: a tree file stays in the memory; a section item's file
// part is taken out of it.
std::optional<FileDrag> take_sidebar_drop();

}  // namespace tavrik
