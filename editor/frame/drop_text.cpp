// What the application's drags (a file or a note from the sidebar) drop into a note.

#include "editor/frame/frame_stages.h"
#include "ui/shell/sidebar/sidebar_drag.h"

namespace tavrik {

bool drop_payload_present() {
    const SidebarDragPayload* p = sidebar_drag_payload();
    if (!p) return false;
    if (std::holds_alternative<FileDrag>(*p)) return true;
    if (const auto* item = std::get_if<SectionItemDrag>(p)) return item->file.has_value();
    return false;
}

std::optional<DropText> take_drop_text() {
    if (!drop_payload_present()) return std::nullopt;
    std::optional<FileDrag> file = take_sidebar_drop();
    if (!file) return std::nullopt;
    return DropText{file->link, file->vault_path, file->embed};
}

}  // namespace tavrik
