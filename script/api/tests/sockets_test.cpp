// A plugin's script talking to socat through a local socket in its run folder: the
// happenings its handler hears, what it sends coming back, the eleventh socket and a socket
// its manifest doesn't name refused.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "plugin/net/session_registry.h"
#include "script/api/tests/fixture_plugin.h"
#include "script/runtime/host_loop.h"
#include "shared/private_temp_dir.h"
#include "shared/tests/outside_tools.h"

namespace tavrik::script::api {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class ScriptSockets : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v socat >/dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("socat isn't installed");
        auto dir = private_temp_dir("sockets");
        ASSERT_TRUE(dir);
        home = *dir;
        fs::create_directories(home / "run");
        const std::string listen = "UNIX-LISTEN:" + (home / "run" / "echo").string() + ",fork";
        echo = fork();
        ASSERT_GE(echo, 0);
        if (echo == 0) {
            ::setpgid(0, 0);  // socat and the child it forks for each connection go together
            execlp("socat", "socat", listen.c_str(), "EXEC:cat", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200 && !fs::exists(home / "run" / "echo"); ++i) std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(fs::exists(home / "run" / "echo")) << "socat didn't listen";
    }
    void TearDown() override {
        // The sockets are process-wide: hang them all up before the next test counts them.
        for (const char* plugin : {"test.sockets", "test.socket-close"}) {
            socket_registry().close_plugin_sockets(plugin);
            for (int i = 0; i < 300 && !socket_registry().sockets_open_by(plugin).empty(); ++i)
                std::this_thread::sleep_for(10ms);
        }
        if (echo > 0) {
            ::kill(-echo, SIGTERM);
            ::waitpid(echo, nullptr, 0);
        }
        fs::remove_all(home);
    }

    ScriptHandle start(const std::string& plugin = "sockets") {
        ScriptStart s = testing::fixture_plugin_start(plugin, home);
        s.socket_folder = home / "run";
        return spawn_script_host(std::move(s), [] {});
    }

    static void lifecycle(ScriptHandle& h, LifecycleStep step) {
        ScriptEvent e;
        e.kind = kLifecycleEventKind;
        e.step = step;
        h.inbox.send(msg::Event{e});
    }

    // The next log or error line.
    static std::string next_line(ScriptHandle& h) {
        for (;;) {
            Received<HostRequest> got = h.requests.recv_for(10s);
            if (!got.has_value()) return "nothing came";
            if (auto* l = std::get_if<req::LogLine>(&*got.value)) return l->text;
            if (auto* e = std::get_if<req::ErrorLine>(&*got.value)) return "error: " + e->text;
        }
    }

    fs::path home;
    pid_t echo = -1;
};

TEST_F(ScriptSockets, WhatItSendsComesBackAndItsHandlerHearsEachHappening) {
    ScriptHandle h = start();
    lifecycle(h, LifecycleStep::Ready);
    EXPECT_EQ(next_line(h), "run:echo true");
    EXPECT_EQ(next_line(h), "open 0");
    // "héllo" is six bytes, then "!": socat may hand them back in one read or two.
    std::size_t back = 0;
    while (back < 7) {
        std::string line = next_line(h);
        ASSERT_TRUE(line.starts_with("data ")) << line;
        back += std::stoul(line.substr(5));
    }
    EXPECT_EQ(back, 7u);
}

TEST_F(ScriptSockets, TheEleventhSocketAndAnUnnamedOneAreRefused) {
    ScriptHandle h = start();
    lifecycle(h, LifecycleStep::Ready);
    EXPECT_EQ(next_line(h), "run:echo true");
    lifecycle(h, LifecycleStep::Updated);
    std::string line;
    while ((line = next_line(h)).starts_with("open") || line.starts_with("data")) {
    }
    EXPECT_EQ(line, "error: plugin.updated: main.rn:15:20: it has 10 sockets open already");
    lifecycle(h, LifecycleStep::HeldBack);
    while ((line = next_line(h)).starts_with("open") || line.starts_with("data")) {
    }
    EXPECT_NE(line.find("run:other"), std::string::npos) << line;
}

// A closed socket stays open to the script until its handler has heard the Closed happening;
// a send of something that is neither bytes nor text is refused before anything is queued.
TEST_F(ScriptSockets, CloseIsHeardBeforeTheSocketIsForgotten) {
    ScriptHandle h = start("socket_close");
    lifecycle(h, LifecycleStep::Ready);
    EXPECT_EQ(next_line(h), "after close true run:echo");
    EXPECT_EQ(next_line(h), "open true run:echo");
    EXPECT_EQ(next_line(h), "stopped true run:echo");
    lifecycle(h, LifecycleStep::Updated);
    std::string line;
    while ((line = next_line(h)).starts_with("open")) {
    }
    EXPECT_TRUE(line.starts_with("error: plugin.updated: main.rn:")) << line;
    EXPECT_TRUE(line.ends_with(": it takes bytes, or text")) << line;
}

}  // namespace
}  // namespace tavrik::script::api
