#include "app/commands/looks/icon_packs.h"

#include <system_error>

#include "app/process/record/app.h"
#include "app/process/record/note_targets.h"
#include "fs/atomic_write.h"
#include "shared/text_case.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/looks/icons/icon_pack_folders.h"

namespace tavrik {

std::string new_pack_toml() {
    std::string names;
    for (std::int32_t i = 0; i < builtin_icon_count; ++i) {
        if (i > 0) names += ", ";
        names += icon_name(Icon(i));
    }
    return "# tavrik icon pack. Each icon is <name>.svg or <name>.png, named after the\n"
           "# icon it replaces; the rest stay built in. Build it in Settings \u2192 Theme studio.\n"
           "# Names: " +
           names +
           "\n"
           "# Others give files, folders and plugins' icons their own: file-pdf.svg for\n"
           "# .pdf files, folder-daily.svg for a folder called Daily, or a plugin's icon name.\n"
           "\n"
           "name = \"My icons\"\n"
           "# Tint icons with the theme's colors. Set to false for full-color icons.\n"
           "tint = true\n"
           "\n"
           "# Kinds of file, by extension: the icon each shows with (a built-in one's\n"
           "# name, as above, or one of this pack's images) and a color for it.\n"
           "# Built in, code is file-code, scripts file-shell, data file-data, text\n"
           "# file-text and archives file-archive.\n"
           "[files]\n"
           "# py = { icon = \"file-code\", color = \"#3572a5\" }\n"
           "# sh = \"file-shell\"\n"
           "# rs = { color = \"#dea584\" }\n";
}

Result<std::filesystem::path> new_icon_pack(App& app, const std::filesystem::path& config) {
    const std::filesystem::path packs = config / "icons";
    std::string name = "my-icons";
    for (int n = 2;; ++n) {
        std::error_code ec;
        (void)std::filesystem::symlink_status(packs / name, ec);
        if (ec) break;  // nothing there
        name = "my-icons-" + std::to_string(n);
    }
    const std::filesystem::path folder = packs / name;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return make_error(ec.message());
    if (FsResult<void> written = atomic_write(folder / "pack.toml", new_pack_toml()); !written)
        return make_error(written.error());
    app.settings.icon_pack = name;
    if (!app.preview_mode) persist_settings(app);
    return folder;
}

bool add_icons_to_pack(App& app, Icon icon, const std::filesystem::path& picked, const std::filesystem::path& config,
                       double now) {
    const std::string file = picked.filename().string();
    const std::size_t dot = file.rfind('.');
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : lower_text(file.substr(dot + 1));
    if (extension != "svg" && extension != "png") {
        set_status_str(app, "Icons are .svg or .png files", now);
        return false;
    }
    if (!is_valid_pack_name(app.settings.icon_pack)) {
        Result<std::filesystem::path> started = new_icon_pack(app, config);
        if (!started) {
            set_status(app, "Couldn't start an icon pack: " + started.error(), now);
            return false;
        }
    }
    const std::string name(icon_name(icon));
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) return false;
    const std::filesystem::path folder = config / "icons" / app.settings.icon_pack;
    const std::filesystem::path destination = folder / (name + "." + extension);
    std::error_code ec;
    const bool same = std::filesystem::exists(destination, ec) && std::filesystem::equivalent(picked, destination, ec);
    if (!same) {
        std::error_code copy_error;
        std::filesystem::copy_file(picked, destination, std::filesystem::copy_options::overwrite_existing, copy_error);
        if (copy_error) {
            set_status(app, "Couldn't copy the icon: " + copy_error.message(), now);
            return false;
        }
    }
    std::filesystem::remove(folder / (name + (extension == "svg" ? ".png" : ".svg")), ec);
    set_status(app, "Replaced the " + name + " icon", now);
    return true;
}

}  // namespace tavrik
