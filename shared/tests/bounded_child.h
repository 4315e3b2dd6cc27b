#pragma once
// Runs a piece of a test in a forked child under a deadline, and reports how it ended and the
// child's peak resident memory: a hang or a runaway read fails the test instead of stopping
// the whole run.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

namespace tavrik::testing_child {

struct ChildEnd {
    bool finished = false;      // false: killed at the deadline
    int exit_code = -1;         // the child's exit status; -1 when it died of a signal
    // The child's largest resident set beyond what it held when it began: the pages of the
    // test program it shares, however many earlier tests made, do not count.
    std::uint64_t peak_kib = 0;
};

// A figure of /proc/self/status ("VmRSS:", "VmHWM:") in KiB; 0 when it can't be read.
inline std::uint64_t own_status_kib(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    std::uint64_t kib = 0;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0) {
            kib = std::strtoull(line + length, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kib;
}

// The body returns the child's exit code (0 for "all well"); an exception is exit code 99.
template <typename Body>
ChildEnd run_bounded(Body&& body, std::chrono::milliseconds deadline) {
    ChildEnd end;
    int growth[2];
    if (::pipe2(growth, O_CLOEXEC) != 0) return end;
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(growth[0]);
        ::close(growth[1]);
        return end;
    }
    if (pid == 0) {
        ::close(growth[0]);
        // The high-water mark starts again from what the child holds now.
        if (int clear = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC); clear >= 0) {
            (void)!::write(clear, "5", 1);
            ::close(clear);
        }
        const std::uint64_t began = own_status_kib("VmRSS:");
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        const std::uint64_t peak = own_status_kib("VmHWM:");
        if (began > 0 && peak > 0) {
            const std::uint64_t grew = peak > began ? peak - began : 0;
            (void)!::write(growth[1], &grew, sizeof grew);
        }
        ::_exit(code);
    }
    ::close(growth[1]);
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
    // A child that ended before it could tell, or could not read its figures, is held to its
    // whole peak.
    std::uint64_t grew = 0;
    if (::read(growth[0], &grew, sizeof grew) == static_cast<ssize_t>(sizeof grew)) {
        end.peak_kib = grew;
    } else {
        end.peak_kib = static_cast<std::uint64_t>(usage.ru_maxrss);
    }
    ::close(growth[0]);
    return end;
}

}  // namespace tavrik::testing_child
