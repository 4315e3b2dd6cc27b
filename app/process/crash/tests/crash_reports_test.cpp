#include "app/process/crash/crash_reports.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/process/crash/crash_hook.h"
#include "app/tests/app_test_util.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::write_file;

std::string read(const stdfs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CrashReports, DescribingAFault) {
    EXPECT_EQ(describe_panic("index out of range", SourceLocation{"src/x", 10, 5}), "index out of range (at src/x:10:5)");
    EXPECT_EQ(describe_panic(std::nullopt, SourceLocation{"a.cpp", 1, 2}), "(no message) (at a.cpp:1:2)");
    EXPECT_EQ(describe_panic("plain", std::nullopt), "plain");
}

TEST(CrashReports, NewestUnseenAndMarked) {
    testing_app::TempHomes homes;
    stdfs::path home = homes.config_home();
    EXPECT_FALSE(list_crash_reports(home));
    EXPECT_FALSE(unseen_crash_report(home));
    mark_crash_seen(home);  // nothing to mark
    EXPECT_FALSE(stdfs::exists(home / "crashes" / "seen"));
    write_file(home / "crashes" / "crash-2025-01-30-090000.txt", "a");
    write_file(home / "crashes" / "crash-2025-01-31-080000.txt", "b");
    write_file(home / "crashes" / "notes.md", "c");
    EXPECT_EQ(list_crash_reports(home), home / "crashes" / "crash-2025-01-31-080000.txt");
    EXPECT_EQ(unseen_crash_report(home), home / "crashes" / "crash-2025-01-31-080000.txt");
    write_file(home / "crashes" / "seen", "crash-2025-01-31-080000.txt\n");
    EXPECT_FALSE(unseen_crash_report(home));
    write_file(home / "crashes" / "seen", "crash-2025-01-30-090000.txt");
    EXPECT_TRUE(unseen_crash_report(home));
    mark_crash_seen(home);
    EXPECT_EQ(read(home / "crashes" / "seen"), "crash-2025-01-31-080000.txt");
    EXPECT_FALSE(unseen_crash_report(home));
}

// Runs `fault` in a child process with the hook installed; its exit status and stderr.
std::pair<int, std::string> crash_in_child(const stdfs::path& home, void (*fault)(), stdfs::path err = {}) {
    if (err.empty()) err = home.parent_path() / "stderr.txt";
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen(err.c_str(), "w", stderr);
        install_panic_hook(home);
        fault();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {status, read(err)};
}

std::optional<stdfs::path> only_report(const stdfs::path& home) { return list_crash_reports(home); }

// The fault went on to what was installed before the hook: the system's default ends the
// process by the signal, a sanitizer reports it and exits with a failure.
bool ended_by_fault(int status) { return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0); }

