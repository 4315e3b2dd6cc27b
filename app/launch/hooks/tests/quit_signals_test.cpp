// SIGTERM, SIGHUP and SIGINT reach the frame loop as one quit; a hang-up ignored at start
// (nohup) stays ignored, and the handling before comes back afterwards.
#include "app/launch/hooks/quit_signals.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tavrik {
namespace {

void (*handler_of(int signal))(int) {
    struct sigaction now{};
    (void)::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

TEST(QuitSignals, ATermIsTakenOnceAndAnIgnoredHangUpOrInterruptStaysIgnored) {
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    {
        QuitSignals signals;
        EXPECT_EQ(handler_of(SIGHUP), SIG_IGN) << "started under nohup";
        EXPECT_NE(handler_of(SIGTERM), SIG_DFL);
        EXPECT_NE(handler_of(SIGINT), SIG_DFL) << "Ctrl+C in the terminal";
        EXPECT_EQ(take_quit_signal(), std::nullopt);
        ASSERT_EQ(::raise(SIGTERM), 0);
        std::optional<int> taken;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!taken && std::chrono::steady_clock::now() < deadline) {
            taken = take_quit_signal();
            if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(taken, std::optional<int>(SIGTERM));
        // A second signal while quitting asks for nothing more.
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_EQ(take_quit_signal(), std::nullopt);
    }
    EXPECT_EQ(handler_of(SIGTERM), SIG_DFL);
    EXPECT_EQ(handler_of(SIGINT), SIG_DFL);
    EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
    EXPECT_EQ(quit_signal_name(SIGINT), "SIGINT");
    ::signal(SIGHUP, SIG_DFL);
    // A background job's Ctrl+C belongs to the terminal's foreground.
    ::signal(SIGINT, SIG_IGN);
    {
        QuitSignals signals;
        EXPECT_EQ(handler_of(SIGINT), SIG_IGN);
    }
    ::signal(SIGINT, SIG_DFL);
}

}  // namespace
}  // namespace tavrik
