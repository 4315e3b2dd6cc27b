#include "script/runtime/worker_threads.h"

#include <pthread.h>

#include <system_error>
#include <thread>

#include "plugin/net/session_registry.h"
#include "script/runtime/script_thread.h"

namespace tavrik::script {

const char* socket_end_name(SocketEnd reason) {
    switch (reason) {
    case SocketEnd::Gone: return "gone";
    case SocketEnd::TooMuch: return "too-much";
    case SocketEnd::Idle: return "idle";
    case SocketEnd::Stopped: return "stopped";
    }
    return "gone";
}

bool spawn_detached(std::string name, std::function<void()> body) {
    try {
        std::thread thread([name = std::move(name), body = std::move(body)] {
            pthread_setname_np(pthread_self(), os_thread_name(name).c_str());
            body();
        });
        thread.detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

SocketEnd run_socket_connection(SocketReaderStart& start) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point window_start = start.clock();
    Clock::time_point last_activity = window_start;
    std::uint64_t window_bytes = 0;
    std::string pending;
    auto count = [&](std::size_t n, Clock::time_point now) {
        if (now - window_start >= std::chrono::seconds(1)) {
            window_start = now;
            window_bytes = 0;
        }
        window_bytes += n;
        if (n > 0) last_activity = now;
        return window_bytes > kSocketBytesPerSecond;
    };
    for (;;) {
        if (start.link && start.link->closed->load()) return SocketEnd::Stopped;
        if (start.link) {
            std::lock_guard guard(start.link->lock);
            pending += start.link->outgoing;
            start.link->outgoing.clear();
        }
        if (!pending.empty()) {
            Result<std::size_t> wrote = start.connection->write(pending);
            if (!wrote) return SocketEnd::Gone;
            pending.erase(0, *wrote);
            if (count(*wrote, start.clock())) return SocketEnd::TooMuch;
        }
        SocketConnection::ReadOutcome read = start.connection->read(kSocketChunkBytes, start.poll);
        Clock::time_point now = start.clock();
        switch (read.status) {
        case SocketConnection::ReadStatus::End:
        case SocketConnection::ReadStatus::Failed: return SocketEnd::Gone;
        case SocketConnection::ReadStatus::Data: {
            std::size_t n = read.bytes.size();
            start.inbox.send(msg::Socket{SocketHappening::Data, std::move(read.bytes), 0, start.connection_id});
            if (count(n, now)) return SocketEnd::TooMuch;
            break;
        }
        case SocketConnection::ReadStatus::Nothing:
            count(0, now);
            break;
        }
        if (now - last_activity >= kSocketIdle) return SocketEnd::Idle;
    }
}

void socket_reader_body(SocketReaderStart start) {
    start.inbox.send(msg::Socket{SocketHappening::Opened, {}, 0, start.connection_id});
    SocketEnd reason = run_socket_connection(start);
    socket_registry().prune_closed_sockets(start.connection_id);
    log_plugin_event({PluginLogLevel::Info, start.plugin_id,
                      "Closed " + start.socket_name + ": " + socket_end_name(reason), {}});
    start.inbox.send(msg::Socket{SocketHappening::Closed, {}, static_cast<std::uint8_t>(reason), start.connection_id});
}

bool start_socket_reader(SocketReaderStart start) {
    std::string name = "plugin socket " + start.socket_name;
    auto shared = std::make_shared<SocketReaderStart>(std::move(start));
    return spawn_detached(std::move(name), [shared] { socket_reader_body(std::move(*shared)); });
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
