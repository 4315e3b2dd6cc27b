// The host's files folder and picked files, manifest facts, permission tests, sockets,
// command ids and named timings.

#include <algorithm>

#include "plugin/net/session_registry.h"
#include "script/runtime/script_host.h"

namespace tavrik::script {

namespace {

bool listed(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// ---- files folder ----

Result<std::optional<std::string>> read_plugin_file(ScriptHost& host, std::string_view path) {
    return files_read(host.files_folder, path);
}
Result<std::vector<FileEntry>> list_plugin_files(ScriptHost& host, std::string_view path) {
    return files_list(host.files_folder, path);
}
Result<bool> plugin_file_exists(ScriptHost& host, std::string_view path) { return files_exists(host.files_folder, path); }
Result<void> remove_plugin_file(ScriptHost& host, std::string_view path) { return files_remove(host.files_folder, path); }
Result<void> rename_plugin_file(ScriptHost& host, std::string_view from, std::string_view to) {
    return files_move(host.files_folder, from, to);
}

Result<void> write_plugin_file(ScriptHost& host, std::string_view path, std::string_view data, bool append) {
    Result<void> written = files_write(host.files_folder, path, data, append);
    if (written) {
        log_plugin_event({PluginLogLevel::Debug, host.plugin_id, "Wrote files/" + std::string(path),
                          {{"bytes", std::to_string(data.size())}}});
    }
    return written;
}

FolderUsage plugin_files_usage(ScriptHost& host) { return files_usage(host.files_folder); }

Result<std::filesystem::path> open_plugin_file(ScriptHost& host, std::string_view path) {
    if (auto allowed = host.services.check_permission(host.grant, Permission::Ui); !allowed)
        return std::move(allowed).take_error();
    return files_open_path(host.files_folder, path);
}

std::size_t add_picked_file(ScriptHost& host, std::string_view path, PickedKind kind) {
    host.picked.push_back({std::string(path), kind});
    return host.picked.size() - 1;
}

std::optional<PickedFile> picked_files(const ScriptHost& host, std::int64_t number) {
    if (number < 0 || static_cast<std::uint64_t>(number) >= host.picked.size()) return std::nullopt;
    return host.picked[static_cast<std::size_t>(number)];
}

// ---- manifest facts and permissions ----

bool declares_preview(const ScriptHost& host, std::string_view name) { return listed(host.preview_names, name); }
bool draws_block_language(const ScriptHost& host, std::string_view language) { return listed(host.block_languages, language); }
bool declares_icon(const ScriptHost& host, std::string_view name) { return listed(host.icon_names, name); }
bool declares_sound(const ScriptHost& host, std::string_view name) { return listed(host.sound_names, name); }
bool hears_plugin(const ScriptHost& host, std::string_view plugin) { return listed(host.heard_plugins, plugin); }

bool holds_permission(const EffectiveGrant& grant, Permission permission) {
    return grant.permissions.contains(permission) && !grant.withheld.contains(permission);
}
bool may_read_notes(const ScriptHost& host) { return holds_permission(host.grant, Permission::NotesRead); }
bool may_use_editor(const ScriptHost& host) { return holds_permission(host.grant, Permission::Editor); }
std::string refused_for_permission(const ScriptHost& host, std::string refusal, Permission missing) {
    PermissionSet asked = host.grant.permissions;
    for (Permission p : host.grant.withheld.members()) asked.insert(p);
    if (asked.contains(missing)) return refusal;
    return refusal + "; " + permission_fix_text(asked, {missing});
}

bool may_hear_notes(const ScriptHost& host) { return may_read_notes(host) || may_use_editor(host); }
Result<void> may_open_links(const ScriptHost& host) {
    return host.services.check_permission(host.grant, Permission::LinksOpen);
}

// ---- sockets ----

SocketContext socket_kit(const ScriptHost& host) {
    std::optional<std::string> data_folder;
    if (host.store_file.has_parent_path()) data_folder = host.store_file.parent_path().string();
    return {host.grant, host.inbox, data_folder, host.socket_folder, host.plugin_id};
}

void add_socket(ScriptHost& host, SocketHandle socket, Handler handler) {
    host.socket_handlers.push_back({socket.id, std::move(handler)});
    host.sockets.push_back(std::move(socket));
}

namespace {
SocketHandle* find_socket(ScriptHost& host, std::uint64_t id) {
    for (SocketHandle& s : host.sockets) {
        if (s.id == id) return &s;
    }
    return nullptr;
}
}  // namespace

std::string socket_name(const ScriptHost& host, std::uint64_t id) {
    for (const SocketHandle& s : host.sockets) {
        if (s.id == id) return s.name;
    }
    return {};
}

Result<void> send_on_socket(ScriptHost& host, std::uint64_t id, std::string_view bytes) {
    SocketHandle* socket = find_socket(host, id);
    if (!socket) return make_error("that connection is closed");
    return send_to_socket(*socket, bytes);
}

void close_socket(ScriptHost& host, std::uint64_t id) {
    SocketHandle* socket = find_socket(host, id);
    if (!socket) return;
    socket->link->closed->store(true);
    socket_registry().mark_socket_closed(id);
}

void forget_socket(ScriptHost& host, std::uint64_t id) {
    std::erase_if(host.socket_handlers, [&](const SocketHandler& s) { return s.id == id; });
    std::erase_if(host.sockets, [&](const SocketHandle& s) { return s.id == id; });
}

// ---- command ids and timings ----

std::string plugin_command_id(const ScriptHost& host, std::string_view key) {
    return "plugin." + host.plugin_id + "." + std::string(key);
}

void record_timing(ScriptHost& host, std::string_view name, double ms) {
    if (!host.timings) return;
    std::lock_guard guard(host.timings->lock);
    if (host.timings->poisoned) return;
    host.timings->status.entries.add(name, ms);
}

}  // namespace tavrik::script
