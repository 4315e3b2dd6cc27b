#include "app/preview/preview_vault.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "fs/prefix_varint.h"
#include "shared/private_temp_dir.h"

namespace tavrik {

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

Result<PreviewVault> make_preview_vault(const PreviewScene& scene, bool plugins_loaded, std::uint64_t now) {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a64(scene_debug_text(scene))));
    Result<std::filesystem::path> folder =
        private_temp_dir("tavrik-preview-" + std::to_string(static_cast<long long>(::getpid())) + "-" + hash);
    if (!folder) return make_error("can't make the preview's folder: " + folder.error());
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
