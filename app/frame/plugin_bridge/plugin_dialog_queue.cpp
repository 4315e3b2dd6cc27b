#include "app/frame/plugin_bridge/plugin_dialog_queue.h"

#include <string>

#include "app/plugins/plugin_queries.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_ui.h"
#include "app/process/record/app.h"
#include "script/runtime/script_thread.h"

namespace tavrik {

namespace {

const PlainData* queued_field(const PlainData& dialog, std::string_view name) {
    const ValueMap* map = dialog.as_map();
    if (!map) return nullptr;
    auto it = map->find(std::string(name));
    return it == map->end() ? nullptr : &it->second;
}

std::string queued_text(const PlainData& dialog, std::string_view name) {
    const PlainData* value = queued_field(dialog, name);
    const std::string* text = value ? value->as_text() : nullptr;
    return text ? *text : std::string();
}

}  // namespace

bool is_plugin_wizard(const PluginDialog& entry) { return queued_text(entry.dialog, "view").starts_with("wizard/"); }

bool is_plugin_prompt(const PluginDialog& entry) { return queued_field(entry.dialog, "value") != nullptr; }

Result<void> queue_plugin_dialog(App& app, std::string_view plugin, const script::req::OpenDialog& open, double now) {
    if (plugin_dialog_count(app.plugin_dialogs, plugin) >= kPluginDialogsWaiting)
        return make_error("It already has " + std::to_string(kPluginDialogsWaiting) + " dialogs waiting");
    if (!plugin_has_permission(app, plugin, Permission::Ui)) return make_error(std::string("It may not show dialogs"));
    PluginDialog entry;
    entry.plugin = std::string(plugin);
    entry.dialog = open.description;
    entry.number = open.dialog;
    entry.text = queued_text(open.description, "value");
    entry.queued_at = now;
    app.plugin_dialogs.push_back(std::move(entry));
    return {};
}

void send_dialog_answer(App& app, const PluginDialog& dialog, std::optional<std::size_t> button) {
    PluginTable& table = plugin_table(app);
    auto running = table.running_scripts.find(dialog.plugin);
    if (running == table.running_scripts.end()) return;
    const script::ScriptHandle& handle = running->second.handle;
    if (is_plugin_wizard(dialog)) {
        handle.inbox.send(script::ScriptMessage(script::msg::WizardAnswer{dialog.number, dialog.page, button.has_value()}));
        return;
    }
    script::msg::DialogAnswer answer;
    answer.answered = button.has_value();
    answer.button = button.value_or(0);
    if (is_plugin_prompt(dialog)) answer.text = dialog.text;
    answer.dialog = dialog.number;
    handle.inbox.send(script::ScriptMessage(std::move(answer)));
}

}  // namespace tavrik
