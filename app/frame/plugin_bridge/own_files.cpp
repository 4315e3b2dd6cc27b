#include "app/frame/plugin_bridge/own_files.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/notes/documents/note_tabs.h"
#include "app/plugins/plugin_files.h"
#include "app/plugins/plugin_ui.h"
#include "app/process/record/app.h"
#include "core/vault/note_path.h"
#include "plugin/manifest/plugin_id.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

// No "." or ".." anywhere: what is asked for is named outright, never walked to.
bool names_outright(const std::filesystem::path& path) {
    return std::none_of(path.begin(), path.end(), [](const std::filesystem::path& part) {
        return part == "." || part == "..";
    });
}

}  // namespace

Result<void> plugin_files_request(App& app, std::string_view plugin_id, std::string_view path, bool read_only,
                                  double now) {
    const std::optional<std::filesystem::path> home = plugin_data_home(app);
    if (!check_plugin_id(plugin_id) || !home) return {};
    const std::filesystem::path folder = *home / "plugin-data" / std::string(plugin_id) / "files";
    // The script hands the file's whole path; a relative one is taken inside the folder.
    const std::filesystem::path asked(path);
    const std::filesystem::path file = asked.is_absolute() ? asked : folder / asked;
    if (!inside_folder(folder, file) || !names_outright(asked) || !is_note_path(file.native()) ||
        !plugin_has_permission(app, plugin_id, Permission::Ui))
        return make_error("It asked to open a file that isn't one of its own");
    OpenOptions options;
    options.read_only = read_only;
    open_document(app, file, true, options, now);
    const std::string label = own_file_label(app, plugin_id, file).first;
    auto tab = std::find_if(app.notes.begin(), app.notes.end(), [&](const OpenNote& note) { return note.path == file; });
    if (tab == app.notes.end()) return {};
    tab->owner_plugin = std::string(plugin_id);
    tab->title = lossy_utf8(file.filename().native()) + " · " + label;
    return {};
}

}  // namespace tavrik
