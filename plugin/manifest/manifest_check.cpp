#include "plugin/manifest/manifest_check.h"

#include <unordered_set>

#include "core/markdown/unicode_text.h"
#include "plugin/looks/looks_check.h"
#include "plugin/manifest/contribution_checks.h"
#include "plugin/manifest/plugin_id.h"
#include "plugin/text/trimmed_text.h"
#include "shared/quote.h"

namespace tavrik {

namespace {

// A permission that only a manifest's other sections ask for, listed by name.
std::string implied_permission_problem(Permission p) {
    switch (p) {
    case Permission::PluginsHear:
        return "“plugins.hear” isn't a permission to list: naming plugins in [plugins] hears asks for it";
    case Permission::Markdown:
        return "“markdown” isn't a permission to list: naming languages in [contributes] blocks asks for it";
    case Permission::Net: return "“net” isn't a permission to list: naming hosts in [net] asks for it";
    case Permission::Ipc: return "“ipc” isn't a permission to list: naming sockets in [ipc] asks for it";
    default: return curly_quoted(std::string(permission_name(p))) + " isn't a permission to list";
    }
}

void append(Problems& out, Problems more) {
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

bool is_fence_language(std::string_view s) {
    if (s.empty() || s.size() > 32 || !(s[0] >= 'a' && s[0] <= 'z')) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '+' || c == '.')) return false;
    return true;
}

}  // namespace

