#pragma once
// Theme files: TOML texts over a base theme. Ten are built in, any number live in the
// configuration home's `themes` folder, and plugins contribute more. Opening never fails: a
// problem gives a usable theme and one problem text for the caller to show.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared/embedded_file.h"
#include "shared/result.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

// Theme files larger than this are refused with a problem text.
inline constexpr std::size_t kThemeFileMaxBytes = 1 << 20;

struct ThemeSourceBase {
    bool dark = true;
};
struct ThemeSourceBuiltIn {
    std::string_view text;
};
struct ThemeSourceFile {
    std::filesystem::path path;
};
struct ThemeSourcePluginMissing {};
struct ThemeSourceUnknown {};
using ThemeSource = std::variant<ThemeSourceBase, ThemeSourceBuiltIn, ThemeSourceFile, ThemeSourcePluginMissing,
                                 ThemeSourceUnknown>;

struct OpenedTheme {
    Theme theme;
    std::optional<std::string> problem;
};

struct ThemeEntry {
    std::string id;
    std::string name;
    Color32 bg, chrome, accent, text;
    bool dark = true;
};

// "dark", "light" and the ten built-in ids, exactly.
bool is_builtin_theme_id(std::string_view id);
// The built-in theme files and their licence notices ("nord.toml", "licenses/nord.txt").
std::span<const EmbeddedFile> embedded_theme_files();

// Reads only inside home/themes and an installed plugin's own folder: an id or a plugin's
// theme path that is absolute or climbs with ".." resolves to Unknown or PluginMissing.
ThemeSource find_theme_source(std::string_view id, const std::optional<std::filesystem::path>& home);
OpenedTheme read_theme_file(std::string_view id, const std::optional<std::filesystem::path>& home);
// A theme file's text read over its base, with every check of `read_theme_file`.
OpenedTheme theme_from_text(std::string_view id, std::string_view text,
                            const std::optional<std::filesystem::path>& home);

// The colours the installed plugins declare, each named "{plugin id}/{name}", as a theme read
// now holds them.
std::vector<DeclaredColor> declared_plugin_colours(const std::optional<std::filesystem::path>& home);

// The file stem a theme of this name is saved under.
std::string theme_file_id(std::string_view name);
inline std::string theme_file_stem(std::string_view name) { return theme_file_id(name); }
// The text `write_theme_file` writes.
std::string theme_file_text(const Theme& theme, std::string_view name);
// Writes home/themes/<theme_file_id(name)>.toml atomically; the id, or the system's error.
Result<std::string> write_theme_file(const Theme& theme, std::string_view name, const std::filesystem::path& home);

std::vector<ThemeEntry> list_themes(const std::optional<std::filesystem::path>& home);
// The theme files of a folder in the order the file system gives: names with something before
// their last dot and exactly "toml" after it.
std::vector<std::filesystem::path> theme_files(const std::filesystem::path& folder);

// A colour in theme-file notation: unmultiplied, "#rrggbb" or "#rrggbbaa".
std::string theme_color_text(Color32 colour);

}  // namespace tavrik
