#pragma once
// Runs an outside program for an oracle test with an argument list (no shell), its standard
// output captured. Nothing when it could not be started, or did not exit with 0 unless
// `any_exit` is set.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace tavrik::test {

inline bool tool_exists(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && ::access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

inline std::optional<std::string> run_tool(const std::vector<std::string>& argv, const std::string& input = {},
                                           bool any_exit = false) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string stem = "tavrik_spell_tool_" + std::to_string(::getpid());
    const auto in_path = dir / (stem + ".in");
    const auto out_path = dir / (stem + ".out");
    { std::ofstream(in_path, std::ios::binary) << input; }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    std::optional<std::string> result;
    if (spawned == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) && (any_exit || WEXITSTATUS(status) == 0)) {
            std::ifstream file(out_path, std::ios::binary);
            result = std::string(std::istreambuf_iterator<char>(file), {});
        }
    }
    std::error_code ignored;
    std::filesystem::remove(in_path, ignored);
    std::filesystem::remove(out_path, ignored);
    return result;
}

}  // namespace tavrik::test
