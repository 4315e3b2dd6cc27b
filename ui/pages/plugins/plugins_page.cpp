#include "ui/pages/plugins/plugins_page.h"

#include <cmath>

#include <fmt/format.h>

#include "plugin/grants.h"
#include "plugin/reach/reach_rules.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/pages/plugins/detail_section.h"
#include "ui/pages/plugins/plugin_controls.h"
#include "ui/pages/plugins/plugin_permissions_view.h"
#include "ui/pages/plugins/plugin_provenance_view.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/placed_panels.h"

namespace tavrik {
namespace {

constexpr float kNarrowBelow = 760.0f;

bool asks_vault_permission(const PluginManifest& m) {
    for (const Permission p : {Permission::NotesRead, Permission::NotesWrite, Permission::FilesRead,
                               Permission::FilesWrite, Permission::Editor})
        if (m.permissions.contains(p)) return true;
    return false;
}

std::string description_of(const PluginManifest& m) {
    return m.description.empty() ? "by " + m.author : m.description;
}

const PluginFacts& facts_of(const PageContext& context) {
    static const PluginFacts none;
    return context.plugin_facts ? *context.plugin_facts : none;
}

void list_view(PluginsPageState& state, PageContext& context) {
    const KitContext kit = context.kit();
    const Theme& t = kit.theme;
    const PluginFacts& facts = facts_of(context);
    hint_text(kit,
              "Each plugin lives in a folder of its own in the plugins folder. One that runs anything asks you "
              "first, and does only what you allow; one that adds themes or icons runs nothing.",
              t.text_faint, Icon{});
    if (button_row(kit, builtin_icon_or_none("folder-open"), "Plugins folder",
                   "Where plugins are installed: a folder for each, named after its id.", "Open"))
        context.push(settings_action::OpenPluginsFolder{});
    if (button_row(kit, builtin_icon_or_none("plugin"), "Install a plugin",
                   "A .tavrik-plugin package, or drop one on the window. You'll see who signed it, and what it asks "
                   "to do, first.",
                   "Choose\u2026"))
        context.push(settings_action::InstallPluginFile{});
    if (button_row(kit, builtin_icon_or_none("folder-open"), "Load a plugin folder",
                   "For a plugin you're making: tavrik links its folder, unpacked and unsigned, and reloads it each "
                   "time you save one of its files.",
                   "Choose\u2026"))
        context.push(settings_action::LinkPluginFolder{});

    bool changed = switch_row(kit, builtin_icon_or_none("bell"), "Sounds from plugins",
                              "Plugins you've let play sounds play them. Off, none does, and what's playing stops.",
                              context.settings.play_sounds);
    if (context.settings.play_sounds) {
        const ImRect area =
            setting_row(kit, builtin_icon_or_none("bell"), "Volume", "How loud plugins' sounds play, all of them.", 240.0f);
        const float cy = area.GetCenter().y;
        GalleyPtr percent = face_text(kit, volume_text(context.settings.sound_volume), 12.5f, 450.0f, t.text_muted,
                                      200.0f);
        draw_text(region_painter(), percent, {area.Max.x - width_of(percent), cy - height_of(percent) / 2},
                  t.text_muted);
        changed |= slider(kit, ImRect(area.Min.x, cy - 12.0f, area.Max.x - 78.0f, cy + 12.0f),
                          make_id("plugin-volume"), context.settings.sound_volume, 0.0f, 1.0f, 0.05f);
    }
    if (changed) context.push(settings_action::Changed{});

    section_title(kit, fmt::format("INSTALLED ({})", facts.installed.size()), 0.0f);
    if (facts.installed.empty())
        hint_text(kit,
                  "None yet. \u201cInstall a plugin\u201d above takes a .tavrik-plugin package; \u201ctavrik plugin "
                  "new\u201d on the command line starts one of your own.",
                  t.text_faint, Icon{});
    for (const InstalledPlugin& plugin : facts.installed) {
        const std::string key = plugin_key(plugin);
        const PluginManifest* m = loaded_manifest(plugin);
        const float w = available_width();
        const float reserved = m ? 150.0f : 0.0f;
        const ImRect rect = allocate_rect(w, 52.0f);
        const ImRect row_rect(rect.Min, {rect.Max.x - reserved, rect.Max.y});
        const Id id = id_with(make_id("plugin-row"), key);
        const Response r = interact(row_rect, id, Sense::clicks());
        std::string detail;
        if (!m) {
            detail = "It can't load. Open it to see what's wrong.";
        } else {
            detail = description_of(*m);
            if (held_off_vault(facts, *m)) detail = "Held off this vault's notes \u00b7 " + detail;
        }
        report_widget(r, {.role = AccessRole::Button, .label = m ? m->name : key, .description = detail});
        const ListRow row{.leading = Leading::of_icon(builtin_icon_or_none(m ? "plugin" : "alert")),
                          .kit = kit,
                          .label = m ? std::string_view(m->name) : std::string_view(key),
                          .subline = detail};
        list_row(row, row_rect, r, id, r.hovered);
        if (m) plugin_state_control(context, *m, ImRect(rect.Max.x - reserved, rect.Min.y, rect.Max.x, rect.Max.y));
        if (r.clicked) select_plugin(state, key);
    }
}

void broken_plugin_view(PluginsPageState& state, PageContext& context, const InstalledPlugin& plugin,
                        const std::vector<std::string>& problems) {
    const KitContext kit = context.kit();
    const PluginFacts& facts = facts_of(context);
    state.view_title = plugin_key(plugin);
    const bool narrow = available_width() < kNarrowBelow;
    const std::array<HeaderChip, 1> pills = {HeaderChip{builtin_icon_or_none("alert"), "Can't load", Tone::Danger}};
    const ImRect free = header_with_pills(kit, builtin_icon_or_none("alert"),
                                          "It can't load, so it isn't running. What's wrong with it:", pills,
                                          plugin_row_trailing_width(kit, facts.grants, plugin, narrow));
    plugin_actions(context, plugin, narrow, free.Max.x, free.GetCenter().y);
    plugin_problems_list(kit, problems);
}

void plugin_view(PluginsPageState& state, PageContext& context, const InstalledPlugin& plugin,
                 const PluginManifest& m) {
    const KitContext kit = context.kit();
    const Theme& t = kit.theme;
    const PluginFacts& facts = facts_of(context);
    state.view_title = m.name;
    const float width = available_width();
    const bool narrow = width < kNarrowBelow;

    HeaderChip badge{builtin_icon_or_none("alert"), "Unsigned", Tone::Danger};
    if (plugin.link_target)
        badge = {builtin_icon_or_none("folder-open"), "Linked", Tone::Plain};
    else if (plugin.installed_signer)
        badge = {builtin_icon_or_none("rename"), "Signed", Tone::Soft};
    const std::array<HeaderChip, 2> pills = {badge,
                                             HeaderChip{Icon{}, "Version " + format_version(m.version), Tone::Plain}};
    const ImRect free = header_with_pills(kit, builtin_icon_or_none("plugin"), description_of(m), pills,
                                          plugin_row_trailing_width(kit, facts.grants, plugin, narrow));
    const float control_left = plugin_state_control(context, m, free);
    plugin_actions(context, plugin, narrow, control_left - 16.0f, free.GetCenter().y);

    if (auto stopped = facts.stopped.find(m.id); stopped != facts.stopped.end()) {
        std::string text = "Stopped: " + stopped->second + ". Start it again when it's fixed, or turn it off.";
        if (auto details = facts.stop_details.find(m.id); details != facts.stop_details.end()) text += "\n" + details->second;
        alert_callout(kit, text, t.danger);
        allocate_rect(width, 6.0f);
    }
    const std::vector<std::string> risks = risk_sentences(m);
    if (!risks.empty()) {
        alert_callout(kit, fmt::format("{}", fmt::join(risks, " ")), t.danger);
        allocate_rect(width, 6.0f);
    }
    if (facts.vault_guarded && m.main && asks_vault_permission(m)) {
        const bool allowed = vault_allows_plugin(facts.vaults, facts.vault_id, m.id);
        bool shown = allowed;
        if (switch_row(kit, builtin_icon_or_none("lock"), "Allowed in this vault",
                       allowed ? "It may read and write the notes in the vault that is open."
                               : "It runs here, and this vault keeps its notes from it. Allow it to let it read and "
                                 "write them.",
                       shown))
            context.push(settings_action::AllowPluginHere{m.id, shown});
        allocate_rect(width, 6.0f);
    }

    const bool asks = pending_approval(facts.grants, m).has_value();
    const auto stats = facts.scripts.find(m.id);
    ProvenanceOutputs out;
    two_columns(
        20.0f, 300.0f, [&] { plugin_permissions_view(kit, PermissionsInputs{.manifest = m, .asks = asks}); },
        [&] {
            out = plugin_provenance_view(
                kit, ProvenanceInputs{.plugin = plugin,
                                      .grants = facts.grants,
                                      .manifest = m,
                                      .developer = facts.developer_view,
                                      .statistics = stats == facts.scripts.end() ? nullptr : &stats->second,
                                      .open_item = state.open_item ? std::optional(state.open_item_key)
                                                                   : std::nullopt});
        });
    if (out.clicked) {
        if (*out.clicked == state.open_item_key) {
            state.open_item = !state.open_item;
        } else {
            state.open_item = true;
            state.open_item_key = *out.clicked;
        }
    }
    if (out.show_all) context.open_path = "logs/" + m.id;
}

}  // namespace

Icon PluginsPage::icon() const { return builtin_icon_or_none("plugin"); }

void PluginsPage::ui(PageContext& context) { plugins_page_view(state, context); }
void PluginsPage::leave() { close_plugin_view(state); }
void PluginsPage::open_sub(std::string_view sub) { select_plugin(state, sub); }
std::optional<std::string> PluginsPage::sub_title() const { return plugin_view_title(state); }
void PluginsPage::back() { close_plugin_view(state); }

std::unique_ptr<SettingsPage> make_plugins_page() { return std::make_unique<PluginsPage>(); }

void select_plugin(PluginsPageState& state, std::string_view key) {
    state.selected = std::string(key);
    state.view_title = std::string(key);
    state.open_item = false;
}

void close_plugin_view(PluginsPageState& state) {
    state.selected.reset();
    state.open_item = false;
}

std::optional<std::string> plugin_view_title(const PluginsPageState& state) {
    if (!state.selected) return std::nullopt;
    return state.view_title;
}

std::vector<std::string> risk_sentences(const PluginManifest& manifest) {
    return permission_risks(manifest, net_reach_rules());
}

bool held_off_vault(const PluginFacts& facts, const PluginManifest& m) {
    return m.main && asks_vault_permission(m) && facts.vault_guarded &&
           !vault_allows_plugin(facts.vaults, facts.vault_id, m.id) && !facts.vault_admits_all;
}

std::string volume_text(float volume) { return fmt::format("{}%", std::lround(static_cast<double>(volume) * 100.0)); }

ImRect header_with_pills(const KitContext& kit, Icon icon, std::string_view text, std::span<const HeaderChip> pills,
                         float trailing_width) {
    return item_header(kit, icon, text, pills, trailing_width);
}

void alert_callout(const KitContext& kit, std::string_view text, Color32 color) { alert_block(kit, text, color); }

void plugin_problems_list(const KitContext& kit, std::span<const std::string> problems) {
    for (const std::string& problem : problems) hint_text(kit, problem, kit.theme.danger, kit_icons::alert);
}

void plugins_page_view(PluginsPageState& state, PageContext& context) {
    const PluginFacts& facts = facts_of(context);
    const InstalledPlugin* shown = nullptr;
    if (state.selected) {
        for (const InstalledPlugin& p : facts.installed)
            if (plugin_key(p) == *state.selected) shown = &p;
        if (!shown) close_plugin_view(state);
    }
    if (!shown) {
        list_view(state, context);
        return;
    }
    gui().request_repaint_after(2.0);
    if (const PluginManifest* m = loaded_manifest(*shown))
        plugin_view(state, context, *shown, *m);
    else
        broken_plugin_view(state, context, *shown, std::get<std::vector<std::string>>(shown->loaded));
}

}  // namespace tavrik
