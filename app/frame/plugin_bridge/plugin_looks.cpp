#include "app/frame/plugin_bridge/plugin_looks.h"

#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "shared/ascii_trim.h"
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
            if (body.find("#" + std::to_string(n)) != std::string::npos) markers = n;
        }
        if (!out.empty()) out += '\n';
        out += "\\def\\";
        out += name;
        for (int n = 1; n <= markers; ++n) out += "#" + std::to_string(n);
        out += '{';
        out += trim_ascii_space(body);
        out += '}';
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
    reload_spelling(*app.speller, plugin_table(app).looks.plugin_spelling);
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
    }

    for (const std::string& problem : load_plugin_icons(active)) set_status(app, problem, gui().time());
}

}  // namespace tavrik
