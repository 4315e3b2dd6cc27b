#pragma once
// The loopback HTTPS feed of tools/feed_server.py for one test: it signs the folder's lists,
// serves them, and ends when this value goes.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

extern char** environ;

namespace tavrik::testing_update {

struct FeedServer {
    int port = 0;
    std::string ca_file;
    std::string key_hex;
    pid_t pid = -1;
    int to_server = -1;

    explicit FeedServer(const std::filesystem::path& folder) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string script = "update/tests/tools/feed_server.py";
        const std::string dir = folder.string();
        char* argv[] = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()), const_cast<char*>(dir.c_str()),
                        nullptr};
        const int spawned = posix_spawnp(&pid, "python3", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        to_server = in[1];
        if (spawned != 0) {
            pid = -1;
            ::close(out[0]);
            return;
        }
        FILE* from = ::fdopen(out[0], "r");
        char line[512] = {};
        if (from && std::fgets(line, sizeof line, from)) {
            std::istringstream fields(line);
            fields >> port >> ca_file >> key_hex;
        }
        if (from) std::fclose(from);
    }
    ~FeedServer() {
        if (to_server >= 0) ::close(to_server);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
    }
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    bool running() const { return port > 0; }
    std::string base() const { return "https://127.0.0.1:" + std::to_string(port); }
};

}  // namespace tavrik::testing_update
