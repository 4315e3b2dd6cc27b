#pragma once
// The services of other subsystems a script thread reaches, each behind a narrow interface.
// Until those subsystems are built, each stand-in does nothing visible and answers that it is
// not in this build; none gives a made-up result. The application's starter fills them in.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dates/dates.h"
#include "core/secrets/secret_store.h"
#include "core/value/value.h"
#include "plugin/grants.h"
#include "plugin/manifest/permission.h"
#include "plugin/net/sockets.h"
#include "script/compile_script.h"
#include "script/runtime/script_message.h"
#include "script/runtime/store_transaction.h"
#include "shared/channel.h"
#include "shared/result.h"

namespace tavrik::script {

// The words of every stand-in: "{what} isn't in this build".
std::string not_in_build(std::string_view what);

// Nothing, or the refusal text of a permission the grant doesn't let the plugin use now.
using PermissionCheck = std::function<Result<void>(const EffectiveGrant& grant, Permission permission)>;
PermissionCheck default_permission_check();

// ---- local sockets ----

// The platform's local pipe, as one connection thread reads and writes it. On this system
// it is a Unix domain socket; tests give a fake.
class PipeHandle {
public:
    virtual ~PipeHandle() = default;
    enum class ReadStatus : std::uint8_t { Data, Nothing, End, Failed };
    struct ReadOutcome {
        ReadStatus status = ReadStatus::Nothing;
        std::string bytes;
    };
    // Up to `most` bytes of what is there, waiting at most `wait`; Nothing when none came.
    virtual ReadOutcome read(std::size_t most, std::chrono::milliseconds wait) = 0;
    // The bytes written without waiting (0 when the pipe is full), or the failure.
    virtual Result<std::size_t> write(std::string_view bytes) = 0;
    // Whether the handle is a socket at all.
    virtual bool is_pipe() const { return false; }
    // The user id of the program serving it, when the system says.
    virtual std::optional<std::uint32_t> peer_user() const { return std::nullopt; }
};

// Connects to the Unix domain socket at `path`.
Result<std::unique_ptr<PipeHandle>> open_pipe(const std::filesystem::path& path);

// Who serves a pipe, for vet_socket_path.
SocketFacts pipe_server_facts(const PipeHandle& pipe);

// One read: at most `most` bytes and never more than are there, waiting at most `wait`.
PipeHandle::ReadOutcome read_pipe(PipeHandle& pipe, std::size_t most,
                                  std::chrono::milliseconds wait = std::chrono::milliseconds(200));

// What the script host hands the service for one connect.
struct SocketContext {
    EffectiveGrant grant;
    Sender<ScriptMessage> inbox;
    std::optional<std::string> data_folder;             // the plugin's own folder
    std::optional<std::filesystem::path> socket_folder;  // the run folder
    std::string plugin_id;
};

inline constexpr std::size_t kMaxSocketMessage = 1'048'576;
inline constexpr std::size_t kMaxSocketQueue = 8'388'608;

// Shared by the host and a connection's thread: what the script queued to write, the flag
// that closes the connection, and whether the thread has ended.
struct SocketLink {
    std::mutex lock;
    std::string outgoing;
    bool overflowed = false;  // more was queued than the connection may carry in a second
    std::shared_ptr<std::atomic<bool>> closed = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> ended{false};
};

// An open connection as the host keeps it: its writer end, its name as the script wrote it,
// and the id the socket registry knows it by.
struct SocketHandle {
    std::shared_ptr<SocketLink> link;
    std::string name;
    std::uint64_t id = 0;
};

// Queues bytes for the connection's thread and returns at once: at most 1 MiB a message,
// "that connection is closed" once the thread has ended. A queue grown past 8 MiB ends the
// connection with too-much.
Result<void> send_to_socket(SocketHandle& handle, std::string_view bytes);

// The bare name and the socket's path: the name checked against the grant again, `own:` in
// the plugin's own folder, `run:` in the run folder.
Result<std::pair<std::string, std::filesystem::path>> socket_path(const SocketContext& context, std::string_view name);

// Opens a socket the manifest names and the user granted, vets who serves it, registers it
// and starts its connection thread.
Result<SocketHandle> connect_socket(const SocketContext& context, std::string_view name);

// The seam the script host connects through.
class SocketConnector {
public:
    virtual ~SocketConnector() = default;
    virtual Result<SocketHandle> connect(const SocketContext& context, std::string_view name) = 0;
};
// connect_socket itself.
std::shared_ptr<SocketConnector> local_sockets();

// ---- account sign-in ----

// What a browser sign-in started: the state the waiter finishes.
struct SignInWait {
    std::string code;  // what the browser brought back
    std::string state;
    std::string verifier;
    std::string redirect;
};

// Completes an account's sign-in (the code the browser brings back, exchanged for tokens kept
// in the secret store).
class OAuthExchange {
public:
    virtual ~OAuthExchange() = default;
    virtual Result<PlainData> exchange_code(const EffectiveGrant& grant, const AccountSpec& account,
                                            const SignInWait& state, const std::shared_ptr<SecretStore>& secrets,
                                            std::string_view plugin_id) = 0;
};
// The exchange at the account's token endpoint (script/services/account_tokens.h).
std::shared_ptr<OAuthExchange> token_exchange();

// ---- the plugins' log ----

enum class PluginLogLevel : std::uint8_t { Debug, Info, Warn, Error };

struct PluginLogEvent {
    PluginLogLevel level = PluginLogLevel::Info;
    std::string plugin;
    std::string message;
    std::vector<std::pair<std::string, std::string>> fields;  // beyond message and plugin
};

// Logs under the target "tavrik::plugins" through the process's sink; safe from any thread,
// also while the process ends.
void log_plugin_event(PluginLogEvent event);
using PluginLogSink = std::function<void(const PluginLogEvent&)>;
// Replaces the sink (the application's logging, or a test's capture); an empty one restores
// the default, which writes through spdlog.
void set_plugin_log_sink(PluginLogSink sink);

// ---- the script API ----

// An installer of script API modules: it appends what the permissions allow to the list.
// `needs` absent means every plugin gets it.
struct ModuleInstaller {
    std::optional<Permission> needs;
    std::function<Result<void>(const PermissionSet& permissions, std::vector<Module>& modules)> install;
};

// Each installer whose permission is held, in order; the first registration error instead,
// and nothing partial.
Result<std::vector<Module>> install_api(const PermissionSet& permissions,
                                        const std::vector<ModuleInstaller>& installers);

std::uint64_t thread_allocation_count();

struct ScriptServices {
    PermissionCheck check_permission = default_permission_check();
    std::vector<ModuleInstaller> modules;
    ScriptLint lint = lint_plugin_scripts;
    std::shared_ptr<SocketConnector> sockets = local_sockets();
    std::shared_ptr<OAuthExchange> oauth = token_exchange();
    std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
    // Whole Unix seconds of the wall clock, 0 before 1970.
    std::function<std::uint64_t()> unix_clock = unix_now;
    // The calling thread's allocations so far (the program's counting allocator).
    std::function<std::uint64_t()> allocation_count = thread_allocation_count;
    // How a store transaction saves the store file.
    SaveStore save_store = script::save_store;
};

}  // namespace tavrik::script
