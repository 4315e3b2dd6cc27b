#include "script/runtime/script_host.h"

#include <algorithm>
#include <array>

namespace tavrik::script {

namespace {

// The host slot. Constant-initialised; its host is dropped by the loop before the thread ends.
thread_local ScriptHost* slot_host = nullptr;
thread_local bool slot_borrowed = false;

std::vector<std::string> names_of(const auto& specs) {
    std::vector<std::string> out;
    out.reserve(specs.size());
    for (const auto& s : specs) out.push_back(s.name);
    return out;
}

std::vector<Handler> handlers_where(const HandlerTable& table, auto matches) {
    std::vector<Handler> out;
    out.reserve(4);
    for (const HandlerEntry& e : table) {
        if (matches(e.key)) out.push_back(e.handler);
    }
    return out;
}

bool starts_with_any(std::string_view key, const std::vector<std::string>& prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return key.starts_with(p); });
}

}  // namespace

std::filesystem::path store_file_in(const std::filesystem::path& data_folder) { return data_folder / "store.toml"; }

ScriptHost build_host(const ScriptStart& start, Store store, Sender<HostRequest> requests,
                      Receiver<SerialAnswer> answers, Sender<ScriptMessage> inbox, Waker waker,
                      std::shared_ptr<SharedStatus> timings) {
    ScriptHost host;
    host.store_file = store_file_in(start.data_folder);
    host.files_folder.root = start.data_folder / "files";
    host.requests = std::move(requests);
    host.answers = std::move(answers);
    host.inbox = std::move(inbox);
    host.block_languages = start.manifest.contributes.blocks;
    for (const IconSpec& icon : start.manifest.icons) {
        // Only an icon without a file of its own is the script's to set or draw.
        if (!icon.file) host.icon_names.push_back(icon.name);
    }
    host.sound_names = names_of(start.manifest.sounds);
    host.store = std::move(store);
    host.settings_schema = start.manifest.settings;
    host.preview_names = names_of(start.manifest.previews);
    host.heard_plugins = start.manifest.heard;
    host.plugin_id = start.manifest.id;
    host.grant = start.grant;
    host.account_specs = start.manifest.accounts;
    host.socket_folder = start.socket_folder;
    host.waker = std::move(waker);
    host.timings = std::move(timings);
    host.keychain = start.secrets;
    host.services = start.services;
    return host;
}

void install_host(ScriptHost host) {
    if (slot_borrowed) throw ScriptFault("a script's host is borrowed already");
    auto* made = new ScriptHost(std::move(host));
    uninstall_host();
    slot_host = made;
}

void uninstall_host() {
    if (slot_borrowed) throw ScriptFault("a script's host is borrowed already");
    delete std::exchange(slot_host, nullptr);
}

bool host_installed() { return slot_host != nullptr; }

HostBorrow::HostBorrow() : host_(slot_host) {
    if (!host_) throw ScriptFault(kNoHostText);
    if (slot_borrowed) throw ScriptFault("a script's host is borrowed already");
    slot_borrowed = true;
}

HostBorrow::~HostBorrow() { slot_borrowed = false; }

// ---- handler tables ----

void remove_handler(HandlerTable& table, std::string_view key) {
    std::erase_if(table, [&](const HandlerEntry& e) { return e.key == key; });
}

void set_handler(HandlerTable& table, std::string_view key, Handler handler) {
    remove_handler(table, key);
    table.push_back({std::string(key), std::move(handler)});
}

std::optional<Handler> find_handler(const HandlerTable& table, std::string_view key) {
    for (const HandlerEntry& e : table) {
        if (e.key == key) return e.handler;
    }
    return std::nullopt;
}

std::optional<Handler> find_answer_handler(const ScriptHost& host, std::string_view key) {
    return find_handler(host.answer_handlers, key);
}

bool has_surface(const ScriptHost& host, SurfaceKind kind, std::string_view key) {
    return std::any_of(host.surfaces.begin(), host.surfaces.end(),
                       [&](const auto& s) { return s.first == kind && s.second == key; });
}

