#include "app/plugins/plugin_files.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <variant>

#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "plugin/manifest/plugin_id.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

bool is_plain_name(const std::filesystem::path& part) {
    return !part.empty() && part != "." && part != ".." && !part.has_root_path();
}

// The components of path after those of folder, compared one by one without resolving
// anything; none unless at least one component follows.
std::optional<std::string> rest_after(const std::filesystem::path& folder, const std::filesystem::path& path) {
    auto f = path.begin();
    for (auto b = folder.begin(); b != folder.end(); ++b, ++f) {
        if (b->empty() && std::next(b) == folder.end()) break;  // a trailing separator
        if (f == path.end() || *f != *b) return std::nullopt;
    }
    std::string rest;
    for (; f != path.end(); ++f) {
        if (f->empty()) continue;
        if (!rest.empty()) rest += '/';
        rest += lossy_utf8(f->native());
    }
    if (rest.empty()) return std::nullopt;
    std::replace(rest.begin(), rest.end(), '\\', '/');
    return rest;
}

}  // namespace

std::optional<std::filesystem::path> inside_folder(const std::filesystem::path& folder, const std::filesystem::path& path) {
    const std::filesystem::path base = folder.lexically_normal();
    const std::filesystem::path full = path.lexically_normal();
    auto b = base.begin();
    auto f = full.begin();
    for (; b != base.end(); ++b, ++f) {
        if (b->empty() && std::next(b) == base.end()) break;  // a trailing separator
        if (f == full.end() || *f != *b) return std::nullopt;
    }
    std::filesystem::path rest;
    for (; f != full.end(); ++f) {
        if (f->empty()) continue;
        if (*f == "..") return std::nullopt;
        rest /= *f;
    }
    if (rest.empty()) return std::nullopt;
    return rest;
}

std::optional<std::filesystem::path> plugin_data_home(const App& app) {
    if (app.preview_mode) return app.preview_data_dir;
    return app.config_home;
}

std::pair<std::string, std::string> own_file_label(const App& app, std::string_view plugin_id,
                                                   const std::filesystem::path& file) {
    std::string label = app.plugins ? plugin_display_name(*app.plugins, plugin_id) : std::string(plugin_id);
    const std::optional<std::filesystem::path> home = plugin_data_home(app);
    if (check_plugin_id(plugin_id) && home) {
        const std::filesystem::path folder = *home / "plugin-data" / std::string(plugin_id) / "files";
        if (std::optional<std::string> rest = rest_after(folder, file)) return {std::move(label), std::move(*rest)};
    }
    const std::filesystem::path last = file.filename();
    return {std::move(label), is_plain_name(last) ? lossy_utf8(last.native()) : std::string()};
}

}  // namespace tavrik
