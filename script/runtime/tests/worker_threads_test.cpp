// The socket reader over a scripted connection and a clock the test moves, the sign-in waiter
// over a stand-in exchange, and a real Unix socket end to end.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <atomic>
#include <thread>

#include "plugin/net/session_registry.h"
#include "script/runtime/worker_threads.h"
#include "shared/private_temp_dir.h"

namespace tavrik::script {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A connection that gives the reads it was scripted with, then nothing (or its end).
class ScriptedConnection final : public PipeHandle {
public:
    std::deque<ReadOutcome> reads;
    bool end_after = true;
    std::string written;
    Clock::time_point* now = nullptr;
    Clock::duration step{};  // the clock moves this much per read

    ReadOutcome read(std::size_t most, std::chrono::milliseconds) override {
        if (now) *now += step;
        if (reads.empty()) return {end_after ? ReadStatus::End : ReadStatus::Nothing, {}};
        ReadOutcome r = std::move(reads.front());
        reads.pop_front();
        if (r.bytes.size() > most) {
            ReadOutcome rest{ReadStatus::Data, r.bytes.substr(most)};
            r.bytes.resize(most);
            reads.push_front(std::move(rest));
        }
        return r;
    }
    Result<std::size_t> write(std::string_view bytes) override {
        written += bytes;
        return bytes.size();
    }
};

struct Collected {
    std::vector<msg::SocketEvent> happenings;
};

Collected drain(Receiver<ScriptMessage>& rx) {
    Collected c;
    for (;;) {
        Received<ScriptMessage> m = rx.try_recv();
        if (!m.has_value()) return c;
        c.happenings.push_back(std::get<msg::SocketEvent>(*m.value));
    }
}

TEST(SocketReader, OpenedDataInChunksThenClosed) {
    auto [tx, rx] = make_channel<ScriptMessage>();
    auto conn = std::make_unique<ScriptedConnection>();
    conn->reads.push_back({PipeHandle::ReadStatus::Data, std::string(100 * 1024, 'x')});
    SocketConnection start;
    start.inbox = tx;
    start.connection = std::move(conn);
    start.socket_name = "echo";
    start.connection_id = 9;
    run_socket_connection(std::move(start));
    Collected c = drain(rx);
    ASSERT_EQ(c.happenings.size(), 4u);
    EXPECT_EQ(c.happenings[0].what, SocketHappening::Opened);
    EXPECT_EQ(c.happenings[1].bytes.size(), 65536u);
    EXPECT_EQ(c.happenings[2].bytes.size(), 100u * 1024 - 65536);
    EXPECT_EQ(c.happenings[3].what, SocketHappening::Closed);
    EXPECT_EQ(c.happenings[3].reason, 0);
    for (const auto& h : c.happenings) EXPECT_EQ(h.connection, 9u);
}

TEST(SocketReader, EndsByItsReasons) {
    struct Case {
        const char* name;
        SocketEnd want;
    } cases[] = {{"gone at once", SocketEnd::Gone},
                 {"too much in a second", SocketEnd::TooMuch},
                 {"idle ten minutes", SocketEnd::Idle},
                 {"closed by the script", SocketEnd::Stopped}};
    for (const Case& c : cases) {
        auto [tx, rx] = make_channel<ScriptMessage>();
        Clock::time_point now{};
        auto conn = std::make_unique<ScriptedConnection>();
        conn->now = &now;
        SocketConnection start;
        start.inbox = tx;
        start.link = std::make_shared<SocketLink>();
        start.clock = [&now] { return now; };
        if (c.want == SocketEnd::TooMuch) {
            for (int i = 0; i < 200; ++i) conn->reads.push_back({PipeHandle::ReadStatus::Data, std::string(65536, 'y')});
            conn->step = 1ms;
        }
        if (c.want == SocketEnd::Idle) {
            conn->end_after = false;
            conn->step = 10s;
        }
        if (c.want == SocketEnd::Stopped) {
            conn->end_after = false;
            start.link->closed->store(true);
        }
        start.connection = std::move(conn);
        EXPECT_EQ(pump_socket(start), c.want) << c.name;
        if (c.want == SocketEnd::Idle) {
            EXPECT_GE(now - Clock::time_point{}, kSocketIdle);
        }
    }
}

TEST(SocketReader, WritesWhatTheScriptQueued) {
    auto [tx, rx] = make_channel<ScriptMessage>();
    auto conn = std::make_unique<ScriptedConnection>();
    ScriptedConnection* seen = conn.get();
    SocketConnection start;
    start.inbox = tx;
    start.link = std::make_shared<SocketLink>();
    SocketHandle handle{start.link, "run:echo", 0};
    ASSERT_TRUE(send_to_socket(handle, "ping").ok());
    conn->reads.push_back({PipeHandle::ReadStatus::Nothing, {}});
    start.connection = std::move(conn);
    EXPECT_EQ(pump_socket(start), SocketEnd::Gone);
    EXPECT_EQ(seen->written, "ping");
}

TEST(SocketReader, AUnixSocketEndToEnd) {
    auto dir = private_temp_dir("sock");
    ASSERT_TRUE(dir.ok());
    std::filesystem::path path = *dir / "echo.sock";
    int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    std::thread peer([server] {
        int c = ::accept(server, nullptr, nullptr);
        char buffer[16];
        ssize_t n = ::read(c, buffer, sizeof buffer);
        if (n > 0) (void)::write(c, buffer, static_cast<std::size_t>(n));
        ::close(c);
    });
    auto connection = open_pipe(path);
    ASSERT_TRUE(connection.ok()) << connection.error();
    auto [tx, rx] = make_channel<ScriptMessage>();
    SocketConnection start;
    start.inbox = tx;
    start.connection = std::move(*connection);
    start.link = std::make_shared<SocketLink>();
    SocketHandle handle{start.link, "own:echo.sock", 0};
    ASSERT_TRUE(send_to_socket(handle, "hello").ok());
    run_socket_connection(std::move(start));
    peer.join();
    ::close(server);
    Collected c = drain(rx);
    ASSERT_EQ(c.happenings.size(), 3u);
    EXPECT_EQ(c.happenings[1].bytes, "hello");
    EXPECT_EQ(c.happenings[2].what, SocketHappening::Closed);
    EXPECT_FALSE(open_pipe(*dir / "nobody.sock").ok());
    std::filesystem::remove_all(*dir);
}

// The read that crosses 8 MiB within a second is not delivered: 128 chunks of 64 KiB are.
TEST(SocketReader, TheReadThatCrossesTheBudgetIsNotDelivered) {
    auto [tx, rx] = make_channel<ScriptMessage>();
    Clock::time_point now{};
    auto conn = std::make_unique<ScriptedConnection>();
    conn->now = &now;
    conn->step = 1ms;
    for (int i = 0; i < 130; ++i) conn->reads.push_back({PipeHandle::ReadStatus::Data, std::string(65536, 'y')});
    Result<RegisteredSocket> entry = socket_registry().register_socket("budget.test", "run:x", "/x", 0);
    ASSERT_TRUE(entry);
    SocketConnection start;
    start.inbox = tx;
    start.link = std::make_shared<SocketLink>();
    start.clock = [&now] { return now; };
    start.connection = std::move(conn);
    start.connection_id = entry->id;
    EXPECT_EQ(pump_socket(start), SocketEnd::TooMuch);
    EXPECT_EQ(drain(rx).happenings.size(), 128u);
    // The registry counted what was delivered.
    std::vector<SocketEntry> open = socket_registry().sockets_open_by("budget.test");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].received, 128u * 65536);
    socket_registry().remove_socket_entry(entry->id);
}