namespace {
void add_surface(ScriptHost& host, SurfaceKind kind, std::string_view key) {
    if (!has_surface(host, kind, key)) host.surfaces.emplace_back(kind, std::string(key));
}
}  // namespace

void add_view(ScriptHost& host, SurfaceKind kind, std::string_view key, Handler builder) {
    set_handler(host.render_handlers, key, std::move(builder));
    add_surface(host, kind, key);
}

void add_section(ScriptHost& host, std::string_view key) { add_surface(host, SurfaceKind::Section, key); }

void set_click_handler(ScriptHost& host, std::string_view key, Handler h) { set_handler(host.click_handlers, key, std::move(h)); }
void set_change_handler(ScriptHost& host, std::string_view key, Handler h) { set_handler(host.change_handlers, key, std::move(h)); }
void set_suggest_handler(ScriptHost& host, std::string_view key, Handler h) { set_handler(host.suggest_handlers, key, std::move(h)); }

std::string keyed_handler_key(KeyedHandler member, std::string_view key) {
    std::string k(key);
    switch (member) {
    case KeyedHandler::DialogButton: return k;
    case KeyedHandler::DialogClick:
    case KeyedHandler::DialogChange:
    case KeyedHandler::DialogBuilder: return "dialog/" + k;
    case KeyedHandler::WizardDone: return "wizard/" + k + "/done";
    case KeyedHandler::WizardClose: return "wizard/" + k + "/close";
    case KeyedHandler::WizardClick:
    case KeyedHandler::WizardChange:
    case KeyedHandler::WizardBuilder: return "wizard/" + k;
    case KeyedHandler::BoardCardClick:
    case KeyedHandler::BoardCardChange: return "board/" + k;
    }
    return k;
}

void set_keyed_handler(ScriptHost& host, KeyedHandler member, std::string_view key, Handler handler) {
    HandlerTable* table = nullptr;
    switch (member) {
    case KeyedHandler::DialogClick:
    case KeyedHandler::WizardClick:
    case KeyedHandler::BoardCardClick: table = &host.click_handlers; break;
    case KeyedHandler::DialogChange:
    case KeyedHandler::WizardChange:
    case KeyedHandler::BoardCardChange: table = &host.change_handlers; break;
    case KeyedHandler::DialogButton:
    case KeyedHandler::WizardDone:
    case KeyedHandler::WizardClose: table = &host.answer_handlers; break;
    case KeyedHandler::DialogBuilder:
    case KeyedHandler::WizardBuilder: table = &host.render_handlers; break;
    }
    set_handler(*table, keyed_handler_key(member, key), std::move(handler));
}

void set_menu_handler(ScriptHost& host, std::string_view item_key, std::string_view place, Handler handler) {
    set_handler(host.menu_handlers, std::string(place) + "/" + std::string(item_key), std::move(handler));
}
void set_drop_handler(ScriptHost& host, std::string_view section_key, Handler handler) {
    set_handler(host.menu_handlers, "drop/" + std::string(section_key) + "/drop", std::move(handler));
}
void set_card_handler(ScriptHost& host, std::string_view key, Handler h) { set_handler(host.card_handlers, key, std::move(h)); }
void set_board_card_handler(ScriptHost& host, std::string_view key, Handler h) { set_handler(host.board_card_handlers, key, std::move(h)); }
void set_command_handler(ScriptHost& host, std::string_view key, Handler h) { set_handler(host.command_handlers, key, std::move(h)); }
void set_template_handler(ScriptHost& host, std::string_view key, Handler h) { set_handler(host.template_handlers, key, std::move(h)); }
void set_block_handler(ScriptHost& host, std::string_view key, Handler h) { set_handler(host.block_handlers, key, std::move(h)); }
void set_preview_handler(ScriptHost& host, std::string_view key, Handler h) { set_handler(host.preview_handlers, key, std::move(h)); }
void set_settings_suggest_handler(ScriptHost& host, Handler h) { set_handler(host.suggest_handlers, "@settings", std::move(h)); }

