#include "ui/kit/theme/theme_file.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <system_error>

#include "core/markdown/unicode_text.h"
#include "fs/atomic_write.h"
#include "fs/disk_file.h"
#include "plugin/toml/number_literal.h"
#include "plugin/toml/parser.h"
#include "plugin/toml/writer.h"
#include "shared/color.h"
#include "shared/text_case.h"
#include "shared/utf8.h"
#include "ui/kit/theme/installed_plugins.h"

namespace tavrik {
namespace fs = std::filesystem;
namespace {

constexpr std::array<std::string_view, 10> kBuiltinIds = {
    "nord",         "dracula",          "catppuccin-mocha", "gruvbox-dark",  "tokyo-night",
    "catppuccin-latte", "solarized-light", "rose-pine-dawn", "gruvbox-light", "everforest-light",
};

constexpr std::array<std::string_view, 5> kTopKeys = {"name", "base", "colors", "opacity", "source"};

std::string prefix(std::string_view id) { return "Theme \xe2\x80\x9c" + std::string(id) + "\xe2\x80\x9d: "; }

std::string curly(std::string_view s) { return "\xe2\x80\x9c" + std::string(s) + "\xe2\x80\x9d"; }

std::optional<Color32> colour_of(std::string_view text) {
    std::optional<Color> c = parse_hex_color(text);
    if (!c) return std::nullopt;
    return Color32::from_color(*c);
}

bool has_parent_step(const fs::path& path) {
    for (const fs::path& part : path)
        if (part == "..") return true;
    return false;
}

// The path's final component before its last "."; a name beginning with its only "." is its own stem.
std::string file_stem(const fs::path& path) { return path.stem().string(); }

// True when `inner`, links resolved, lies below `folder`.
bool stays_inside(const fs::path& folder, const fs::path& inner) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    const fs::path full = fs::weakly_canonical(inner, ec);
    if (ec) return false;
    auto r = root.begin(), f = full.begin();
    for (; r != root.end(); ++r, ++f) {
        if (f == full.end() || *r != *f) return false;
    }
    return f != full.end();
}

bool is_plain_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

using toml::Node;
using toml::NodeKind;

// The value as the file wrote it.
std::string toml_value_text(const Node& node, std::string_view text) {
    const std::size_t start = node.range.start.value, end = node.range.end.value;
    if (start < end && end <= text.size()) return std::string(text.substr(start, end - start));
    return node.text;
}

const Node* entry(const Node& table, std::string_view key) {
    auto it = table.entries.find(key);
    return it == table.entries.end() ? nullptr : &it->second;
}

// Wrong kinds of the top-level keys, as the reader names kinds.
std::optional<std::string> top_level_kind_error(const Node& root) {
    for (std::string_view key : {"name", "base"}) {
        if (const Node* n = entry(root, key); n && n->kind != NodeKind::String)
            return "invalid type: " + std::string(toml::node_kind_name(n->kind)) + ", expected a string for key `" +
                   std::string(key) + "`";
    }
    for (std::string_view key : {"colors", "opacity", "source"}) {
        if (const Node* n = entry(root, key); n && !n->is_table())
            return "invalid type: " + std::string(toml::node_kind_name(n->kind)) + ", expected a table for key `" +
                   std::string(key) + "`";
    }
    return std::nullopt;
}

float channel_linear(std::uint8_t v) {
    const float c = static_cast<float>(v) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float luminance(Color32 c) {
    return 0.2126f * channel_linear(c.r) + 0.7152f * channel_linear(c.g) + 0.0722f * channel_linear(c.b);
}

void set_declared_colours(Theme& theme, const std::optional<fs::path>& home) {
    theme.declared = declared_plugin_colours(home);
}

OpenedTheme fixed(const std::optional<fs::path>& home, Theme theme, std::optional<std::string> problem) {
    set_declared_colours(theme, home);
    return {std::move(theme), std::move(problem)};
}

// A basic TOML string; text that is not UTF-8 is written with U+FFFD in its place.
std::string quote_toml(std::string_view s) {
    Result<std::string> q = toml::string_text(s);
    return q ? *q : *toml::string_text(lossy_utf8(s));
}

// A bare key as written, any other name quoted so the file reads back the same.
std::string toml_key(std::string_view key) {
    Result<std::string> k = toml::key_text(key);
    return k ? *k : *toml::key_text(lossy_utf8(key));
}

std::string float_text(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("1");
}

}  // namespace

std::vector<DeclaredColor> declared_plugin_colours(const std::optional<fs::path>& home) {
    std::vector<DeclaredColor> declared;
    const InstalledPlugins plugins = installed_plugins(home);
    for (const ThemePlugin& plugin : *plugins) {
        for (const PluginColorDecl& c : plugin.colors) {
            DeclaredColor d;
            d.name = plugin.id + "/" + c.name;
            d.label = c.label;
            d.plugin_name = plugin.name;
            if (c.follows) {
                bool own = false;
                for (const PluginColorDecl& other : plugin.colors) own = own || other.name == *c.follows;
                d.follows = own ? plugin.id + "/" + *c.follows : *c.follows;
            }
            if (c.dark) d.dark = colour_of(*c.dark);
            if (c.light) d.light = colour_of(*c.light);
            declared.push_back(std::move(d));
        }
    }
    return declared;
}

bool is_builtin_theme_id(std::string_view id) {
    if (id == "dark" || id == "light") return true;
    for (std::string_view b : kBuiltinIds)
        if (b == id) return true;
    return false;
}

ThemeSource find_theme_source(std::string_view id, const std::optional<fs::path>& home) {
    if (id == "light") return ThemeSourceBase{false};
    if (id == "dark") return ThemeSourceBase{true};
    if (std::size_t slash = id.find('/'); slash != std::string_view::npos) {
        const std::string_view plugin_id = id.substr(0, slash);
        const std::string_view name = id.substr(slash + 1);
        const InstalledPlugins plugins = installed_plugins(home);
        for (const ThemePlugin& plugin : *plugins) {
            if (plugin.id != plugin_id) continue;
            for (const std::string& file : plugin.theme_files) {
                const fs::path relative(file);
                if (relative.empty() || relative.is_absolute() || relative.has_root_name() ||
                    relative.has_root_directory() || has_parent_step(relative))
                    continue;
                const fs::path full = plugin.folder / relative;
                if (file_stem(full) != name) continue;
                if (!stays_inside(plugin.folder, full)) continue;
                return ThemeSourceFile{full};
            }
            break;
        }
        return ThemeSourcePluginMissing{};
    }
    const bool plain = !id.empty() && id.find("..") == std::string_view::npos &&
                       id.find('\\') == std::string_view::npos && id.find('\0') == std::string_view::npos;
    if (home && plain) {
        const fs::path themes = *home / "themes";
        const fs::path file = themes / (std::string(id) + ".toml");
        if (is_plain_file(file) && stays_inside(themes, file)) return ThemeSourceFile{file};
    }
    for (std::string_view b : kBuiltinIds) {
        if (b != id) continue;
        const std::string path = std::string(b) + ".toml";
        for (const EmbeddedFile& f : embedded_theme_files())
            if (f.path == path) return ThemeSourceBuiltIn{f.text};
    }
    return ThemeSourceUnknown{};
}

OpenedTheme read_theme_file(std::string_view id, const std::optional<fs::path>& home) {
    const ThemeSource source = find_theme_source(id, home);
    if (auto* base = std::get_if<ThemeSourceBase>(&source))
        return fixed(home, base->dark ? midnight_theme() : paper_theme(), std::nullopt);
    if (std::holds_alternative<ThemeSourceUnknown>(source)) return fixed(home, midnight_theme(), std::nullopt);
    if (std::holds_alternative<ThemeSourcePluginMissing>(source))
        return fixed(home, midnight_theme(), prefix(id) + "the plugin it comes with isn't installed");
    if (auto* built_in = std::get_if<ThemeSourceBuiltIn>(&source)) return theme_from_text(id, built_in->text, home);
    const fs::path& path = std::get<ThemeSourceFile>(source).path;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > kThemeFileMaxBytes)
        return fixed(home, midnight_theme(), prefix(id) + "the file is larger than 1 MiB");
    FsResult<std::string> text = read_disk_file(path);
    if (!text) return fixed(home, midnight_theme(), prefix(id) + text.error());
    return theme_from_text(id, *text, home);
}

