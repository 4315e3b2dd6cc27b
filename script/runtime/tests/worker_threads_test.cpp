// The socket reader over a scripted connection and a clock the test moves, the sign-in waiter
// over a stand-in exchange, and a real Unix socket end to end.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "script/runtime/worker_threads.h"
#include "shared/private_temp_dir.h"

namespace tavrik::script {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A connection that gives the reads it was scripted with, then nothing (or its end).
class ScriptedConnection final : public SocketConnection {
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
    std::vector<msg::Socket> happenings;
};

Collected drain(Receiver<ScriptMessage>& rx) {
    Collected c;
    for (;;) {
        Received<ScriptMessage> m = rx.try_recv();
        if (!m.has_value()) return c;
        c.happenings.push_back(std::get<msg::Socket>(*m.value));
    }
}

TEST(SocketReader, OpenedDataInChunksThenClosed) {
    auto [tx, rx] = make_channel<ScriptMessage>();
    auto conn = std::make_unique<ScriptedConnection>();
    conn->reads.push_back({SocketConnection::ReadStatus::Data, std::string(100 * 1024, 'x')});
    SocketReaderStart start;
    start.inbox = tx;
    start.connection = std::move(conn);
    start.socket_name = "echo";
    start.connection_id = 9;
    socket_reader_body(std::move(start));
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
        SocketReaderStart start;
        start.inbox = tx;
        start.link = std::make_shared<SocketLink>();
        start.clock = [&now] { return now; };
        if (c.want == SocketEnd::TooMuch) {
            for (int i = 0; i < 200; ++i) conn->reads.push_back({SocketConnection::ReadStatus::Data, std::string(65536, 'y')});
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
        EXPECT_EQ(run_socket_connection(start), c.want) << c.name;
        if (c.want == SocketEnd::Idle) {
            EXPECT_GE(now - Clock::time_point{}, kSocketIdle);
        }
    }
}

TEST(SocketReader, WritesWhatTheScriptQueued) {
    auto [tx, rx] = make_channel<ScriptMessage>();
    auto conn = std::make_unique<ScriptedConnection>();
    ScriptedConnection* seen = conn.get();
    SocketReaderStart start;
    start.inbox = tx;
    start.link = std::make_shared<SocketLink>();
    ASSERT_TRUE(write_to_socket(*start.link, "ping").ok());
    conn->reads.push_back({SocketConnection::ReadStatus::Nothing, {}});
    start.connection = std::move(conn);
    EXPECT_EQ(run_socket_connection(start), SocketEnd::Gone);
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
    auto connection = connect_unix_socket(path);
    ASSERT_TRUE(connection.ok()) << connection.error();
    auto [tx, rx] = make_channel<ScriptMessage>();
    SocketReaderStart start;
    start.inbox = tx;
    start.connection = std::move(*connection);
    start.link = std::make_shared<SocketLink>();
    ASSERT_TRUE(write_to_socket(*start.link, "hello").ok());
    socket_reader_body(std::move(start));
    peer.join();
    ::close(server);
    Collected c = drain(rx);
    ASSERT_EQ(c.happenings.size(), 3u);
    EXPECT_EQ(c.happenings[1].bytes, "hello");
    EXPECT_EQ(c.happenings[2].what, SocketHappening::Closed);
    EXPECT_FALSE(connect_unix_socket(*dir / "nobody.sock").ok());
    std::filesystem::remove_all(*dir);
}

class FixedExchange final : public OAuthExchange {
public:
    Result<PlainData> result = PlainData("tokens kept");
    Result<PlainData> exchange_code(const EffectiveGrant&, const AccountSpec&, const SignInState&,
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