bool add_event_handler(ScriptHost& host, std::string_view name, Handler handler) {
    bool first = !find_handler(host.event_handlers, name);
    host.event_handlers.push_back({std::string(name), std::move(handler)});
    return first;
}
void add_channel_handler(ScriptHost& host, std::string_view channel, Handler handler) {
    host.channel_handlers.push_back({std::string(channel), std::move(handler)});
}
void add_heard_handler(ScriptHost& host, std::string_view plugin, std::string_view name, Handler handler) {
    host.heard_handlers.push_back({std::string(plugin), std::string(name), std::move(handler)});
}
void set_title_handler(ScriptHost& host, Handler handler) { host.title_handler = std::move(handler); }
void remove_channel_handlers(ScriptHost& host, std::string_view channel) { remove_handler(host.channel_handlers, channel); }
void remove_heard_handlers(ScriptHost& host, std::string_view plugin, std::string_view name) {
    std::erase_if(host.heard_handlers, [&](const HeardHandler& h) { return h.plugin == plugin && h.name == name; });
}

std::optional<Handler> socket_handler(const ScriptHost& host, std::uint64_t id) {
    for (const SocketHandler& s : host.socket_handlers) {
        if (s.id == id) return s.handler;
    }
    return std::nullopt;
}

std::optional<Handler> title_handler_copy(const ScriptHost& host) { return host.title_handler; }

bool event_key_matches(std::string_view key, std::string_view name) {
    if (key == name) return true;
    if (key.size() < 2 || !key.ends_with(".*")) return false;
    std::string_view prefix = key.substr(0, key.size() - 2);
    return name.size() > prefix.size() && name.starts_with(prefix) && name[prefix.size()] == '.';
}

std::vector<Handler> event_handlers_for(const ScriptHost& host, std::string_view name) {
    return handlers_where(host.event_handlers, [&](std::string_view key) { return event_key_matches(key, name); });
}

std::vector<Handler> channel_handlers_for(const ScriptHost& host, std::string_view channel) {
    return handlers_where(host.channel_handlers, [&](std::string_view key) { return key == channel; });
}

std::vector<Handler> heard_handlers_for(const ScriptHost& host, std::string_view plugin, std::string_view name) {
    std::vector<Handler> out;
    out.reserve(4);
    for (const HeardHandler& h : host.heard_handlers) {
        if (h.plugin == plugin && h.name == name) out.push_back(h.handler);
    }
    return out;
}

void remove_item_entries(std::vector<std::pair<SurfaceKind, std::string>>& entries, SurfaceKind kind,
                         std::string_view name) {
    std::erase_if(entries, [&](const auto& e) { return e.first == kind && e.second == name; });
}

void remove_view_handlers(ScriptHost& host, SurfaceKind kind, std::string_view key) {
    remove_item_entries(host.surfaces, kind, key);
    const std::string k(key);
    if (kind == SurfaceKind::Section) {
        const std::vector<std::string> prefixes{"section/" + k + "/", "header/own/" + k + "/", "heading/own/" + k + "/",
                                                "drop/" + k + "/"};
        std::erase_if(host.menu_handlers, [&](const HandlerEntry& e) { return starts_with_any(e.key, prefixes); });
        return;
    }
    const std::vector<std::string> prefixes{"panel/own/" + k + "/"};
    std::erase_if(host.menu_handlers, [&](const HandlerEntry& e) { return starts_with_any(e.key, prefixes); });
    for (HandlerTable* table : {&host.render_handlers, &host.click_handlers, &host.change_handlers, &host.suggest_handlers})
        remove_handler(*table, key);
}

void remove_request_entries(std::vector<PendingRequest>& entries, std::uint64_t id) {
    std::erase_if(entries, [&](const PendingRequest& r) { return r.id == id; });
}

}  // namespace tavrik::script