OpenedTheme theme_from_text(std::string_view id, std::string_view text, const std::optional<fs::path>& home) {
    if (text.size() > kThemeFileMaxBytes)
        return fixed(home, midnight_theme(), prefix(id) + "the file is larger than 1 MiB");
    toml::ReadResult<Node> parsed = toml::parse_toml(text, toml::ParseLimits{.max_bytes = kThemeFileMaxBytes});
    if (!parsed) return fixed(home, midnight_theme(), prefix(id) + parsed.error().message);
    const Node& root = parsed.value();
    if (std::optional<std::string> bad = top_level_kind_error(root))
        return fixed(home, midnight_theme(), prefix(id) + *bad);

    std::vector<std::string> problems;
    for (const auto& [key, value] : root.entries) {
        bool known = false;
        for (std::string_view k : kTopKeys) known = known || key == k;
        if (!known)
            problems.push_back("there's no " + curly(key) +
                               " in a theme (name, base, [colors], [opacity], [source])");
    }

    Theme theme = midnight_theme();
    if (const Node* base = entry(root, "base")) {
        const std::string_view b = mdtext::trim_white(base->text);
        if (mdtext::equals_ignore_ascii_case(b, "light")) {
            theme = paper_theme();
        } else if (!mdtext::equals_ignore_ascii_case(b, "dark")) {
            problems.push_back("base " + curly(b) + " is dark or light");
        }
    }
    if (const Node* name = entry(root, "name"))
        theme.name = name->text;
    else
        theme.name = std::string(id);

    const Node* colours = entry(root, "colors");
    if (colours) {
        for (const auto& [key, value] : colours->entries) {
            if (value.is_table()) {
                for (const auto& [name, v] : value.entries) {
                    const std::string full = key + "/" + name;
                    std::optional<Color32> c;
                    if (v.kind == NodeKind::String) c = colour_of(v.text);
                    if (c)
                        theme.extra.insert_or_assign(full, *c);
                    else
                        problems.push_back("bad color for " + full);
                }
                continue;
            }
            std::optional<ColorKey> k = color_key_by_name(key);
            if (!k) {
                problems.push_back("unknown color " + curly(key));
                continue;
            }
            std::optional<Color32> c;
            if (value.kind == NodeKind::String) c = colour_of(value.text);
            if (c)
                key_color(theme, *k) = *c;
            else
                problems.push_back("bad color " + toml_value_text(value, text) + " for " + key);
        }
    }
    for (const FollowPair& pair : follow_table()) {
        const std::string_view follower = color_key_info(pair.follower).name;
        if (colours && entry(*colours, follower)) continue;
        if (std::optional<Color32> lead = theme_color_by_key(theme, color_key_info(pair.leader).name))
            set_theme_color(theme, follower, *lead);
    }

    if (const Node* opacity = entry(root, "opacity")) {
        for (const auto& [name, value] : opacity->entries) {
            if (!surface_index(name)) {
                problems.push_back("unknown opacity " + curly(name));
                continue;
            }
            std::optional<float> v;
            if (value.kind == NodeKind::Integer) {
                if (std::optional<toml::IntegerValue> i = toml::convert_integer(value.text)) {
                    const double magnitude = static_cast<double>(i->magnitude);
                    v = static_cast<float>(i->negative ? -magnitude : magnitude);
                }
            } else if (value.kind == NodeKind::Float) {
                if (std::optional<double> f = toml::convert_float(value.text)) v = static_cast<float>(*f);
            }
            if (!v || !(*v >= 0.3f && *v <= 1.0f)) {
                problems.push_back("opacity " + name + " is a number from 0.3 to 1");
                continue;
            }
            set_surface_translucency(theme.opacities, name, *v);
        }
    }

    theme.dark = theme_is_dark(theme);

    const float lt = luminance(theme.text), lb = luminance(theme.bg);
    const float ratio = (std::max(lt, lb) + 0.05f) / (std::min(lt, lb) + 0.05f);
    if (ratio < 3.0f) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(ratio));
        problems.push_back(std::string("its text is hard to read on its page (") + buf + ":1; 3:1 or more reads well)");
    }

    std::optional<std::string> problem;
    if (!problems.empty()) {
        std::string joined = prefix(id);
        for (std::size_t i = 0; i < problems.size(); ++i) joined += (i ? ", " : "") + problems[i];
        problem = std::move(joined);
    }
    return fixed(home, std::move(theme), std::move(problem));
}

