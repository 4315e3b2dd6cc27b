#include "ui/shell/sidebar/sidebar_drag.h"

#include <algorithm>

#include "core/markdown/file_kinds.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_tree.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

Id sidebar_payload_id() { return make_id("sidebar-drag-payload"); }

std::optional<SidebarDragPayload>& slot() {
    return gui().memory().get_or_insert<std::optional<SidebarDragPayload>>(sidebar_payload_id());
}

}  // namespace

const SidebarDragPayload* sidebar_drag_payload() {
    auto* held = gui().memory().get<std::optional<SidebarDragPayload>>(sidebar_payload_id());
    return held && *held ? &**held : nullptr;
}

void set_sidebar_drag_payload(SidebarDragPayload payload) { slot() = std::move(payload); }

void clear_sidebar_drag_payload() {
    if (auto* held = gui().memory().get<std::optional<SidebarDragPayload>>(sidebar_payload_id())) held->reset();
}

void forget_stale_sidebar_drag() {
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left) && !ImGui::IsMouseReleased(ImGuiMouseButton_Left))
        clear_sidebar_drag_payload();
}

FileDrag file_drag_payload(std::string_view path, const std::optional<std::filesystem::path>& root) {
    std::string vault_path;
    if (root) {
        if (auto rel = relative_to_vault(*root, std::filesystem::path(path))) vault_path = *rel;
    }
    if (vault_path.empty()) vault_path = std::string(path);
    std::replace(vault_path.begin(), vault_path.end(), '\\', '/');
    FileDrag drag;
    drag.vault_path = vault_path;
    if (is_note_path(vault_path)) {
        drag.link = "[[" + std::string(note_path_stem(vault_path).value_or(vault_path)) + "]]";
    } else if (is_image_path(vault_path) || has_drawing_extension(vault_path) ||
               is_board_file(vault_path)) {
        drag.link = "![[" + vault_path + "]]";
        drag.embed = true;
    } else {
        drag.link = "[[" + vault_path + "]]";
    }
    return drag;
}

std::optional<std::string> dragged_tree_item(const std::optional<std::filesystem::path>& root) {
    const SidebarDragPayload* p = sidebar_drag_payload();
    if (!p) return std::nullopt;
    if (const auto* file = std::get_if<FileDrag>(p)) {
        if (root && !std::filesystem::path(file->vault_path).is_absolute())
            return (*root / file->vault_path).string();
        return file->vault_path;
    }
    if (const auto* folder = std::get_if<FolderDrag>(p)) return folder->path;
    return std::nullopt;
}

std::optional<commands::DraggedItem> take_dropped_item(const std::optional<std::filesystem::path>& root) {
    const SidebarDragPayload* p = sidebar_drag_payload();
    if (!p) return std::nullopt;
    if (const auto* item = std::get_if<SectionItemDrag>(p))
        return commands::DraggedSectionItem{item->section_id, item->item_key};
    if (const auto* folder = std::get_if<FolderDrag>(p)) return commands::DraggedTreeItem{folder->path, true};
    if (auto path = dragged_tree_item(root)) return commands::DraggedTreeItem{*path, false};
    return std::nullopt;
}

std::optional<FileDrag> take_sidebar_drop() {
    const SidebarDragPayload* p = sidebar_drag_payload();
    if (!p) return std::nullopt;
    if (const auto* file = std::get_if<FileDrag>(p)) return *file;
    if (const auto* item = std::get_if<SectionItemDrag>(p)) {
        if (!item->file) return std::nullopt;
        FileDrag file = *item->file;
        clear_sidebar_drag_payload();
        return file;
    }
    return std::nullopt;
}

}  // namespace tavrik
