#pragma once
// The bodies of a script's worker threads: the reader of one open local socket and the waiter
// of one account sign-in. A worker never touches the script's host or calls script code: it
// holds a sender to the script's inbox and reports with plain messages, which the host loop
// handles like any other. Web requests run on the process's fetch pool (shared/fetch_pool.h).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/secrets/secret_store.h"
#include "plugin/grants.h"
#include "plugin/signin/sign_in.h"
#include "script/runtime/script_message.h"
#include "script/runtime/script_services.h"
#include "shared/channel.h"

namespace tavrik::script {

inline constexpr std::size_t kSocketChunkBytes = 65'536;
inline constexpr std::uint64_t kSocketBytesPerSecond = 8'388'608;
inline constexpr std::chrono::seconds kSocketIdle{600};

enum class SocketEnd : std::uint8_t { Gone = 0, TooMuch = 1, Idle = 2, Stopped = 3, Refused = 4 };
const char* socket_end_name(SocketEnd reason);

// What a socket's connection thread owns; the pipe is closed with it.
struct SocketConnection {
    Sender<ScriptMessage> inbox;
    std::unique_ptr<PipeHandle> connection;
    std::shared_ptr<SocketLink> link;  // what the script queued, and the closed flag
    std::string socket_name;           // as the script wrote it
    std::string bare_name;             // names the thread
    std::string plugin_id;
    std::uint64_t connection_id = 0;
    std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
    std::chrono::milliseconds poll{200};  // how long one read waits when nothing is there
};

// Writes what the script queued, then reads chunks of at most 64 KiB and posts each as a
// data event; ends with the first of: the other side gone or an error, more than 8 MiB
// through the connection within a second (the crossing bytes neither written nor
// delivered), nothing through it for 600 seconds, or the closed flag set. The registry's
// counts of bytes sent and received follow as it goes.
SocketEnd pump_socket(SocketConnection& start);

// The connection thread's whole body: opened, the loop, the registry entry removed, the log
// line "Closed {name}: {reason}", closed with the reason.
void run_socket_connection(SocketConnection start);

// Starts the body on a detached thread named "plugin socket " and the socket's bare name.
bool start_socket_reader(SocketConnection start);

// What an account sign-in's waiter is given.
struct SignInWaiterStart {
    Sender<ScriptMessage> inbox;
    EffectiveGrant grant;
    AccountSpec account;
    SignInWait state;
    // The loopback listener the browser comes back to; absent when the code is in `state`.
    std::shared_ptr<SignInListener> listener;
    std::chrono::milliseconds wait{300'000};
    std::shared_ptr<SecretStore> secrets;
    std::string plugin_id;
    std::uint64_t serial = 0;
    std::shared_ptr<OAuthExchange> exchange;
};

// Waits for the browser (a redirect without the right state is refused), finishes the
// sign-in, logs how it went, and answers the request with its result.
void sign_in_thread(SignInWaiterStart start);

// Starts the body on a detached thread named "plugin " and the plugin id and " sign-in".
bool start_sign_in_waiter(SignInWaiterStart start);

// A detached thread with this name (the system's name cut to 15 bytes); false when the system
// refused it.
bool spawn_detached(std::string name, std::function<void()> body);

}  // namespace tavrik::script
