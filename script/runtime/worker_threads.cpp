#include "script/runtime/worker_threads.h"

#include <pthread.h>

#include <system_error>
#include <thread>

#include "plugin/net/session_registry.h"
#include "shared/detached_threads.h"
#include "script/runtime/script_thread.h"

namespace tavrik::script {

const char* socket_end_name(SocketEnd reason) {
    switch (reason) {
    case SocketEnd::Gone: return "gone";
    case SocketEnd::TooMuch: return "too-much";
    case SocketEnd::Idle: return "idle";
    case SocketEnd::Stopped: return "stopped";
    case SocketEnd::Refused: return "refused";
    }
    return "gone";
}

bool spawn_detached(std::string name, std::function<void()> body) {
    try {
        std::thread thread([name = std::move(name), body = std::move(body), counted = DetachedThreadTicket()] {
            pthread_setname_np(pthread_self(), os_thread_name(name).c_str());
            body();
        });
        thread.detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

SocketEnd pump_socket(SocketConnection& start) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point window_start = start.clock();
    Clock::time_point last_activity = window_start;
    std::uint64_t window_bytes = 0;
    std::string pending;
    auto over_budget = [&](std::size_t n) {
        window_bytes += n;
        return window_bytes > kSocketBytesPerSecond;
    };
    for (;;) {
        if (start.link && start.link->closed->load()) return SocketEnd::Stopped;
        Clock::time_point now = start.clock();
        if (now - window_start >= std::chrono::seconds(1)) {
            window_start = now;
            window_bytes = 0;
        }
        if (now - last_activity >= kSocketIdle) return SocketEnd::Idle;
        if (start.link) {
            std::lock_guard guard(start.link->lock);
            if (start.link->overflowed) return SocketEnd::TooMuch;
            if (!start.link->outgoing.empty()) {
                if (over_budget(start.link->outgoing.size())) return SocketEnd::TooMuch;
                pending += start.link->outgoing;
                start.link->outgoing.clear();
            }
        }
        // Everything queued is written before anything is read; a full pipe is waited on
        // without blocking, so the closed flag is still seen.
        if (!pending.empty()) {
            Result<std::size_t> wrote = start.connection->write(pending);
            if (!wrote) return SocketEnd::Gone;
            if (*wrote > 0) {
                pending.erase(0, *wrote);
                socket_registry().update_socket_entry(start.connection_id, *wrote, 0);
                last_activity = start.clock();
            }
            if (!pending.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
        }
        PipeHandle::ReadOutcome read = read_pipe(*start.connection, kSocketChunkBytes, start.poll);
        switch (read.status) {
        case PipeHandle::ReadStatus::End:
        case PipeHandle::ReadStatus::Failed: return SocketEnd::Gone;
        case PipeHandle::ReadStatus::Data: {
            const std::size_t n = read.bytes.size();
            if (over_budget(n)) return SocketEnd::TooMuch;
            socket_registry().update_socket_entry(start.connection_id, 0, n);
            last_activity = start.clock();
            start.inbox.send(msg::SocketEvent{SocketHappening::Data, std::move(read.bytes), 0, start.connection_id});
            break;
        }
        case PipeHandle::ReadStatus::Nothing: break;
        }
    }
}

void run_socket_connection(SocketConnection start) {
    start.inbox.send(msg::SocketEvent{SocketHappening::Opened, {}, 0, start.connection_id});
    SocketEnd reason = pump_socket(start);
    if (start.link) start.link->ended.store(true);
    log_plugin_event({PluginLogLevel::Info, start.plugin_id,
                      "Closed " + start.socket_name + ": " + socket_end_name(reason), {}});
    // Last of what touches the process's shared state: once the entry is gone, whoever waits for
    // the plugin's sockets to close may let the process end.
    socket_registry().remove_socket_entry(start.connection_id);
    start.inbox.send(msg::SocketEvent{SocketHappening::Closed, {}, static_cast<std::uint8_t>(reason), start.connection_id});
}

bool start_socket_reader(SocketConnection start) {
    std::string name = "plugin socket " + (start.bare_name.empty() ? start.socket_name : start.bare_name);
    auto shared = std::make_shared<SocketConnection>(std::move(start));
    return spawn_detached(std::move(name), [shared] { run_socket_connection(std::move(*shared)); });
}

void sign_in_thread(SignInWaiterStart start) {
    Result<PlainData> result = make_error("the sign-in didn't start");
    Result<std::string> code = start.listener ? await_sign_in_callback(std::move(*start.listener), start.wait)
                                              : Result<std::string>(start.state.code);
    if (!code) {
        result = std::move(code).take_error();
    } else {
        start.state.code = std::move(*code);
        result = start.exchange->exchange_code(start.grant, start.account, start.state, start.secrets, start.plugin_id);
    }
    if (result) {
        log_plugin_event({PluginLogLevel::Info, start.plugin_id, "Signed in to " + start.account.name, {}});
    } else {
        log_plugin_event({PluginLogLevel::Warn, start.plugin_id,
                          "Signing in to " + start.account.name + " didn't finish: " + result.error(), {}});
    }
    start.inbox.send(msg::Answer{std::move(result), start.serial});
}

bool start_sign_in_waiter(SignInWaiterStart start) {
    std::string name = "plugin " + start.plugin_id + " sign-in";
    auto shared = std::make_shared<SignInWaiterStart>(std::move(start));
    return spawn_detached(std::move(name), [shared] { sign_in_thread(std::move(*shared)); });
}

}  // namespace tavrik::script
