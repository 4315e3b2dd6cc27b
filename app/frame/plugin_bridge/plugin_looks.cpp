#include "app/frame/plugin_bridge/plugin_looks.h"

#include <filesystem>
#include <system_error>

#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_queries.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "core/markdown/rules.h"
#include "editor/code/code_highlighter.h"
#include "editor/drawing/drawing_ui.h"
#include "fs/disk_file.h"
#include "shared/ascii_trim.h"
#include "shared/utf8.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/looks/icons/plugin_look_icons.h"

namespace tavrik {

namespace {

// Each text with its length first, so no two lists read alike.
void print_text(std::string& out, std::string_view text) {
    out += std::to_string(text.size());
    out += ':';
    out += text;
}
void print_optional(std::string& out, const std::optional<std::string>& text) {
    if (!text) {
        out += '-';
        return;
    }
    out += '+';
    print_text(out, *text);
}
void print_list(std::string& out, const std::vector<std::string>& texts) {
    out += '[' + std::to_string(texts.size());
    for (const std::string& t : texts) print_text(out, t);
    out += ']';
}
void print_flag(std::string& out, bool flag) { out += flag ? 'T' : 'F'; }

// The frame's clock, or 0 outside a window (tests).
double gui_time() { return gui_if_any() ? gui().time() : 0.0; }

bool macro_name_letters_only(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

}  // namespace

std::string looks_fingerprint(const std::vector<PluginLooks>& looks) {
    std::string out;
    for (const PluginLooks& plugin : looks) {
        const PluginManifest& m = plugin.manifest;
        print_text(out, m.id);
        out += "s" + std::to_string(m.syntax.size());
        for (const SyntaxSpec& s : m.syntax) {
            print_text(out, s.name);
            print_text(out, s.open);
            print_text(out, s.close);
            print_optional(out, s.color);
            print_optional(out, s.background);
            for (bool flag : {s.bold, s.italic, s.underline, s.strike, s.mono}) print_flag(out, flag);
        }
        out += "l" + std::to_string(m.languages.size());
        for (const LanguageSpec& l : m.languages) {
            print_list(out, l.names);
            print_optional(out, l.like);
            print_list(out, l.keywords);
            print_list(out, l.types);
            print_list(out, l.constants);
            print_list(out, l.line_comments);
            print_optional(out, l.block_comment ? std::optional<std::string>(l.block_comment->first) : std::nullopt);
            print_optional(out, l.block_comment ? std::optional<std::string>(l.block_comment->second) : std::nullopt);
            print_list(out, l.strings);
            print_flag(out, l.ignore_case);
            print_flag(out, l.calls);
        }
        out += "m" + std::to_string(m.math.macros.size());
        for (const auto& [name, body] : m.math.macros) {
            print_text(out, name);
            print_text(out, body);
        }
    }
    return out;
}

std::string math_macro_text(const std::vector<std::pair<std::string, std::string>>& macros) {
    std::string out;
    for (const auto& [given, body] : macros) {
        std::string_view name = trim_ascii_space(given);
        while (name.starts_with('\\')) name.remove_prefix(1);
        if (!macro_name_letters_only(name)) continue;
        int markers = 0;
        for (int n = 9; n >= 1 && markers == 0; --n) {
            const char mark[] = {'#', static_cast<char>('0' + n), '\0'};
            if (body.find(mark) != std::string::npos) markers = n;
        }
        if (!out.empty()) out += '\n';
        out += "\\def\\";
        out += name;
        for (int n = 1; n <= markers; ++n) {
            out += '#';
            out += std::to_string(n);
        }
        out += '{';
        out += trim_ascii_space(body);
        out += '}';
    }
    return out;
}

std::vector<std::string> install_syntax_and_languages(const std::vector<PluginLooks>& looks, SyntaxRuleRegistry& syntax,
                                                      LanguageRegistry* languages) {
    remove_plugin_syntax_rules(syntax);
    if (languages) clear_plugin_languages(*languages);
    std::vector<std::string> messages;
    for (const PluginLooks& plugin : looks) {
        const PluginManifest& m = plugin.manifest;
        for (SyntaxSpec spec : m.syntax) {
            spec.name = m.id + "/" + spec.name;
            if (spec.color) spec.color = qualify_item_name(m, *spec.color);
            if (spec.background) spec.background = qualify_item_name(m, *spec.background);
            register_syntax_rule(syntax, std::make_shared<PluginSyntaxRule>(std::move(spec)));
        }
        if (!languages) continue;
        for (const LanguageSpec& language : m.languages) {
            if (language.like) {
                if (Result<void> added = register_language_alias(*languages, m.id, language.names, *language.like); !added)
                    messages.push_back(m.name + ": " + added.error());
            } else if (Result<Language> added = register_plugin_language(*languages, m.id, language); !added) {
                messages.push_back(m.name + ": " + added.error());
            }
        }
    }
    return messages;
}

PluginStampsRead read_plugin_stamps(const std::vector<PluginLooks>& looks) {
    PluginStampsRead out;
    for (const PluginLooks& plugin : looks) {
        const PluginManifest& m = plugin.manifest;
        if (m.stamps.empty()) continue;
        std::error_code error;
        (void)std::filesystem::canonical(plugin.folder, error);
        if (error) continue;
        for (const StampSpec& entry : m.stamps) {
            Result<std::vector<DrawingLibraryItem>> items = [&]() -> Result<std::vector<DrawingLibraryItem>> {
                Result<std::filesystem::path> file = file_in_plugin_folder(plugin.folder, entry.file);
                if (!file) return std::move(file).take_error();
                std::error_code size_error;
                if (const std::uintmax_t size = std::filesystem::file_size(*file, size_error);
                    !size_error && size > kMaxStampLibraryBytes)
                    return make_error(entry.file + " is over " + std::to_string(kMaxStampLibraryBytes >> 20) + " MB");
                FsResult<std::string> text = read_disk_file(*file, kMaxStampLibraryBytes);
                if (!text) return make_error(entry.file + ": " + text.error());
                if (!is_utf8(*text)) return make_error(entry.file + ": it isn't UTF-8 text");
                return read_drawing_library(*text);
            }();
            if (items) stamps_of_plugin(std::move(*items), m.name, out.stamps);
            else out.problems.push_back(m.name + ": stamps: " + items.error());
        }
    }
    return out;
}

void rebuild_math_macros(App& app) {
    PluginLooksState& looks = plugin_table(app).looks;
    std::vector<std::pair<std::string, std::string>> macros = looks.plugin_macros;
    for (const auto& [plugin, defined] : plugin_table(app).math_macros)
        for (const auto& [name, body] : defined) macros.emplace_back(name, body);
    looks.math_macro_text = math_macro_text(macros);
}

void reload_spelling(App& app) {
    if (!app.speller) return;
    for (const std::string& problem : reload_spelling(*app.speller, plugin_table(app).looks.plugin_spelling))
        set_status(app, problem, gui_time());
}

void load_plugin_icons(App& app) {
    PluginTable& table = plugin_table(app);
    PluginIconsLoaded loaded =
        load_plugin_icons(plugin_look_manifests(table.installed_plugins, table.grants), table.looks.plugin_icon_names);
    table.looks.plugin_icon_names = std::move(loaded.names);
    for (const std::string& problem : loaded.problems) set_status(app, problem, gui_time());
}

void load_plugin_stamps(App& app) {
    PluginTable& table = plugin_table(app);
    PluginStampsRead read = read_plugin_stamps(plugin_look_manifests(table.installed_plugins, table.grants));
    auto listed = std::make_shared<std::vector<Stamp>>();
    listed->reserve(read.stamps.size());
    for (const PluginStamp& stamp : read.stamps) listed->push_back({stamp.item.name, stamp.plugin, stamp.item.elements});
    table.looks.plugin_stamps = std::move(read.stamps);
    table.looks.drawing_stamps = std::move(listed);
    for (const std::string& problem : read.problems) set_status(app, problem, gui_time());
}

void apply_plugin_looks(App& app) {
    PluginTable& table = plugin_table(app);
    const std::vector<PluginLooks> active = plugin_look_manifests(table.installed_plugins, table.grants);

    std::vector<PluginSpellingSource> spelling = plugin_spelling_sources(table.installed_plugins, table.grants);
    if (spelling != table.looks.plugin_spelling) {
        table.looks.plugin_spelling = std::move(spelling);
        reload_spelling(app);
    }

    std::string fingerprint = looks_fingerprint(active);
    if (fingerprint != table.looks.looks_fingerprint) {
        table.looks.looks_fingerprint = std::move(fingerprint);
        std::vector<const PluginManifest*> manifests;
        for (const PluginLooks& plugin : active) manifests.push_back(&plugin.manifest);
        table.looks.plugin_macros = plugin_math_macros(manifests);
        rebuild_math_macros(app);
        LanguageRegistry* languages = app.highlighter ? &app.highlighter->registry() : nullptr;
        for (const std::string& message : install_syntax_and_languages(active, table.looks.parse_options, languages))
            set_status(app, message, gui_time());
    }

    load_plugin_icons(app);
    load_plugin_stamps(app);
}

}  // namespace tavrik
