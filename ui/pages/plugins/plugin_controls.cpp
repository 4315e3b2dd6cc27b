#include "ui/pages/plugins/plugin_controls.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "ui/kit/paint/icon_names.h"
#include "ui/pages/plugins/detail_section.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/setting_rows.h"

namespace tavrik {
namespace {

std::string review_label(const PendingApproval& pending) { return pending.first_time ? "Review" : "Review update"; }

float review_width(const KitContext& kit, const PendingApproval& pending) {
    return std::max(label_width(kit, review_label(pending)) + 28.0f, 96.0f);
}

std::string shown_name(const InstalledPlugin& plugin) {
    const PluginManifest* manifest = loaded_manifest(plugin);
    return manifest ? manifest->name : plugin_key(plugin);
}

struct ActionButton {
    const char* label;
    const char* icon;
    std::string hover;
};

// The buttons the plugin shows, from the right edge leftwards.
std::vector<ActionButton> action_buttons(const InstalledPlugin& plugin) {
    const PluginManifest* manifest = loaded_manifest(plugin);
    const std::string name = shown_name(plugin);
    std::vector<ActionButton> out;
    if (manifest && !manifest->settings.empty())
        out.push_back({"Settings", "settings", fmt::format("{}'s own settings", name)});
    if (plugin.link_target) out.push_back({"Reload", "restore", "Reload: read its files again and start it afresh"});
    out.push_back({"Remove\u2026", "trash", fmt::format("Remove {}\u2026", name)});
    if (plugin.readme) out.push_back({"Read me", "file", fmt::format("What {} says of itself", name)});
    return out;
}

}  // namespace

std::string plugin_key(const InstalledPlugin& plugin) { return plugin.path.filename().string(); }

const PluginManifest* loaded_manifest(const InstalledPlugin& plugin) {
    return std::get_if<PluginManifest>(&plugin.loaded);
}

float label_width(const KitContext& kit, std::string_view label) {
    return width_of(face_text(kit, label, 13.0f, 600.0f, kit.theme.text, 10000.0f));
}

float plugin_state_control(PageContext& context, const PluginManifest& manifest, const ImRect& rect) {
    const KitContext kit = context.kit();
    const float cy = rect.GetCenter().y;
    if (!manifest.main) {
        GalleyPtr caption = face_text(kit, "Runs nothing", 13.0f, 500.0f, kit.theme.text_faint, 300.0f);
        const float left = rect.Max.x - width_of(caption);
        draw_text(region_painter(), caption, {left, cy - height_of(caption) / 2}, kit.theme.text_faint);
        return left;
    }
    static const Grants no_grants;
    const Grants& grants = context.plugin_facts ? context.plugin_facts->grants : no_grants;
    if (const std::optional<PendingApproval> pending = pending_approval(grants, manifest)) {
        const float w = review_width(kit, *pending);
        const ImRect button(rect.Max.x - w, cy - 15.0f, rect.Max.x, cy + 15.0f);
        const Id id = id_with(make_id("plugin-review"), manifest.id);
        if (kit_button(kit, button, id, kit_icons::none, review_label(*pending), Tone::Primary).clicked)
            context.push(settings_action::ReviewPlugin{manifest.id});
        return button.Min.x;
    }
    // Stopped by tavrik: started again as it is, without asking again, its permissions unchanged.
    if (context.plugin_facts && context.plugin_facts->stopped.contains(manifest.id) &&
        plugin_enabled(grants, manifest.id)) {
        const float w = label_width(kit, "Start again") + 32.0f;
        const ImRect button(rect.Max.x - w, cy - 15.0f, rect.Max.x, cy + 15.0f);
        const Id id = id_with(make_id("plugin-start-again"), manifest.id);
        if (kit_button(kit, button, id, kit_icons::none, "Start again", Tone::Primary).clicked)
            context.push(settings_action::ReloadPlugin{manifest.id});
        return button.Min.x;
    }
    const ImRect box = centred({rect.Max.x - 22.0f, cy}, 44.0f, 28.0f);
    bool on = plugin_enabled(grants, manifest.id);
    if (toggle_switch(kit, box, id_with(make_id("plugin-on"), manifest.id), on))
        context.push(settings_action::SetPluginEnabled{manifest.id, on});
    return box.Min.x;
}

Response plugin_button(const KitContext& kit, std::string_view plugin_id, Icon icon, std::string_view label,
                       std::string_view hover, bool narrow, float right, float centre_y, float& width) {
    width = narrow ? 28.0f : label_width(kit, label) + 50.0f;
    const ImRect rect(right - width, centre_y - 14.0f, right, centre_y + 14.0f);
    const Id id = id_with(id_with(make_id("plugin-button"), plugin_id), label);
    Response r = kit_button(kit, rect, id, icon, narrow ? std::string_view{} : label, Tone::Soft);
    if (narrow) show_tooltip(kit, r, hover);
    return r;
}

void plugin_actions(PageContext& context, const InstalledPlugin& plugin, bool narrow, float right, float centre_y) {
    const KitContext kit = context.kit();
    const std::string key = plugin_key(plugin);
    const PluginManifest* manifest = loaded_manifest(plugin);
    for (const ActionButton& b : action_buttons(plugin)) {
        float width = 0.0f;
        const Response r = plugin_button(kit, key, builtin_icon_or_none(b.icon), b.label, b.hover, narrow, right, centre_y, width);
        right -= width + 8.0f;
        if (!r.clicked) continue;
        const std::string_view label = b.label;
        if (label == "Settings")
            context.open_path = "plugin:" + manifest->id;
        else if (label == "Reload")
            context.push(settings_action::ReloadPlugin{key});
        else if (label == "Read me")
            context.push(settings_action::ShowPluginReadme{key});
        else
            context.push(settings_action::RemovePlugin{key});
    }
}

float plugin_row_trailing_width(const KitContext& kit, const Grants& grants, const InstalledPlugin& plugin,
                                bool narrow) {
    const PluginManifest* manifest = loaded_manifest(plugin);
    float width = 16.0f;
    if (manifest && !manifest->main) {
        width = 126.0f;
    } else if (manifest) {
        const std::optional<PendingApproval> pending = pending_approval(grants, *manifest);
        width = pending ? review_width(kit, *pending) + 16.0f : 60.0f;
    }
    for (const ActionButton& b : action_buttons(plugin)) width += narrow ? 36.0f : label_width(kit, b.label) + 58.0f;
    return width;
}

std::vector<std::string> looks_summary(const PluginManifest& manifest) {
    const auto counted = [](std::size_t n, std::string_view one, std::string_view many) {
        return n == 1 ? std::string(one) : fmt::format("{} {}", n, many);
    };
    std::vector<std::string> out;
    if (const std::size_t n = manifest.contributes.themes.size()) out.push_back(counted(n, "a theme", "themes"));
    if (manifest.contributes.icons) out.emplace_back("an icon pack");
    if (const std::size_t n = manifest.icons.size()) out.push_back(counted(n, "an icon", "icons"));
    if (!manifest.syntax.empty()) {
        std::vector<std::string> names;
        for (const SyntaxSpec& s : manifest.syntax) names.push_back(s.name);
        out.push_back(fmt::format("syntax ({})", fmt::join(names, ", ")));
    }
    if (const std::size_t n = manifest.colors.size()) out.push_back(counted(n, "a color", "colors"));
    if (!manifest.languages.empty()) {
        std::vector<std::string> names;
        for (const LanguageSpec& l : manifest.languages)
            if (!l.names.empty()) names.push_back(l.names.front());
        out.push_back(fmt::format("languages ({})", fmt::join(names, ", ")));
    }
    return out;
}

}  // namespace tavrik