ManifestOrProblems check_manifest(std::string_view text, const ReachRules& rules) {
    auto read = read_raw_manifest(text);
    // Every problem the reading found, each with its key and line.
    if (!read) return read.error().problem_lines();
    Raw raw = std::move(read).value();
    Problems out;
    PluginManifest m;
    const bool has_main = raw.main.has_value();

    if (auto id = check_plugin_id(raw.id); !id) out.push_back(id.error());
    auto version = parse_version(raw.version);
    if (!version) out.push_back("version " + curly_quoted(raw.version) + ": " + version.error());
    for (auto [key, value] : {std::pair<const char*, const std::string*>{"name", &raw.name}, {"author", &raw.author},
                              {"license", &raw.license}})
        if (trimmed(*value).empty()) out.push_back(std::string(key) + " is empty");

    PermissionSet& set = m.permissions;
    for (const auto& name : raw.permissions) {
        auto p = permission_by_name(name);
        if (!p) out.push_back("there's no permission " + curly_quoted(name));
        else if (is_implied_only(*p)) out.push_back(implied_permission_problem(*p));
        else set.insert(*p);
    }
    if (set.contains(Permission::KeysWhich) && !set.contains(Permission::Keys))
        out.push_back("“keys.which” says which key it was of the keys “keys” hears: ask for both");

    auto sites = rules.parse_site_pattern(raw.net.hosts);
    if (auto* problems = std::get_if<std::vector<std::string>>(&sites)) {
        append(out, std::move(*problems));
    } else {
        m.sites = std::move(std::get<std::vector<SitePattern>>(sites));
        if (!m.sites.empty()) set.insert(Permission::Net);
    }
    auto sockets = rules.parse_socket_pattern(raw.ipc.sockets);
    if (auto* problems = std::get_if<std::vector<std::string>>(&sockets)) {
        append(out, std::move(*problems));
    } else {
        m.sockets = std::move(std::get<std::vector<SocketPattern>>(sockets));
        if (!m.sockets.empty()) {
            if (!has_main) out.push_back(script_needed("it names sockets in [ipc] with a script"));
            set.insert(Permission::Ipc);
        }
    }

    std::unordered_set<std::string_view> heard;
    for (const auto& entry : raw.plugins.hears) {
        if (auto id = check_plugin_id(entry); !id) out.push_back("[plugins] hears " + curly_quoted(entry) + ": " + id.error());
        else if (entry == raw.id)
            out.push_back("it can't hear itself: its parts talk on channels of its own (events::channel)");
        else if (!heard.insert(entry).second) out.push_back("it hears " + curly_quoted(entry) + " twice");
        else m.heard.push_back(entry);
    }
    if (m.heard.size() > kMaxHeardPlugins)
        out.push_back("it hears " + std::to_string(m.heard.size()) + " plugins; a plugin hears at most " +
                      std::to_string(kMaxHeardPlugins));
    if (!m.heard.empty()) {
        if (!has_main) out.push_back(script_needed("it hears plugins with a script"));
        set.insert(Permission::PluginsHear);
    }

    auto path_problem = [&](const std::string& path) {
        if (!is_path_inside_folder(path)) out.push_back(curly_quoted(path) + " isn't a path inside the plugin's folder");
    };
    if (raw.main) path_problem(*raw.main);
    for (const auto& theme : raw.contributes.themes) path_problem(theme);
    if (raw.contributes.icons) path_problem(*raw.contributes.icons);

    std::unordered_set<std::string_view> blocks;
    for (const auto& lang : raw.contributes.blocks) {
        bool repeated = !blocks.insert(lang).second;
        if (!is_fence_language(lang))
            out.push_back(curly_quoted(lang) + " isn't a language a block can be fenced with (lowercase letters, digits, - _ + .)");
        else if (lang == "mermaid") out.push_back("tavrik draws mermaid blocks itself");
        else if (repeated) out.push_back(curly_quoted(lang) + " is in blocks twice");
    }
    if (!raw.contributes.blocks.empty()) {
        if (!has_main) out.push_back(script_needed("its blocks are drawn by a script"));
        set.insert(Permission::Markdown);
    }

    std::unordered_set<std::string> setting_keys;
    for (const auto& rs : raw.settings) {
        auto s = check_settings(rs);
        if (!s) out.push_back(s.error());
        else if (!setting_keys.insert(s->key).second) out.push_back("there are two settings called " + curly_quoted(s->key));
        else m.settings.push_back(std::move(s).value());
    }
    std::unordered_set<std::string> switch_keys;
    for (const auto& s : m.settings)
        if (std::holds_alternative<SwitchSetting>(s.kind)) switch_keys.insert(s.key);
    for (const auto& s : m.settings)
        if (auto p = check_visible_if(s, switch_keys)) out.push_back(*p);

    append(out, check_looks(raw.syntax, raw.colors));
    CheckFacts facts{has_main, &set, &m.sites, &rules};
    append(out, check_languages(raw.languages));
    append(out, check_math(raw.math));
    append(out, check_spelling(raw.spelling));
    check_icons(raw.icons, facts, out);
    check_accounts(raw.accounts, facts, out);
    check_previews(raw.previews, facts, out);

    if (raw.tavrik) {
        auto req = parse_version_req(*raw.tavrik);
        if (!req) {
            out.push_back("tavrik = " + curly_quoted(*raw.tavrik) + ": " + req.error());
        } else if (!version_matches(*req, parse_version(kPluginApiVersion).value())) {
            out.push_back("it's written for tavrik's plugin API " + *raw.tavrik + ", and this tavrik's is " +
                          std::string(kPluginApiVersion));
        }
    }
    if (raw.readme) {
        const std::string& r = *raw.readme;
        if (!is_path_inside_folder(r)) out.push_back("readme: " + curly_quoted(r) + " isn't a path inside the plugin's folder");
        else if (r.size() < 3 || !mdtext::equals_ignore_ascii_case(std::string_view(r).substr(r.size() - 3), ".md"))
            out.push_back("readme: " + curly_quoted(r) + " is a markdown file (.md)");
    }
    check_stamps(raw.stamps, out);
    check_opens(raw.opens, out);
    check_sounds(raw.sounds, facts, out);

    bool adds_nothing = raw.contributes.themes.empty() && !raw.contributes.icons && raw.syntax.empty() &&
                        raw.colors.empty() && raw.languages.empty() && raw.math.macros.empty() &&
                        raw.spelling.words.empty() && raw.spelling.dictionaries.empty() && raw.icons.empty() &&
                        raw.stamps.empty() && raw.opens.empty() && !raw.main;
    if (adds_nothing)
        out.push_back("it neither runs a script (main) nor adds themes, icons, syntax, colors, languages, math macros, "
                      "words for spelling, stamps or files it opens");
    if (!out.empty()) return out;

    m.id = raw.id;
    m.name = trimmed(raw.name);
    m.version = std::move(version).value();
    m.author = trimmed(raw.author);
    m.license = trimmed(raw.license);
    m.description = trimmed(raw.description);
    m.repository = trimmed(raw.repository);
    m.main = raw.main;
    m.contributes = std::move(raw.contributes);
    m.syntax = std::move(raw.syntax);
    m.colors = std::move(raw.colors);
    m.icons = std::move(raw.icons);
    m.sounds = std::move(raw.sounds);
    m.languages = std::move(raw.languages);
    m.stamps = std::move(raw.stamps);
    m.opens = std::move(raw.opens);
    m.math = std::move(raw.math);
    m.spelling = std::move(raw.spelling);
    m.tavrik = raw.tavrik;
    m.accounts = std::move(raw.accounts);
    m.previews = std::move(raw.previews);
    m.readme = raw.readme;
    return m;
}

}  // namespace tavrik
