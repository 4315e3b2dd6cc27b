#pragma once
// Runs a piece of a test in a forked child under a deadline, and reports how it ended and the
// child's peak resident memory: a hang or a runaway read fails the test instead of stopping
// the whole run.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace tavrik::testing_child {

struct ChildEnd {
    bool finished = false;      // false: killed at the deadline
    int exit_code = -1;         // the child's exit status; -1 when it died of a signal
    std::uint64_t peak_kib = 0; // the child's largest resident set
};

// The body returns the child's exit code (0 for "all well"); an exception is exit code 99.
template <typename Body>
ChildEnd run_bounded(Body&& body, std::chrono::milliseconds deadline) {
    ChildEnd end;
    pid_t pid = ::fork();
    if (pid < 0) return end;
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    const auto until = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    struct rusage usage {};
    while (true) {
        pid_t got = ::wait4(pid, &status, WNOHANG, &usage);
        if (got == pid) {
            end.finished = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    end.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    end.peak_kib = static_cast<std::uint64_t>(usage.ru_maxrss);
    return end;
}

}  // namespace tavrik::testing_child
