// Connecting a plugin's socket end to end: the name checked against the grant, the folder
// of its place, who serves it, the registry's limit, and the happenings of a real Unix
// socket whose peer is a thread of the test.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "plugin/net/session_registry.h"
#include "script/runtime/script_services.h"
#include "script/runtime/worker_threads.h"
#include "shared/private_temp_dir.h"

namespace tavrik::script {
namespace {

using namespace std::chrono_literals;

int listen_at(const std::filesystem::path& path) {
    int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(server, 16) != 0) {
        ::close(server);
        return -1;
    }
    return server;
}

class LocalSockets : public ::testing::Test {
protected:
    void SetUp() override {
        auto dir = private_temp_dir("sockets");
        ASSERT_TRUE(dir);
        home = *dir;
        std::filesystem::create_directories(home / "own");
        std::filesystem::create_directories(home / "run");
        auto [tx, received] = make_channel<ScriptMessage>();
        rx = std::move(received);
        context.inbox = tx;
        context.plugin_id = "sock.test";
        context.grant.id = "sock.test";
        context.grant.name = "Sock test";
        context.grant.permissions.insert(Permission::Ipc);
        context.grant.sockets =
            std::get<std::vector<SocketPattern>>(parse_socket_pattern({"own:echo.sock", "run:tool*", "own:plain"}));
        context.data_folder = (home / "own").string();
        context.socket_folder = home / "run";
    }
    void TearDown() override {
        socket_registry().close_plugin_sockets("sock.test");
        // The connection threads are detached: let them end before the test program's exit
        // tears down what they log to.
        for (int i = 0; i < 500 && !socket_registry().sockets_open_by("sock.test").empty(); ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(socket_registry().sockets_open_by("sock.test").empty()) << "a socket thread didn't end";
        std::filesystem::remove_all(home);
    }

    msg::SocketEvent next_event() {
        Received<ScriptMessage> m = rx.recv_for(5s);
        if (!m.has_value()) {
            ADD_FAILURE() << "no happening came";
            return {};
        }
        return std::get<msg::SocketEvent>(*m.value);
    }

    std::filesystem::path home;
    SocketContext context;
    Receiver<ScriptMessage> rx;
};

TEST_F(LocalSockets, OpenDataThenGoneWhenThePeerHangsUp) {
    int server = listen_at(home / "own" / "echo.sock");
    ASSERT_GE(server, 0);
    std::thread peer([server] {
        int c = ::accept(server, nullptr, nullptr);
        (void)::write(c, "hi", 2);
        char buffer[16];
        ssize_t n = ::read(c, buffer, sizeof buffer);
        if (n > 0) (void)::write(c, buffer, static_cast<std::size_t>(n));
        ::close(c);
    });
    Result<SocketHandle> handle = connect_socket(context, "own:ECHO.sock");
    ASSERT_TRUE(handle) << handle.error();
    EXPECT_EQ(handle->name, "own:ECHO.sock");  // as the script wrote it
    ASSERT_EQ(socket_registry().sockets_open_by("sock.test").size(), 1u);
    EXPECT_EQ(next_event().what, SocketHappening::Opened);
    msg::SocketEvent data = next_event();
    EXPECT_EQ(data.what, SocketHappening::Data);
    EXPECT_EQ(data.bytes, "hi");
    ASSERT_TRUE(send_to_socket(*handle, "ping\xc3\xa9"));
    std::string echoed;
    msg::SocketEvent event = next_event();
    while (event.what == SocketHappening::Data) {
        echoed += event.bytes;
        event = next_event();
    }
    EXPECT_EQ(echoed, "ping\xc3\xa9");
    EXPECT_EQ(event.what, SocketHappening::Closed);
    EXPECT_EQ(event.reason, static_cast<std::uint8_t>(SocketEnd::Gone));
    peer.join();
    ::close(server);
    EXPECT_TRUE(socket_registry().sockets_open_by("sock.test").empty());
    EXPECT_EQ(send_to_socket(*handle, "late").error(), "that connection is closed");
}

TEST_F(LocalSockets, CloseEndsItWithStopped) {
    int server = listen_at(home / "run" / "tool-a");
    ASSERT_GE(server, 0);
    Result<SocketHandle> handle = connect_socket(context, "run:tool-a");
    ASSERT_TRUE(handle) << handle.error();
    int accepted = ::accept(server, nullptr, nullptr);
    EXPECT_EQ(next_event().what, SocketHappening::Opened);
    socket_registry().mark_socket_closed(handle->id);
    msg::SocketEvent closed = next_event();
    EXPECT_EQ(closed.what, SocketHappening::Closed);
    EXPECT_EQ(closed.reason, static_cast<std::uint8_t>(SocketEnd::Stopped));
    ::close(accepted);
    ::close(server);
}

TEST_F(LocalSockets, RefusalsLeaveNothingBehind) {
    std::ofstream(home / "own" / "plain") << "not a socket";
    const std::string own = (home / "own").string();
    struct Row {
        std::string name;
        std::string error;
    };
    const Row rows[] = {
        {"own:other.sock", "Sock test: “own:other.sock” isn't one of the sockets it names"},
        {"own:echo.sock", own + "/echo.sock: No such file or directory (os error 2)"},
        {"own:plain", own + "/plain: Connection refused (os error 111)"},
    };
    for (const Row& row : rows) {
        Result<SocketHandle> got = connect_socket(context, row.name);
        ASSERT_FALSE(got) << row.name;
        EXPECT_EQ(got.error(), row.error) << row.name;
    }
    SocketContext nowhere = context;
    nowhere.data_folder.reset();
    EXPECT_EQ(connect_socket(nowhere, "own:echo.sock").error(), "this computer doesn't say where own sockets live");
    EXPECT_TRUE(socket_registry().sockets_open_by("sock.test").empty());
    EXPECT_FALSE(rx.try_recv().has_value());
}

TEST_F(LocalSockets, TheEleventhIsRefusedUntilOneEnds) {
    int server = listen_at(home / "run" / "tool-many");
    ASSERT_GE(server, 0);
    std::vector<SocketHandle> open;
    for (int i = 0; i < 10; ++i) {
        Result<SocketHandle> handle = connect_socket(context, "run:tool-many");
        ASSERT_TRUE(handle) << i << ": " << handle.error();
        open.push_back(std::move(*handle));
    }
    EXPECT_EQ(connect_socket(context, "run:tool-many").error(), "it has 10 sockets open already");
    socket_registry().mark_socket_closed(open.front().id);
    // The ten openings come first; a missing close ends the test instead of waiting forever.
    bool closed = false;
    for (int i = 0; i < 32 && !closed && !HasFailure(); ++i) closed = next_event().what == SocketHappening::Closed;
    ASSERT_TRUE(closed) << "the closed socket's happening never came";
    EXPECT_TRUE(connect_socket(context, "run:tool-many"));
    ::close(server);
}

}  // namespace
}  // namespace tavrik::script
