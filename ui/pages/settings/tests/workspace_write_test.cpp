#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "fs/disk_fs.h"
#include "shared/private_temp_dir.h"
#include "ui/pages/settings/tests/scripted_fs.h"
#include "ui/pages/settings/workspace_file.h"
#include "ui/pages/settings/workspace_write.h"

extern char** environ;

namespace tavrik {
namespace {

namespace fsys = std::filesystem;

WorkspaceWriteJob job_for(std::shared_ptr<Fs> fs, std::string text) {
    return {std::string(kWorkspacePath), std::move(text), std::string(kWorkspaceIgnorePath), std::move(fs)};
}

// Runs a program with an argument list in a folder; its exit status, or -1 when it cannot run.
int run_in(const fsys::path& dir, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0x1 /*O_WRONLY*/, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0x1, 0);
    fsys::path old = fsys::current_path();
    fsys::current_path(dir);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    fsys::current_path(old);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WorkspaceWrite : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = private_temp_dir("workspace-write");
        ASSERT_TRUE(made.ok());
        dir = *made;
        fs = std::make_shared<DiskFs>(dir);
    }
    void TearDown() override { fsys::remove_all(dir); }
    fsys::path dir;
    std::shared_ptr<DiskFs> fs;
};

TEST_F(WorkspaceWrite, IgnoreFileKeepsTheWorkspaceOutOfGit) {
    if (run_in(dir, {"git", "--version"}) != 0) {
        if (std::getenv("CI")) FAIL() << "git is needed";
        GTEST_SKIP() << "git is not installed";
    }
    ASSERT_EQ(run_in(dir, {"git", "init", "-q"}), 0);
    workspace_write_job(job_for(fs, "tabs\n"));
    EXPECT_EQ(fsys::file_size(dir / ".tavrik/.gitignore"), 86u);
    EXPECT_EQ(run_in(dir, {"git", "check-ignore", "-q", ".tavrik/workspace"}), 0);
    EXPECT_NE(run_in(dir, {"git", "check-ignore", "-q", ".tavrik/.gitignore"}), 0);
}

TEST_F(WorkspaceWrite, UnchangedTextIsNotRewritten) {
    workspace_write_job(job_for(fs, "one\n"));
    const fsys::path file = dir / ".tavrik/workspace";
    const auto old_time = fsys::file_time_type::clock::now() - std::chrono::hours(24);
    fsys::last_write_time(file, old_time);
    fsys::remove(dir / ".tavrik/.gitignore");

    // Same text: nothing written, and the ignore file is not looked at.
    workspace_write_job(job_for(fs, "one\n"));
    EXPECT_EQ(fsys::last_write_time(file), old_time);
    EXPECT_FALSE(fsys::exists(dir / ".tavrik/.gitignore"));

    // A change writes the file and brings the ignore file back.
    workspace_write_job(job_for(fs, "two\n"));
    EXPECT_NE(fsys::last_write_time(file), old_time);
    EXPECT_TRUE(fsys::exists(dir / ".tavrik/.gitignore"));
    EXPECT_EQ(*fs->read(kWorkspacePath), "two\n");
}

TEST_F(WorkspaceWrite, InvalidUtf8IsOverwritten) {
    fsys::create_directories(dir / ".tavrik");
    std::ofstream(dir / ".tavrik/workspace", std::ios::binary) << "\xff\xfe";
    workspace_write_job(job_for(fs, "tabs\n"));
    EXPECT_EQ(*fs->read(kWorkspacePath), "tabs\n");
}

TEST(WorkspaceWriteFailures, LoggedOncePerDistinctError) {
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
    auto logger = std::make_shared<spdlog::logger>("test", sink);
    auto previous = spdlog::default_logger();
    spdlog::set_default_logger(logger);

    auto scripted = std::make_shared<ScriptedFs>("/vault-a");
    scripted->fail_writes = FsErrorKind::other;
    workspace_write_job(job_for(scripted, "a"));
    workspace_write_job(job_for(scripted, "b"));
    scripted->fail_writes.reset();
    scripted->fail_reads = FsErrorKind::permission_denied;
    workspace_write_job(job_for(scripted, "c"));
    workspace_write_job(job_for(scripted, "d"));

    spdlog::set_default_logger(previous);
    std::vector<std::string> lines = sink->last_formatted();
    std::size_t write_warnings = 0, read_warnings = 0;
    for (const std::string& line : lines) {
        EXPECT_NE(line.find("warning"), std::string::npos) << line;
        if (line.find("write the workspace file /vault-a/.tavrik/workspace: No space left") != std::string::npos)
            ++write_warnings;
        if (line.find("read the workspace file /vault-a/.tavrik/workspace: Permission denied") != std::string::npos)
            ++read_warnings;
    }
    // Two failed writes of the workspace (and of the ignore file) give one warning each.
    EXPECT_EQ(write_warnings, 1u);
    EXPECT_EQ(read_warnings, 1u);
    EXPECT_EQ(lines.size(), 3u);
    // A read that fails does not stop the write.
    scripted->fail_reads.reset();
    EXPECT_EQ(*scripted->read(kWorkspacePath), "d");
}

}  // namespace
}  // namespace tavrik
