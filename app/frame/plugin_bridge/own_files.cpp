#include "app/frame/plugin_bridge/own_files.h"

#include <filesystem>
#include <string>

#include "app/notes/documents/note_tabs.h"
#include "app/plugins/plugin_files.h"
#include "app/plugins/plugin_ui.h"
#include "app/process/record/app.h"
#include "plugin/manifest/plugin_id.h"

namespace tavrik {

Result<void> plugin_files_request(App& app, std::string_view plugin_id, std::string_view path, bool read_only,
                                  double now) {
    if (!plugin_has_permission(app, plugin_id, Permission::Ui))
        return make_error("Didn't open " + std::string(path) + ": opening its files takes the ui permission");
    const std::optional<std::filesystem::path> home = plugin_data_home(app);
    if (!check_plugin_id(plugin_id) || !home)
        return make_error("Didn't open " + std::string(path) + ": it has no files folder here");
    const std::filesystem::path folder = *home / "plugin-data" / std::string(plugin_id) / "files";
    // The script hands the file's whole path; a relative one is taken inside the folder.
    const std::filesystem::path asked(path);
    const std::optional<std::filesystem::path> rest = inside_folder(folder, asked.is_absolute() ? asked : folder / asked);
    if (!rest) return make_error("Didn't open " + std::string(path) + ": it isn't inside its files folder");
    OpenOptions options;
    options.read_only = read_only;
    open_document(app, folder / *rest, true, options, now);
    return {};
}

}  // namespace tavrik