TEST(SocketSend, MessagesAreCappedAndAnEndedConnectionTakesNone) {
    SocketHandle handle{std::make_shared<SocketLink>(), "run:echo", 0};
    EXPECT_TRUE(send_to_socket(handle, std::string(1'048'576, 'a')));
    EXPECT_EQ(send_to_socket(handle, std::string(1'048'577, 'a')).error(), "a message is at most 1 MB");
    // Queued past what a connection may carry in a second: it ends with too-much, unwritten.
    for (int i = 0; i < 8; ++i) (void)send_to_socket(handle, std::string(1'048'576, 'b'));
    auto [tx, rx] = make_channel<ScriptMessage>();
    auto conn = std::make_unique<ScriptedConnection>();
    ScriptedConnection* seen = conn.get();
    conn->end_after = false;
    SocketConnection start;
    start.inbox = tx;
    start.link = handle.link;
    start.connection = std::move(conn);
    EXPECT_EQ(pump_socket(start), SocketEnd::TooMuch);
    EXPECT_TRUE(seen->written.empty());
    handle.link->ended.store(true);
    EXPECT_EQ(send_to_socket(handle, "late").error(), "that connection is closed");
}

// A peer that never reads can't hold the connection: the script's close still ends it.
TEST(SocketReader, APeerThatNeverReadsDoesNotHoldTheThread) {
    auto dir = private_temp_dir("sock");
    ASSERT_TRUE(dir.ok());
    std::filesystem::path path = *dir / "sink.sock";
    int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    auto pipe = open_pipe(path);
    ASSERT_TRUE(pipe.ok()) << pipe.error();
    int accepted = ::accept(server, nullptr, nullptr);
    auto [tx, rx] = make_channel<ScriptMessage>();
    SocketConnection start;
    start.inbox = tx;
    start.connection = std::move(*pipe);
    start.link = std::make_shared<SocketLink>();
    SocketHandle handle{start.link, "own:sink.sock", 0};
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(send_to_socket(handle, std::string(1'048'576, 'z')));
    std::atomic<bool> ended{false};
    std::thread connection([&] {
        EXPECT_EQ(pump_socket(start), SocketEnd::Stopped);
        ended = true;
    });
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(ended.load());
    start.link->closed->store(true);
    connection.join();
    ::close(accepted);
    ::close(server);
    std::filesystem::remove_all(*dir);
}