// A store into a page nobody may touch: a real SIGSEGV that sanitizers don't stop first.
void segfault() {
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

void uncaught() {
    // As an exception leaving main would: terminate with it current.
    try {
        throw std::runtime_error("the index went out of range");
    } catch (...) {
        std::terminate();
    }
}


void allocation_on_a_worker() {
    std::thread([] {
        pthread_setname_np(pthread_self(), "tavrik-worker");
        throw std::bad_alloc();
    }).join();
}

void on_a_worker() {
    std::thread([] {
        pthread_setname_np(pthread_self(), "tavrik-worker");
        segfault();
    }).join();
}

TEST(CrashHook, TheNewestLogIsTheGreatestNameOfTavrik) {
    using Names = std::vector<std::string_view>;
    const std::vector<std::pair<Names, std::optional<std::size_t>>> cases = {
        {{}, std::nullopt},
        {{"other.log", "Tavrik.log", "tav"}, std::nullopt},
        {{"tavrik.2025-01-30.log", "tavrik.2025-01-31.log", "zzz.log"}, 1},
        {{"tavrik.2025-01-31.log", "tavrik.2025-01-30.log"}, 0},
        // Bytes compare: "tavrik.log" sorts after the dated names.
        {{"tavrik.2025-12-31.log", "tavrik.log"}, 1},
        {{"tavrik.a", "tavrik.a"}, 1},
    };
    for (const auto& [names, newest] : cases) EXPECT_EQ(newest_log_file(names), newest) << names.size();
}

TEST(CrashHook, ASegfaultOnTheMainThreadLeavesAReport) {
    testing_app::TempHomes homes;
    stdfs::path home = homes.config_home();
    std::string older, newer;
    for (int i = 1; i <= 100; ++i) older += "older line " + std::to_string(i) + "\n";
    for (int i = 1; i <= 100; ++i) newer += "line " + std::to_string(i) + "\n";
    write_file(home / "logs" / "tavrik.2025-01-30.log", older);
    write_file(home / "logs" / "tavrik.2025-01-31.log", newer);
    auto [status, err] = crash_in_child(home, segfault);
    EXPECT_TRUE(ended_by_fault(status)) << status;
    std::optional<stdfs::path> report = only_report(home);
    ASSERT_TRUE(report) << err;
    EXPECT_TRUE(err.starts_with("tavrik: it crashed; what happened is in " + report->string() + "\n")) << err;
    std::string text = read(*report);
    EXPECT_TRUE(text.starts_with("tavrik 0.2.2-beta.8 crashed.\n\nWhen: ")) << text;
    // crash-YYYY-MM-DD-HHMMSS.txt and When: YYYY-MM-DD HH:MM:SS +HHMM, the same local time.
    const std::string name = report->filename().string();
    ASSERT_EQ(name.size(), std::string("crash-2025-01-31-142305.txt").size()) << name;
    const std::string when = text.substr(text.find("When: ") + 6, 25);
    EXPECT_EQ(when.substr(0, 10), name.substr(6, 10));
    EXPECT_EQ(when.substr(11, 2) + when.substr(14, 2) + when.substr(17, 2), name.substr(17, 6));
    EXPECT_TRUE(when[20] == '+' || when[20] == '-') << when;
    EXPECT_NE(text.find("\nWhat: SIGSEGV: it read or wrote memory it may not (at address 0x"), std::string::npos) << text;
    EXPECT_NE(text.find("\nLoaded at: 0x"), std::string::npos);
    EXPECT_NE(text.find("\n\nBacktrace:\n"), std::string::npos);
    std::string expected_tail = "\nThe log's last lines:\n";
    for (int i = 41; i <= 100; ++i) expected_tail += "line " + std::to_string(i) + "\n";
    EXPECT_TRUE(text.ends_with(expected_tail)) << text.substr(text.size() > 800 ? text.size() - 800 : 0);
    EXPECT_EQ(text.find("older line"), std::string::npos);
}

TEST(CrashHook, AnUncaughtExceptionIsDescribedByItsText) {
    testing_app::TempHomes homes;
    stdfs::path home = homes.config_home();
    auto [status, err] = crash_in_child(home, uncaught);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
    std::optional<stdfs::path> report = only_report(home);
    ASSERT_TRUE(report) << err;
    std::string text = read(*report);
    EXPECT_NE(text.find("\nWhat: an exception nobody caught: the index went out of range\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("The log's last lines:\n(no log)\n"));
}

// A fault on a worker ends the whole process too: it is logged with the thread's name, and
// written down as one on the main thread is.
TEST(CrashHook, AFaultOnAWorkerIsLoggedAndReported) {
    struct Case {
        const char* name;
        void (*fault)();
        const char* what;
    };
    const Case cases[] = {
        {"a segfault", on_a_worker, "\nWhat: SIGSEGV: it read or wrote memory it may not"},
        {"an allocation nobody caught", allocation_on_a_worker, "\nWhat: an exception nobody caught: std::bad_alloc\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_app::TempHomes homes;
        stdfs::path home = homes.config_home();
        auto [status, err] = crash_in_child(home, c.fault);
        EXPECT_TRUE(ended_by_fault(status)) << status << "\n" << err;
        EXPECT_NE(err.find("ERROR tavrik::panic: "), std::string::npos) << err;
        EXPECT_NE(err.find("thread=tavrik-worker"), std::string::npos) << err;
        std::optional<stdfs::path> report = only_report(home);
        ASSERT_TRUE(report) << err;
        EXPECT_NE(read(*report).find(c.what), std::string::npos) << read(*report);
    }
}

TEST(CrashHook, AFolderThatCantBeMadeIsSaidSo) {
    testing_app::TempHomes homes;
    write_file(homes.root / "file", "x");
    auto [status, err] = crash_in_child(homes.root / "file" / "home", segfault, homes.root / "stderr.txt");
    EXPECT_TRUE(err.starts_with("tavrik: it crashed, and couldn't write down what happened: ")) << err;
}

}  // namespace
}  // namespace tavrik