std::string theme_file_id(std::string_view name) {
    name = mdtext::trim_white(name);
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t start = i;
        const char32_t c = mdtext::decode_utf8(name, i);
        if (i == start) ++i;
        if (mdtext::is_alphabetic(c) || mdtext::is_numeric(c)) {
            out += lower_text(name.substr(start, i - start));
        } else if (!out.empty() && out.back() != '-') {
            out += '-';
        }
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    if (out.empty()) return "my-theme";
    if (is_builtin_theme_id(out)) return out + "-custom";
    return out;
}

std::string theme_color_text(Color32 c) {
    if (c.a == 0 || c.a == 255) return format_color(Color{c.r, c.g, c.b, c.a});
    const float k = 255.0f / static_cast<float>(c.a);
    auto un = [k](std::uint8_t v) {
        const float x = static_cast<float>(v) * k + 0.5f;
        return static_cast<std::uint8_t>(std::min(255.0f, std::trunc(x)));
    };
    return format_color(Color{un(c.r), un(c.g), un(c.b), c.a});
}

std::string theme_file_text(const Theme& theme, std::string_view name) {
    std::string out =
        "# tavrik theme. Every color is optional: missing ones come from `base`,\n"
        "# except sidebar, tab_bar and status_bar (which follow chrome), on_accent (bg)\n"
        "# and math (text).\n"
        "# Colors are #rrggbb or #rrggbbaa. Edit them here or in Settings \xe2\x86\x92 Theme studio.\n\n";
    out += "name = " + quote_toml(name) + "\n";
    out += std::string("base = ") + (theme.dark ? "\"dark\"" : "\"light\"") + "\n\n[colors]\n";
    for (const ColorKeyInfo& info : color_key_table()) {
        const Color32 value = theme_color_by_key(theme, info.name).value_or(key_color(theme, info.key));
        if (info.follows) {
            std::optional<Color32> lead = theme_color_by_key(theme, color_key_info(*info.follows).name);
            if (lead && *lead == value) continue;
        }
        out += std::string(info.name) + " = \"" + theme_color_text(value) + "\"\n";
    }
    std::optional<std::string> part;
    for (const auto& [full, colour] : theme.extra) {
        const std::size_t slash = full.find('/');
        if (slash == std::string::npos) continue;
        const std::string this_part = full.substr(0, slash);
        if (!part || *part != this_part) {
            out += "\n[colors." + quote_toml(this_part) + "]\n";
            part = this_part;
        }
        out += toml_key(std::string_view(full).substr(slash + 1)) + " = \"" + theme_color_text(colour) + "\"\n";
    }
    bool any = false;
    for (const auto& v : theme.opacities.values) any = any || v.has_value();
    if (any) {
        out += "\n[opacity]\n";
        for (std::size_t i = 0; i < kSurfaceCount; ++i) {
            if (const auto& v = theme.opacities.values[i])
                out += std::string(kSurfaceNames[i]) + " = " + float_text(*v) + "\n";
        }
    }
    return out;
}

