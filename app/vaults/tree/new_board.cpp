#include "app/vaults/tree/new_board.h"

#include "app/notes/note_ops/follow_link.h"
#include "app/process/record/app.h"
#include "app/notes/disk_paths.h"

namespace tavrik {

void new_board(App& app, const std::optional<std::filesystem::path>& folder, double now) {
    const std::optional<std::filesystem::path> where = folder ? folder : app.vault_path;
    if (!where) return;
    if (std::optional<std::filesystem::path> path = free_board_path(app.fs.get(), *where)) {
        create_empty_board(app, *path, now);
    }
}

}  // namespace tavrik
