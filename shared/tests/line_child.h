#pragma once
// A helper program a test drives by JSON lines: started with pipes on its standard input and
// output, asked one line at a time, each answered with one line. A program that died fails
// the request (null), not the test program.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace tavrik::testing_child {

class LineChild {
public:
    LineChild() = default;
    LineChild(const LineChild&) = delete;
    LineChild& operator=(const LineChild&) = delete;

    // Why it couldn't start, or none. The first argument is looked up on PATH.
    std::optional<std::string> start(std::vector<std::string> args) {
        signal(SIGPIPE, SIG_IGN);
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0) return "no pipes";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        posix_spawn_file_actions_addclose(&actions, to_child[1]);
        posix_spawn_file_actions_addclose(&actions, from_child[0]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(to_child[0]);
        close(from_child[1]);
        if (spawned != 0) {
            close(to_child[1]);
            close(from_child[0]);
            pid_ = -1;
            return args[0] + " could not be started";
        }
        in_ = fdopen(to_child[1], "w");
        out_ = fdopen(from_child[0], "r");
        return std::nullopt;
    }

    // Closing its input ends a well-behaved child; `kill_at_end` ends one that isn't.
    ~LineChild() {
        if (in_) fclose(in_);
        if (out_) fclose(out_);
        if (pid_ > 0) {
            if (kill_at_end) kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    // The answer, or null when the child is gone.
    nlohmann::json call(const nlohmann::json& request) {
        const std::string line = request.dump() + "\n";
        if (!in_ || fputs(line.c_str(), in_) < 0 || fflush(in_) != 0) return nullptr;
        return read_line();
    }

    nlohmann::json read_line() {
        if (!out_) return nullptr;
        std::string answer;
        char buf[65536];
        while (fgets(buf, sizeof buf, out_)) {
            answer += buf;
            if (!answer.empty() && answer.back() == '\n') break;
        }
        if (answer.empty()) return nullptr;
        return nlohmann::json::parse(answer, nullptr, false);
    }

    bool kill_at_end = false;

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

}  // namespace tavrik::testing_child
