#include "app/notes/disk_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/notes/documents/note_tabs.h"
#include "app/process/record/app.h"
#include "fs/fs.h"
#include "fs/vault_path.h"
#include "shared/private_temp_dir.h"
#include "shared/sip_hash.h"

namespace tavrik {
namespace {

std::optional<std::string> inside(Fs* fs, const std::filesystem::path& path) {
    if (!fs) return std::nullopt;
    return vault_path_of(fs->root(), path);
}

std::atomic<std::uint32_t> preview_calls{0};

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

std::uint64_t preview_folder_hash(std::optional<std::string_view> screen, std::uint32_t call) {
    SipHasher13 hasher;
    hasher.bytes(screen ? "Some(" + std::string(*screen) + ")" : std::string("None"));
    hasher.u8(0xFF);
    hasher.u32(call);
    return hasher.finish();
}

Result<std::filesystem::path> preview_folder(std::optional<std::string_view> screen) {
    const std::uint32_t call = preview_calls.fetch_add(1, std::memory_order_relaxed);
    Result<std::filesystem::path> home = private_temp_dir("tavrik-preview");
    if (!home) return home;
    char name[64];
    std::snprintf(name, sizeof name, "tavrik-preview-%ld-%llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(preview_folder_hash(screen, call)));
    std::filesystem::path folder = *home / name;
    if (::mkdir(folder.c_str(), 0700) != 0) {
        return make_error("can't make the preview folder " + folder.string() + ": " + std::strerror(errno));
    }
    return folder;
}

std::optional<std::filesystem::path> free_numbered_path(Fs* fs, const std::filesystem::path& folder, std::string_view base,
                                                        std::string_view ext) {
    for (int n = 0; n < 1000; ++n) {
        const std::string name =
            std::string(base) + (n == 0 ? std::string() : " " + std::to_string(n)) + "." + std::string(ext);
        std::filesystem::path candidate = folder / name;
        if (!path_exists(fs, candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> free_board_path(Fs* fs, const std::filesystem::path& folder) {
    return free_numbered_path(fs, folder, "Untitled", "canvas");
}

}  // namespace tavrik
