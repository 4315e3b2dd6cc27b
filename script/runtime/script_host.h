#pragma once
// The application's side of one running script: the ScriptHost record, kept in its thread's
// host slot. The host loop builds it and installs it once; every script API function that
// must remember something for the script, ask the application something, or look at what
// the manifest and the grant allow reaches it through `with_host`, which borrows it for one
// host operation. A host operation never calls script code or another host operation:
// handlers are copied out and called after the borrow ends. Ids (dialogs, asks, requests,
// timers, sounds) are separate counters starting at 1, never reused while the script runs.
//
// The host operations themselves are free functions on the record, so they are testable
// without a thread; script bindings run them inside `with_host`.

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/secrets/secret_store.h"
#include "plugin/grants.h"
#include "plugin/manifest/plugin_manifest.h"
#include "plugin/store_file.h"
#include "script/runtime/files_folder.h"
#include "script/runtime/host_request.h"
#include "script/runtime/script_limits.h"
#include "script/runtime/script_message.h"
#include "script/runtime/script_services.h"
#include "script/runtime/script_thread.h"
#include "script/runtime/store_transaction.h"
#include "script/surface_kind.h"
#include "script/value.h"
#include "shared/channel.h"

namespace tavrik::script {

// A script function value the host keeps; copies share the function.
using Handler = Value;

struct HandlerEntry {
    std::string key;
    Handler handler;
};
// An ordered list of (key, handler); keys compared byte for byte.
using HandlerTable = std::vector<HandlerEntry>;

namespace wait {
struct Confirm { Handler handler; };
struct Prompt { Handler handler; };
struct Open { std::string key; std::vector<std::string> buttons; };
struct Wizard { std::string key; };
}  // namespace wait
using DialogWait = std::variant<wait::Confirm, wait::Prompt, wait::Open, wait::Wizard>;

struct WaitingDialog {
    std::uint64_t id = 0;
    DialogWait wait;
};

enum class PickedKind : std::uint8_t { File, Folder };
struct PickedFile {
    std::string path;
    PickedKind kind = PickedKind::File;
};

struct ScriptTimer {
    Handler handler;
    std::optional<std::chrono::nanoseconds> interval;  // absent for a one-shot timer
    std::uint64_t id = 0;
    Instant due;
};

struct PendingRequest {
    std::uint64_t id = 0;
    Handler handler;
};

struct HeardHandler {
    std::string plugin;
    std::string name;
    Handler handler;
};

struct SocketHandler {
    std::uint64_t id = 0;
    Handler handler;
};

inline constexpr std::size_t kMaxWaitingDialogs = 3;
inline constexpr std::size_t kMaxPendingRequests = 16;
inline constexpr std::size_t kMaxTimers = 32;
inline constexpr std::uint64_t kMaxChannelBacklog = 1024;
inline constexpr std::size_t kMaxSharesPerSecond = 20;
// Notices one script may post in a window; the rest go to its log.
inline constexpr std::size_t kMaxNoticesPerWindow = 5;
inline constexpr std::chrono::seconds kNoticeWindow{10};

struct ScriptHost {
    std::optional<std::uint64_t> signing_in;
    FilesFolder files_folder;
    Sender<HostRequest> requests;
    Receiver<SerialAnswer> answers;
    Sender<ScriptMessage> inbox;
    HandlerTable event_handlers;
    HandlerTable render_handlers;
    HandlerTable click_handlers;
    HandlerTable change_handlers;
    HandlerTable suggest_handlers;
    HandlerTable template_handlers;
    HandlerTable block_handlers;
    HandlerTable command_handlers;
    HandlerTable menu_handlers;
    HandlerTable card_handlers;
    HandlerTable board_card_handlers;
    std::vector<WaitingDialog> waiting_dialogs;
    HandlerTable answer_handlers;
    std::vector<std::string> block_languages;
    std::vector<std::string> icon_names;
    std::vector<std::string> sound_names;
    std::vector<std::pair<SurfaceKind, std::string>> surfaces;
    Store store;
    std::filesystem::path store_file;
    std::vector<PluginSetting> settings_schema;
    std::vector<SocketHandler> socket_handlers;
    std::vector<SocketHandle> sockets;
    HandlerTable channel_handlers;
    HandlerTable preview_handlers;
    std::vector<std::string> preview_names;
    std::vector<std::string> heard_plugins;
    std::vector<HeardHandler> heard_handlers;
    std::deque<Instant> share_times;
    std::deque<Instant> notice_times;
    bool notices_flooding = false;
    std::string plugin_id;
    EffectiveGrant grant;
    std::vector<AccountSpec> account_specs;
    std::vector<PendingRequest> pending_requests;
    std::vector<PickedFile> picked;
    std::vector<ScriptTimer> timers;
    std::optional<std::filesystem::path> socket_folder;
    std::optional<Handler> title_handler;
    Waker waker;
    std::shared_ptr<SharedStatus> timings;
    std::shared_ptr<SecretStore> keychain;
    std::uint64_t next_dialog_id = 0;
    std::uint64_t next_ask_serial = 0;
    std::uint64_t channel_backlog = 0;
    std::uint64_t next_request_id = 0;
    std::uint64_t next_sound = 0;
    std::uint64_t next_timer_id = 0;
    // The services the host's operations reach (files folder, permission texts, clock).
    ScriptServices services;
};

// A host built from the start record, the loaded store and the loop's channel ends.
ScriptHost build_host(const ScriptStart& start, Store store, Sender<HostRequest> requests,
                      Receiver<SerialAnswer> answers, Sender<ScriptMessage> inbox, Waker waker,
                      std::shared_ptr<SharedStatus> timings);

// The store file in the plugin's data folder.
std::filesystem::path store_file_in(const std::filesystem::path& data_folder);

inline constexpr const char* kNoHostText = "a script's host is installed before it runs";

// Puts the host into the calling thread's slot, dropping one that was there.
void install_host(ScriptHost host);
// Empties the slot (the host loop does it before its script values go).
void uninstall_host();
bool host_installed();

// The exclusive borrow of the calling thread's host for one operation; a missing host or a
// borrow already held is a programming fault (ScriptFault).
class HostBorrow {
public:
    HostBorrow();
    ~HostBorrow();
    HostBorrow(const HostBorrow&) = delete;
    HostBorrow& operator=(const HostBorrow&) = delete;
    ScriptHost& host() { return *host_; }

private:
    ScriptHost* host_;
};

template <typename Work>
decltype(auto) with_host(Work&& work) {
    HostBorrow borrow;
    return std::forward<Work>(work)(borrow.host());
}

// ---- handler tables and view keys ----

// Drops every entry under `key`, then appends (key, handler).
void set_handler(HandlerTable& table, std::string_view key, Handler handler);
void remove_handler(HandlerTable& table, std::string_view key);
std::optional<Handler> find_handler(const HandlerTable& table, std::string_view key);
// The dialog-button or wizard handler kept under exactly `key`.
std::optional<Handler> find_answer_handler(const ScriptHost& host, std::string_view key);

void add_view(ScriptHost& host, SurfaceKind kind, std::string_view key, Handler builder);
bool has_surface(const ScriptHost& host, SurfaceKind kind, std::string_view key);
void add_section(ScriptHost& host, std::string_view key);
void set_click_handler(ScriptHost& host, std::string_view key, Handler handler);
void set_change_handler(ScriptHost& host, std::string_view key, Handler handler);
void set_suggest_handler(ScriptHost& host, std::string_view key, Handler handler);

enum class KeyedHandler : std::uint8_t {
    DialogClick, DialogButton, DialogChange, WizardDone, WizardClick, WizardClose, WizardChange, BoardCardClick,
    BoardCardChange, DialogBuilder, WizardBuilder,
};
// Stores under the member's fixed prefix (and suffix) and the object's key, in its table.
void set_keyed_handler(ScriptHost& host, KeyedHandler member, std::string_view key, Handler handler);
std::string keyed_handler_key(KeyedHandler member, std::string_view key);

void set_menu_handler(ScriptHost& host, std::string_view item_key, std::string_view place, Handler handler);
void set_drop_handler(ScriptHost& host, std::string_view section_key, Handler handler);
void set_card_handler(ScriptHost& host, std::string_view key, Handler handler);
void set_board_card_handler(ScriptHost& host, std::string_view key, Handler handler);
void set_command_handler(ScriptHost& host, std::string_view key, Handler handler);
void set_template_handler(ScriptHost& host, std::string_view key, Handler handler);
void set_block_handler(ScriptHost& host, std::string_view key, Handler handler);
void set_preview_handler(ScriptHost& host, std::string_view key, Handler handler);
void set_settings_suggest_handler(ScriptHost& host, Handler handler);
// True when no entry had exactly this name before (the caller then subscribes).
bool add_event_handler(ScriptHost& host, std::string_view name, Handler handler);
void add_channel_handler(ScriptHost& host, std::string_view channel, Handler handler);
void add_heard_handler(ScriptHost& host, std::string_view plugin, std::string_view name, Handler handler);
void set_title_handler(ScriptHost& host, Handler handler);
// Channel::off and Heard::off.
void remove_channel_handlers(ScriptHost& host, std::string_view channel);
void remove_heard_handlers(ScriptHost& host, std::string_view plugin, std::string_view name);

std::optional<Handler> socket_handler(const ScriptHost& host, std::uint64_t id);
std::optional<Handler> title_handler_copy(const ScriptHost& host);
// Whether an event_handlers key (a name, or a prefix and ".*") matches the event's name.
bool event_key_matches(std::string_view key, std::string_view name);
std::vector<Handler> event_handlers_for(const ScriptHost& host, std::string_view name);
std::vector<Handler> channel_handlers_for(const ScriptHost& host, std::string_view channel);
std::vector<Handler> heard_handlers_for(const ScriptHost& host, std::string_view plugin, std::string_view name);

// Panel::remove, Tab::remove, Section::remove: the surface and every entry that belongs to it.
void remove_view_handlers(ScriptHost& host, SurfaceKind kind, std::string_view key);

// ---- waiting dialogs, requests going, timers and rates ----

Result<std::uint64_t> open_modal(ScriptHost& host, DialogWait wait);
void close_modal(ScriptHost& host, std::uint64_t id);
std::optional<DialogWait> take_dialog(ScriptHost& host, std::uint64_t id);

Result<std::uint64_t> start_request(ScriptHost& host, Handler handler);
std::optional<Handler> take_request(ScriptHost& host, std::uint64_t id);

struct TimerAdded {
    bool added = false;
    std::uint64_t id = 0;
};
TimerAdded add_timer(ScriptHost& host, std::chrono::nanoseconds delay, bool repeats, Handler handler, Instant now);
void cancel_timer(ScriptHost& host, std::uint64_t id);
std::optional<Instant> next_timer_due(const ScriptHost& host);
std::vector<std::uint64_t> due_timers(const ScriptHost& host, Instant now);
std::optional<Handler> fire_timer(ScriptHost& host, std::uint64_t id, Instant now);
std::string timers_refusal();

Result<void> emit_on_channel(ScriptHost& host, std::string_view channel, PlainData value);
bool note_share_emit(ScriptHost& host, Instant now);
// Counts a notice posted at `now`: false when the script has posted its most in the window.
bool note_notice_posted(ScriptHost& host, Instant now);
std::uint64_t next_sound_id(ScriptHost& host);

// One answer from the application, or nothing when the time passed or the channel closed.
Received<SerialAnswer> wait_for_answer(ScriptHost& host, std::chrono::nanoseconds timeout);

// ---- the plugin files folder and picked files ----

Result<std::optional<std::string>> read_plugin_file(ScriptHost& host, std::string_view path);
Result<std::vector<FileEntry>> list_plugin_files(ScriptHost& host, std::string_view path);
Result<bool> plugin_file_exists(ScriptHost& host, std::string_view path);
Result<void> remove_plugin_file(ScriptHost& host, std::string_view path);
Result<void> rename_plugin_file(ScriptHost& host, std::string_view from, std::string_view to);
Result<void> write_plugin_file(ScriptHost& host, std::string_view path, std::string_view data, bool append);
FolderUsage plugin_files_usage(ScriptHost& host);
// Needs `ui`; then only a note's kind of file (.md, .markdown, .txt) in the files folder.
Result<std::filesystem::path> open_plugin_file(ScriptHost& host, std::string_view path);

std::size_t add_picked_file(ScriptHost& host, std::string_view path, PickedKind kind);
std::optional<PickedFile> picked_files(const ScriptHost& host, std::int64_t number);

// ---- store, settings, secrets, accounts and worker kits ----

std::optional<PlainData> store_value(const ScriptHost& host, std::string_view key);
Result<void> set_store_value(ScriptHost& host, std::string_view key, PlainData value);
Result<void> remove_store_value(ScriptHost& host, std::string_view key);
void replace_store(ScriptHost& host, Store store);
std::filesystem::path store_file_copy(const ScriptHost& host);

// Runs one store change against the host's file and, when saved, takes the saved store.
Result<void> store_transaction(ScriptHost& host, const StoreChange& change);

std::optional<PlainData> setting_value(const ScriptHost& host, std::string_view name);
Result<void> set_setting(ScriptHost& host, std::string_view name, PlainData value);

struct SecretsKit {
    std::shared_ptr<SecretStore> keychain;
    std::string plugin_id;
};
SecretsKit secrets_handle(const ScriptHost& host);
// "“{name}”: names starting setting. or account. are tavrik's", or nothing.
Result<void> check_secret_name(std::string_view name);
Result<void> set_secret(ScriptHost& host, std::string_view name, std::string_view value);
Result<void> remove_secret(ScriptHost& host, std::string_view name);

std::optional<AccountSpec> account_spec(const ScriptHost& host, std::string_view name);
bool declares_account(const ScriptHost& host, std::string_view name);
bool sign_in_pending(const ScriptHost& host);
EffectiveGrant grant_copy(const ScriptHost& host);
struct SignInKit {
    Sender<ScriptMessage> inbox;
    std::shared_ptr<SecretStore> keychain;
    std::string plugin_id;
};
SignInKit begin_sign_in(ScriptHost& host, std::uint64_t request_id);
Result<void> record_sign_in(ScriptHost& host, std::string_view account_id);
Result<void> record_sign_out(ScriptHost& host, std::string_view account_id);

struct FetchKit {
    EffectiveGrant grant;
    std::shared_ptr<SecretStore> keychain;
    std::string plugin_id;
    Sender<ScriptMessage> inbox;
};
FetchKit fetch_kit(const ScriptHost& host);
void replace_grant(ScriptHost& host, EffectiveGrant grant);

// ---- manifest facts, permission tests, sockets, command ids and timings ----

bool declares_preview(const ScriptHost& host, std::string_view name);
bool draws_block_language(const ScriptHost& host, std::string_view language);
bool declares_icon(const ScriptHost& host, std::string_view name);
bool declares_sound(const ScriptHost& host, std::string_view name);
bool hears_plugin(const ScriptHost& host, std::string_view plugin);

// Held: granted and not withheld in a preview.
bool holds_permission(const EffectiveGrant& grant, Permission permission);
bool may_read_notes(const ScriptHost& host);
bool may_use_editor(const ScriptHost& host);
// A refusal for want of a permission, followed by what to write in plugin.toml for it
// ("…; add it in plugin.toml, `permissions = [\"ui\", \"editor\"]`"); alone when the
// manifest asks for it already and it was held back.
std::string refused_for_permission(const ScriptHost& host, std::string refusal, Permission missing);
bool may_hear_notes(const ScriptHost& host);
Result<void> may_open_links(const ScriptHost& host);

SocketContext socket_kit(const ScriptHost& host);
void add_socket(ScriptHost& host, SocketHandle socket, Handler handler);
std::string socket_name(const ScriptHost& host, std::uint64_t id);
Result<void> send_on_socket(ScriptHost& host, std::uint64_t id, std::string_view bytes);
void close_socket(ScriptHost& host, std::uint64_t id);
void forget_socket(ScriptHost& host, std::uint64_t id);

std::string plugin_command_id(const ScriptHost& host, std::string_view key);
void record_timing(ScriptHost& host, std::string_view name, double ms);

// ---- small helpers of the host's bodies ----

void remove_request_entries(std::vector<PendingRequest>& entries, std::uint64_t id);
void remove_item_entries(std::vector<std::pair<SurfaceKind, std::string>>& entries, SurfaceKind kind,
                         std::string_view name);

}  // namespace tavrik::script
