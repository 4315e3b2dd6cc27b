#include "app/notes/disk_paths.h"

#include <sys/stat.h>

#include "app/notes/documents/note_tabs.h"
#include "app/process/record/app.h"
#include "fs/fs.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

std::optional<std::string> inside(Fs* fs, const std::filesystem::path& path) {
    if (!fs) return std::nullopt;
    return vault_path_of(fs->root(), path);
}

}  // namespace

bool path_exists(Fs* fs, const std::filesystem::path& path) {
    if (std::optional<std::string> vault_path = inside(fs, path)) return fs->exists(*vault_path);
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

void open_or_focus(App& app, const std::filesystem::path& path, std::string title, double now) {
    if (std::optional<std::size_t> open = note_index_of_path(app, path)) close_note_tab(app, *open, now);
    OpenOptions options;
    options.read_only = true;
    open_document(app, path, true, options, now);
    for (OpenNote& note : app.notes) {
        if (note.path != path || note.unsaved()) continue;
        note.read_only = true;
        note.title = std::move(title);
        return;
    }
}

std::optional<std::filesystem::path> free_numbered_path(Fs* fs, const std::filesystem::path& folder, std::string_view base,
                                                        std::string_view ext) {
    for (int n = 0; n < 1000; ++n) {
        std::string name(base);
        if (n > 0) {
            name += ' ';
            name += std::to_string(n);
        }
        name += '.';
        name += ext;
        std::filesystem::path candidate = folder / name;
        if (!path_exists(fs, candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> free_board_path(Fs* fs, const std::filesystem::path& folder) {
    return free_numbered_path(fs, folder, "Untitled", "canvas");
}

}  // namespace tavrik
