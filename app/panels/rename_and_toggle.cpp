#include "app/panels/rename_and_toggle.h"

#include <algorithm>
#include <system_error>

#include "app/process/record/note_targets.h"
#include "app/process/record/app.h"
#include "fs/vault_path.h"

namespace tavrik {

FsResult<void> rename_path(Fs& fs, const std::filesystem::path& from, const std::filesystem::path& to) {
    std::optional<std::string> inside_from = vault_path_of(fs.root(), from);
    std::optional<std::string> inside_to = vault_path_of(fs.root(), to);
    if (inside_from && inside_to) return fs.rename(*inside_from, *inside_to);
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (ec) return fs_error(FsErrorKind::other, ec.message());
    return {};
}

void toggle_light_dark(App& app) {
    ThemeMode& mode = app.settings.mode;
    if (mode == ThemeMode::Dark) {
        mode = ThemeMode::Light;
    } else if (mode == ThemeMode::Light) {
        mode = ThemeMode::Dark;
    } else {
        mode = app.theme.dark ? ThemeMode::Light : ThemeMode::Dark;
    }
    persist_settings(app);
}

std::optional<std::size_t> front_plugin_view(const App& app) {
    const EditorGroup& group = focused_group(app.groups);
    if (!group.current) return std::nullopt;
    for (std::size_t i = 0; i < app.plugin_view_tabs.size(); ++i) {
        if (app.plugin_view_tabs[i].tab_id == *group.current) return i;
    }
    return std::nullopt;
}

}  // namespace tavrik
