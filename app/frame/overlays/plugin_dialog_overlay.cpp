#include "app/frame/overlays/plugin_dialog_overlay.h"

#include <string>
#include <vector>

#include "app/frame/overlays/plugin_wizard.h"
#include "app/frame/plugin_bridge/plugin_dialog_queue.h"
#include "app/notes/dialogs/dialog_spec.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/views/view_requests.h"
#include "app/process/record/app.h"
#include "app/process/timing_seam.h"
#include "ui/kit/dialog/dialog_host.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/widgets/text_input.h"
#include "ui/views/view_parts/plugin_views.h"
#include "ui/views/view_parts/show_view_part.h"

namespace tavrik {
namespace {

const PlainData* spec_field(const PlainData& dialog, std::string_view name) {
    const ValueMap* map = dialog.as_map();
    if (!map) return nullptr;
    auto it = map->find(std::string(name));
    return it == map->end() ? nullptr : &it->second;
}

std::string spec_text(const PlainData& dialog, std::string_view name) {
    const PlainData* value = spec_field(dialog, name);
    const std::string* text = value ? value->as_text() : nullptr;
    return text ? *text : std::string();
}

std::optional<std::string> spec_optional_text(const PlainData& dialog, std::string_view name) {
    const PlainData* value = spec_field(dialog, name);
    const std::string* text = value ? value->as_text() : nullptr;
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::vector<std::string> spec_texts(const PlainData& dialog, std::string_view name) {
    std::vector<std::string> out;
    const PlainData* value = spec_field(dialog, name);
    if (const ValueList* list = value ? value->as_list() : nullptr) {
        for (const PlainData& item : *list)
            if (const std::string* text = item.as_text()) out.push_back(*text);
    }
    return out;
}

std::string from_line(App& app, std::string_view plugin) {
    return "From " + plugin_display_name(plugin_table(app), plugin) + ", a plugin";
}

Icon dialog_icon(const PluginDialog& entry) {
    return resolve_plugin_icon(entry.plugin, spec_optional_text(entry.dialog, "icon").value_or("plugin"));
}

std::optional<std::size_t> show_dialog(App& app, const KitContext& kit, PluginDialog& entry) {
    DialogSpec spec;
    spec.icon = dialog_icon(entry);
    spec.title = spec_text(entry.dialog, "title");
    spec.body = spec_text(entry.dialog, "message");
    const bool danger = [&] {
        const PlainData* value = spec_field(entry.dialog, "danger");
        const bool* flag = value ? value->as_bool() : nullptr;
        return flag && *flag;
    }();
    const std::vector<std::string> buttons = spec_texts(entry.dialog, "buttons");
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const ButtonStyle style = i > 0 ? ButtonStyle::Plain : danger ? ButtonStyle::Danger : ButtonStyle::Primary;
        spec.buttons.push_back({buttons[i], style});
    }
    if (spec.buttons.empty()) spec.buttons.push_back({"OK", ButtonStyle::Primary});
    for (const std::string& line : spec_texts(entry.dialog, "lines")) spec.rows.push_back({IconKind::Info, line, {}, 0});
    spec.note = spec_optional_text(entry.dialog, "note").value_or(from_line(app, entry.plugin));
    spec.enter_answers = !danger;
    const std::string view = spec_text(entry.dialog, "view");
    if (is_plugin_prompt(entry)) {
        const std::string placeholder = spec_text(entry.dialog, "placeholder");
        spec.body_callback = [&kit, &entry, placeholder] {
            const Id id = id_with(make_id("plugin-dialog-field"), entry.number);
            if (!gui().focused()) gui().request_focus(id);
            text_input(TextInputParams{.kit = kit, .id = id, .buffer = entry.text, .placeholder = placeholder});
        };
    } else if (!view.empty()) {
        spec.body_callback = [&app, &kit, &entry, view] {
            plugin_surface_ui(plugin_views(app), kit, entry.plugin, view, SurfacePlace{});
        };
    }
    std::vector<DialogItem> items;
    return dialog_host(kit, dialog_view_of(spec, items));
}

// Finished (0) or closed (none); nothing yet while the wizard is still being stepped through.
std::optional<std::optional<std::size_t>> show_wizard(App& app, const KitContext& kit, PluginDialog& entry, double now) {
    PluginWizardSpec spec;
    spec.icon = dialog_icon(entry);
    spec.header = from_line(app, entry.plugin);
    spec.key = spec_text(entry.dialog, "view");
    spec.done_label = spec_optional_text(entry.dialog, "done").value_or("Done");
    if (const PlainData* pages = spec_field(entry.dialog, "pages"); pages && pages->as_integer() && *pages->as_integer() > 0)
        spec.page_count = static_cast<std::size_t>(*pages->as_integer());
    spec.skip_label = spec_optional_text(entry.dialog, "skip");
    WizardState state{entry.page, entry.page_seconds, entry.seen_at, entry.paused};
    const std::string key = spec.key;
    const WizardResult result = show_plugin_wizard(
        gui(), state, spec, kit,
        [&](const ImRect&) {
            plugin_surface_ui(plugin_views(app), kit, entry.plugin, key + "/" + std::to_string(state.index),
                              SurfacePlace{});
        },
        now);
    entry.page = state.index;
    entry.page_seconds = state.elapsed;
    entry.seen_at = state.last_time;
    entry.paused = state.paused;
    if (result == WizardResult::Nothing) return std::nullopt;
    return result == WizardResult::Done ? std::optional<std::size_t>(0) : std::nullopt;
}

}  // namespace

void show_plugin_dialogs(App& app, const KitContext& kit, double now) {
    if (app.pending_dialog || app.plugin_dialogs.empty()) return;
    SpanGuard span("plugin dialogs");
    PluginDialog& entry = app.plugin_dialogs.front();
    std::optional<std::size_t> answer;
    if (is_plugin_wizard(entry)) {
        std::optional<std::optional<std::size_t>> ended = show_wizard(app, kit, entry, now);
        if (!ended) return;
        answer = *ended;
    } else {
        answer = show_dialog(app, kit, entry);
        if (!answer) return;
    }
    const PluginDialog answered = std::move(app.plugin_dialogs.front());
    app.plugin_dialogs.pop_front();
    send_dialog_answer(app, answered, answer);
    app.focus_editor_request = true;
}

}  // namespace tavrik
