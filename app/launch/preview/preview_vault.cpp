#include "app/launch/preview/preview_vault.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "fs/prefix_varint.h"
#include "shared/private_temp_dir.h"

namespace tavrik {
namespace {

constexpr std::string_view kPreviewPrefix = "tavrik-preview-";

std::mutex made_folder_lock;
std::optional<std::filesystem::path> made_folder;

// The process id a preview folder's name starts with.
std::optional<pid_t> folder_pid(std::string_view name) {
    if (!name.starts_with(kPreviewPrefix)) return std::nullopt;
    name.remove_prefix(kPreviewPrefix.size());
    long long pid = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (ec != std::errc{} || end == name.data() || end == name.data() + name.size() || *end != '-' || pid <= 0) {
        return std::nullopt;
    }
    return static_cast<pid_t>(pid);
}

bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

WrittenFiles write_scene_files(const PreviewScene& scene, const std::filesystem::path& vault, bool plugins_loaded,
                               std::uint64_t now) {
    switch (scene.kind) {
        case SceneKind::Settings:
        case SceneKind::Palette:
        case SceneKind::Properties:
        case SceneKind::Tabs: return write_general_vault(vault);
        case SceneKind::Markdown: return write_reading_log(vault);
        case SceneKind::Math: return write_orbits_note(vault);
        case SceneKind::Table: return write_reading_list(vault);
        case SceneKind::Template: return write_template_files(vault);
        case SceneKind::Canvas: return write_board_files(vault);
        case SceneKind::Drawing: return write_drawing_files(vault);
        case SceneKind::Toggles: return write_toggles_note(vault);
        case SceneKind::History: return write_trip_history(vault, now);
        case SceneKind::Panels:
        case SceneKind::Timings: return write_launch_plan_set(vault);
        case SceneKind::EmptyVault:
        case SceneKind::Welcome:
        case SceneKind::ReleaseNotes:
        case SceneKind::Connect: return {};
        default: return plugins_loaded ? write_launch_plan_set(vault) : WrittenFiles{};
    }
}

std::size_t sweep_stale_preview_folders(const std::filesystem::path& root) {
    std::size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        std::optional<pid_t> pid = folder_pid(path.filename().string());
        if (!pid || *pid == ::getpid()) continue;
        struct stat st {};
        // Only a real folder of this user's; a link is never followed.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (!process_gone(*pid)) continue;
        std::error_code gone;
        if (std::filesystem::remove_all(path, gone) != static_cast<std::uintmax_t>(-1) && !gone) ++removed;
    }
    return removed;
}

void remove_preview_folder() {
    std::optional<std::filesystem::path> folder;
    {
        std::lock_guard guard(made_folder_lock);
        folder.swap(made_folder);
    }
    if (!folder) return;
    std::error_code ec;
    std::filesystem::remove_all(*folder, ec);
}

Result<PreviewVault> make_preview_vault(const PreviewScene& scene, bool plugins_loaded, std::uint64_t now) {
    sweep_stale_preview_folders(private_temp_root());
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a64(scene_debug_text(scene))));
    Result<std::filesystem::path> folder =
        private_temp_dir("tavrik-preview-" + std::to_string(static_cast<long long>(::getpid())) + "-" + hash);
    if (!folder) return make_error("can't make the preview's folder: " + folder.error());
    {
        std::lock_guard guard(made_folder_lock);
        made_folder = *folder;
    }
    PreviewVault made;
    made.folder = *folder;
    made.vault = made.folder / "Notes";
    std::error_code ec;
    std::filesystem::create_directory(made.vault, ec);
    if (ec) return make_error("can't make the preview's vault: " + ec.message());
    made.written = write_scene_files(scene, made.vault, plugins_loaded, now);
    return made;
}

}  // namespace tavrik