class FixedExchange final : public OAuthExchange {
public:
    Result<PlainData> result = PlainData("tokens kept");
    Result<PlainData> exchange_code(const EffectiveGrant&, const AccountSpec&, const SignInWait&,
                                    const std::shared_ptr<SecretStore>&, std::string_view) override {
        return result;
    }
};

TEST(SignInWaiter, AnswersTheRequestAndLogs) {
    std::vector<PluginLogEvent> logged;
    std::mutex lock;
    set_plugin_log_sink([&](const PluginLogEvent& e) {
        std::lock_guard guard(lock);
        logged.push_back(e);
    });
    struct Case {
        std::shared_ptr<OAuthExchange> exchange;
        const char* log;
        PluginLogLevel level;
    };
    auto cancelled = std::make_shared<FixedExchange>();
    cancelled->result = make_error("the browser step was cancelled");
    Case cases[] = {
        {std::make_shared<FixedExchange>(), "Signed in to GitHub", PluginLogLevel::Info},
        {cancelled, "Signing in to GitHub didn't finish: the browser step was cancelled", PluginLogLevel::Warn},
    };
    for (Case& c : cases) {
        logged.clear();
        auto [tx, rx] = make_channel<ScriptMessage>();
        SignInWaiterStart start;
        start.inbox = tx;
        start.account.name = "GitHub";
        start.plugin_id = "demo.words";
        start.serial = 4;
        start.exchange = c.exchange;
        ASSERT_TRUE(start_sign_in_waiter(std::move(start)));
        Received<ScriptMessage> m = rx.recv_for(5s);
        ASSERT_TRUE(m.has_value());
        const auto& answer = std::get<msg::Answer>(*m.value);
        EXPECT_EQ(answer.serial, 4u);
        std::lock_guard guard(lock);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].message, c.log);
        EXPECT_EQ(logged[0].level, c.level);
        EXPECT_EQ(logged[0].plugin, "demo.words");
    }
    set_plugin_log_sink({});
}

}  // namespace
}  // namespace tavrik::script
