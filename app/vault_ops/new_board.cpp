#include "app/vault_ops/new_board.h"

#include <string>

#include "app/notes_ops/follow_link.h"
#include "app/record/app.h"
#include "app/file_ops/file_ops.h"

namespace tavrik {

std::optional<std::filesystem::path> free_board_path(Fs* fs, const std::filesystem::path& folder) {
    for (int n = 0; n < 1000; ++n) {
        const std::string name = n == 0 ? std::string("Untitled.canvas") : "Untitled " + std::to_string(n) + ".canvas";
        std::filesystem::path candidate = folder / name;
        if (!path_exists(fs, candidate)) return candidate;
    }
    return std::nullopt;
}

void new_board(App& app, const std::optional<std::filesystem::path>& folder, double now) {
    const std::optional<std::filesystem::path> where = folder ? folder : app.vault_path;
    if (!where) return;
    if (std::optional<std::filesystem::path> path = free_board_path(app.fs.get(), *where)) {
        create_empty_board(app, *path, now);
    }
}

}  // namespace tavrik
