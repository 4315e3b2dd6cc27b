#include "app/plugins/plugin_commands.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/plugins/plugin_table.h"
#include "app/plugins/script_start.h"
#include "app/process/record/app.h"
#include "ui/shell/commands/command_table.h"
#include "ui/shell/commands/key_chord.h"

namespace tavrik {

namespace {

constexpr std::array<std::string_view, 9> kNeverForScripts{
    "app.update", "app.check_updates", "app.crash_reports", "open_folder", "open_vault",
    "new_vault",  "vault.connect",     "vault.sign_out",    "settings"};
constexpr std::array<std::string_view, 22> kChangesVault{
    "replace_in_notes", "vault.new_folder", "vault.toggle_hidden", "new_note",      "rename_note",
    "note.move",        "note.duplicate",   "note.extract",        "note.merge",    "note.forget_deleted",
    "note.empty_deleted", "trash_note",     "note.delete_forever", "template.new",  "open_today",
    "prev_daily",       "next_daily",       "open_this_week",      "open_this_month", "note.favourite",
    "note.insert_waypoint", "save"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

std::string plugin_command_id(std::string_view plugin, std::string_view key) {
    return "plugin." + std::string(plugin) + "." + std::string(key);
}

script::CommandEffect command_effect(std::string_view id) {
    if (listed(kNeverForScripts, id)) return script::CommandEffect::NeverForScripts;
    if (listed(kChangesVault, id)) return script::CommandEffect::ChangesNotesOrVault;
    const commands::Command builtin = commands::command_by_id(id);
    if (builtin != commands::no_command && commands::command_scope(builtin) != commands::CommandScope::App)
        return script::CommandEffect::ChangesNoteInFront;
    return script::CommandEffect::Other;
}

Result<KeyChord> chord_check(std::string_view shortcut) {
    const std::string quoted = "“" + std::string(shortcut) + "”";
    std::optional<commands::KeyChord> read = commands::parse_chord(shortcut);
    if (!read) return make_error(quoted + " isn't a shortcut tavrik knows, so it has none");
    if (!read->ctrl && !read->command && !read->mac_cmd && !read->alt)
        return make_error(quoted + " types, or moves about, as it is, so it has no shortcut: one holds Ctrl (Cmd on a "
                                   "Mac) or Alt with its key");
    KeyChord chord;
    chord.mods.alt = read->alt;
    chord.mods.ctrl = read->ctrl;
    chord.mods.shift = read->shift;
    chord.mods.mac_cmd = read->mac_cmd;
    chord.mods.command = read->command;
    chord.key = read->key;
    return chord;
}

std::pair<ExtraCommand, std::optional<std::string>> build_plugin_command(std::string_view plugin,
                                                                         std::string_view display_name,
                                                                         const script::req::AddCommand& command) {
    ExtraCommand extra = extra_command_from_strs(plugin_command_id(plugin, command.key),
                                                 command.category ? *command.category : display_name, command.title);
    extra = extra_command_with_text(std::move(extra), plugin);
    if (command.snippet) extra = extra_command_with_snippet(std::move(extra), *command.snippet, command.block);
    std::optional<std::string> warning;
    if (command.shortcut) {
        if (Result<KeyChord> chord = chord_check(*command.shortcut))
            extra.chord = *chord;
        else
            warning = chord.error();
    }
    return {std::move(extra), std::move(warning)};
}

Result<void> add_plugin_command(App& app, std::string_view plugin, const script::req::AddCommand& command) {
    PluginTable& table = plugin_table(app);
    const PluginManifest* manifest = find_loaded_plugin(table, plugin);
    std::optional<EffectiveGrant> grant = manifest ? effective_grant(app, *manifest) : std::nullopt;
    if (!grant || !check_permission(*grant, Permission::Commands)) return {};
    if (command.snippet && !check_permission(*grant, Permission::Editor)) return {};
    if (command.key.empty() || command.title.empty())
        return make_error("Command " + command.key + ": a command has a key and a title");
    auto [extra, warning] = build_plugin_command(plugin, plugin_display_name(table, plugin), command);
    register_command(app.registry, std::move(extra));
    if (warning) return make_error("Command " + command.key + ": " + *warning);
    return {};
}

void remove_plugin_command(App& app, std::string_view plugin, std::string_view key) {
    remove_items_with_id(app.registry, plugin_command_id(plugin, key));
}

bool is_editor_command(std::optional<commands::Command> builtin, const ExtraCommand* extra) {
    if (builtin && *builtin != commands::no_command && commands::command_scope(*builtin) == commands::CommandScope::Editor)
        return true;
    return extra && (extra->scope == 1 || extra->snippet);
}

Result<void> may_run_command(const EffectiveGrant& grant, std::string_view plugin, std::string_view command,
                             std::optional<std::string> owner, bool acts_on_editor) {
    script::CommandRun run;
    run.command_id = std::string(command);
    run.owner = std::move(owner);
    run.effect = command_effect(command);
    if (acts_on_editor && run.effect == script::CommandEffect::Other) run.effect = script::CommandEffect::ChangesNoteInFront;
    return script::check_command_run(grant, script::default_permission_check(), plugin, run);
}

Result<void> run_command_for_plugin(App& app, std::string_view plugin, std::string_view command) {
    PluginTable& table = plugin_table(app);
    const PluginManifest* manifest = find_loaded_plugin(table, plugin);
    std::optional<EffectiveGrant> grant = manifest ? effective_grant(app, *manifest) : std::nullopt;
    if (!grant) return make_error(std::string("Refused: it isn't allowed to run"));
    const ExtraCommand* extra = nullptr;
    for (const ExtraCommand& candidate : app.registry.commands)
        if (candidate.id == command) extra = &candidate;
    const commands::Command builtin = commands::command_by_id(command);
    if (Result<void> allowed = may_run_command(*grant, plugin, command, extra ? extra->plugin : std::nullopt,
                                               is_editor_command(builtin, extra));
        !allowed)
        return make_error("Refused: " + allowed.error());
    app.pending_commands.push_back(std::string(command));
    return {};
}

Result<void> run_plugin_command(App& app, const ExtraCommand& command) {
    if (!command.plugin) return make_error("“" + command.title + "” isn't a plugin's command");
    PluginTable& table = plugin_table(app);
    auto running = table.running_scripts.find(*command.plugin);
    if (running == table.running_scripts.end())
        return make_error(plugin_display_name(table, *command.plugin) + " isn't running");
    const std::string prefix = plugin_command_id(*command.plugin, "");
    script::send_run_command(running->second.handle, command.id.substr(std::min(prefix.size(), command.id.size())));
    return {};
}

}  // namespace tavrik