Result<std::string> write_theme_file(const Theme& theme, std::string_view name, const fs::path& home) {
    const fs::path themes = home / "themes";
    std::error_code ec;
    fs::create_directories(themes, ec);
    if (ec) return Error{themes.string() + ": " + ec.message()};
    std::string id = theme_file_id(name);
    FsResult<void> written = atomic_write(themes / (id + ".toml"), theme_file_text(theme, name));
    if (!written) return Error{written.error()};
    return id;
}

std::vector<ThemeEntry> list_themes(const std::optional<fs::path>& home) {
    auto entry = [](std::string id, const Theme& t) {
        return ThemeEntry{std::move(id), t.name, t.bg, t.chrome, t.accent, t.text, t.dark};
    };
    std::vector<ThemeEntry> out;
    out.push_back(entry("dark", midnight_theme()));
    out.push_back(entry("light", paper_theme()));
    for (std::string_view id : kBuiltinIds) out.push_back(entry(std::string(id), read_theme_file(id, std::nullopt).theme));
    if (home) {
        std::vector<fs::path> files = theme_files(*home / "themes");
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::string id = file.stem().string();
            ThemeEntry e = entry(id, read_theme_file(id, home).theme);
            bool replaced = false;
            for (ThemeEntry& existing : out) {
                if (existing.id == e.id) {
                    existing = e;
                    replaced = true;
                    break;
                }
            }
            if (!replaced) out.push_back(std::move(e));
        }
    }
    const InstalledPlugins plugins = installed_plugins(home);
    for (const ThemePlugin& plugin : *plugins) {
        for (const std::string& file : plugin.theme_files) {
            std::string id = plugin.id + "/" + file_stem(fs::path(file));
            out.push_back(entry(id, read_theme_file(id, home).theme));
        }
    }
    return out;
}

std::vector<fs::path> theme_files(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Something before the last dot, and "toml" after it, compared with case.
        if (it->path().extension() == ".toml" && it->path().stem() != "") out.push_back(it->path());
    }
    return out;
}

}  // namespace tavrik
