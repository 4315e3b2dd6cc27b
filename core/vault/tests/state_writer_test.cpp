#include "core/vault/state_writer.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <map>
#include <thread>

#include "core/vault/hidden_paths.h"
#include "core/vault/manual_order.h"
#include "core/vault/tests/test_fs.h"
#include "fs/mem_fs.h"
#include "fs/state_writes.h"

namespace tavrik {
namespace {

using namespace std::chrono_literals;

// Records the order jobs ran in; a gate job holds the writer until released.
struct Recorder {
    std::mutex lock;
    std::vector<std::string> ran;

    StateJob job(std::string name) {
        return [this, name]() -> Result<void> {
            std::lock_guard guard(lock);
            ran.push_back(name);
            return {};
        };
    }
};

struct Gate {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();

    StateJob job() {
        return [this]() -> Result<void> {
            entered.set_value();
            released.wait();
            return {};
        };
    }
};

TEST(StateWriter, QueueOrderReplacementAndUrgency) {
    Recorder rec;
    Gate gate;
    StateWriter writer;
    writer.queue("/v/running", false, gate.job());
    gate.entered.get_future().wait();

    writer.queue("/v/a", false, rec.job("a1"));
    writer.queue("/v/b", false, rec.job("b1"));
    writer.queue("/v/c", false, rec.job("c"));
    writer.queue("/v//a", false, rec.job("a2"));        // replaces a1 in its place
    writer.queue("/v/u1", true, rec.job("u1"));         // before every non-urgent job
    writer.queue("/v/u2", true, rec.job("u2"));         // after the urgent one already waiting
    writer.queue("/v/b", true, rec.job("b2"));          // keeps b's non-urgent place
    writer.queue("/v/u1", false, rec.job("u1-again"));  // keeps u1's urgent place
    writer.queue("/v/running", false, rec.job("running-again"));  // the running job is no longer queued

    gate.release.set_value();
    EXPECT_TRUE(writer.wait());
    EXPECT_EQ(rec.ran, (std::vector<std::string>{"u1-again", "u2", "a2", "b2", "c", "running-again"}));
    EXPECT_TRUE(writer.take_failures().empty());
}

TEST(StateWriter, WaitingAndDeadlines) {
    StateWriter idle;
    EXPECT_TRUE(idle.wait(std::chrono::steady_clock::now() - 1s));  // never started

    Gate gate;
    StateWriter writer;
    writer.queue("/v/x", false, gate.job());
    gate.entered.get_future().wait();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(writer.wait(start - 1s));
    EXPECT_FALSE(writer.wait(std::chrono::steady_clock::now() + 20ms));

    // A waiter without a deadline returns only once the running job finished.
    std::atomic<bool> finished{false};
    writer.queue("/v/y", false, [&]() -> Result<void> {
        std::this_thread::sleep_for(10ms);
        finished = true;
        return {};
    });
    auto waiter = std::async(std::launch::async, [&] {
        bool ok = writer.wait();
        return ok && finished.load();
    });
    gate.release.set_value();
    EXPECT_TRUE(waiter.get());
}

TEST(StateWriter, WaitInsideAJobReturnsAtOnce) {
    StateWriter writer;
    std::promise<bool> inner;
    writer.queue("/v/x", false, [&]() -> Result<void> {
        inner.set_value(writer.wait());
        return {};
    });
    auto answer = inner.get_future();
    ASSERT_EQ(answer.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(answer.get());
    EXPECT_TRUE(writer.wait());
}

TEST(StateWriter, WithoutAThreadJobsRunAtOnce) {
    StateWriter writer(false);
    int runs = 0;
    writer.queue("/v/x", false, [&]() -> Result<void> {
        ++runs;
        return {};
    });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(writer.wait(std::chrono::steady_clock::now()));

    writer.queue("/v/y", true, []() -> Result<void> { return make_error("disk full"); });
    auto failures = writer.take_failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], (StateWriteFailure{"/v/y", "disk full", true}));
}

TEST(StateWriter, AFaultingJobDoesNotStopTheQueue) {
    Recorder rec;
    StateWriter writer;
    writer.queue("/v/bad", false, []() -> Result<void> { throw std::runtime_error("boom"); });
    writer.queue("/v/good", false, rec.job("good"));
    EXPECT_TRUE(writer.wait());
    EXPECT_EQ(rec.ran, std::vector<std::string>{"good"});
    auto failures = writer.take_failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].message, "boom");
    EXPECT_EQ(writer.retry_failed(), 0u);  // a faulting job is not tried again
}

TEST(StateWriter, AFailedWriteIsReportedAndKeptForAnotherTry) {
    StateWriter writer;
    std::atomic<int> attempts{0};
    std::string disk;  // what reached the "disk"
    auto save = [&](std::string text) {
        return [&, text]() -> Result<void> {
            if (attempts++ == 0) return make_error("no space left on device");
            disk = text;
            return {};
        };
    };
    writer.queue("/v/note.md", true, save("v1"));
    EXPECT_TRUE(writer.wait());
    EXPECT_EQ(disk, "");
    auto failures = writer.take_failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], (StateWriteFailure{"/v/note.md", "no space left on device", true}));
    EXPECT_TRUE(writer.take_failures().empty());  // taken once

    EXPECT_EQ(writer.retry_failed(), 1u);
    EXPECT_TRUE(writer.wait());
    EXPECT_EQ(disk, "v1");
    EXPECT_EQ(writer.retry_failed(), 0u);  // a success forgets the kept job

    // A newer write of the same file replaces the kept failed one.
    attempts = 0;
    writer.queue("/v/note.md", true, save("v2"));
    EXPECT_TRUE(writer.wait());
    writer.queue("/v/note.md", true, save("v3"));
    EXPECT_TRUE(writer.wait());
    EXPECT_EQ(disk, "v3");
    EXPECT_EQ(writer.retry_failed(), 0u);
}

TEST(StateWriter, ManyJobsForFewPathsUnderLoad) {
    constexpr int kThreads = 8;
    constexpr int kJobs = 500;
    std::mutex lock;
    std::map<std::string, int> last_written;
    std::atomic<int> runs{0};
    auto queue_all = [&](StateWriter& writer) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                std::string path = "/v/state-" + std::to_string(t % 3);
                for (int i = 0; i < kJobs; ++i) {
                    int value = t * kJobs + i;
                    writer.queue(path, i % 7 == 0, [&, path, value]() -> Result<void> {
                        ++runs;
                        std::lock_guard guard(lock);
                        last_written[path] = value;
                        return {};
                    });
                }
            });
        }
        for (auto& t : threads) t.join();
    };
    // Each path's last run is the last job queued for it, which is some thread's last job.
    auto expect_last_jobs_written = [&] {
        std::lock_guard guard(lock);
        ASSERT_EQ(last_written.size(), 3u);
        for (const auto& [path, value] : last_written) EXPECT_EQ(value % kJobs, kJobs - 1) << path;
    };

    {
        // While the writer is held busy every path's jobs coalesce into one.
        StateWriter writer;
        Gate gate;
        writer.queue("/v/gate", false, gate.job());
        gate.entered.get_future().wait();
        queue_all(writer);
        gate.release.set_value();
        EXPECT_TRUE(writer.wait());
        EXPECT_EQ(runs.load(), 3);
        expect_last_jobs_written();
    }
    {
        // With the writer free to run, the end state is the same.
        runs = 0;
        last_written.clear();
        StateWriter writer;
        queue_all(writer);
        EXPECT_TRUE(writer.wait());
        EXPECT_GE(runs.load(), 3);
        expect_last_jobs_written();
    }
}

TEST(StateWriter, FileSystemStateWritesGoThroughTheWriterThread) {
    install_state_writer();
    auto fs = std::make_shared<MemFs>("/v");
    write_hidden_file(HiddenPaths{"a", "b/c"}, fs);
    EXPECT_EQ(read_hidden_file(*fs), (HiddenPaths{"a", "b/c"}));  // the read waits for the write

    ManualOrder order{{"", FolderOrder{{"x.md", 1.0}}}};
    queue_order_write("/v/.tavrik/order.tdo", ".tavrik/order.tdo", fs, order);
    queue_db_write("/v/.tavrik/tavrik.tdb", ".tavrik/tavrik.tdb", "db", fs);
    EXPECT_TRUE(wait_for_state_writes());
    EXPECT_EQ(read_order_file(*fs), order);
    EXPECT_EQ(fs->read(".tavrik/tavrik.tdb").value(), "db");

    auto failing = std::make_shared<testing::KnobFs>();
    failing->fail_every("write", FsErrorKind::permission_denied, "read-only vault");
    write_hidden_file(HiddenPaths{"z"}, failing);
    EXPECT_TRUE(wait_for_state_writes());
    auto failures = take_state_write_failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, "/v/.tavrik/hidden");
    EXPECT_EQ(failures[0].message, "read-only vault");

    failing->fail = nullptr;  // the vault can be written again: the kept job now succeeds
    EXPECT_EQ(retry_failed_state_writes(), 1u);
    EXPECT_TRUE(wait_for_state_writes());
    EXPECT_EQ(read_hidden_file(*failing), HiddenPaths{"z"});
    install_state_writer_hooks({});
}

// A failed job used to keep the vault's file system, and with an encrypted vault its decrypted
// tree, alive for good. Closing the vault reports and drops what it still has queued or kept.
TEST(StateWriter, ClosingAVaultDropsItsJobs) {
    StateWriter writer;
    Gate gate;
    auto closing = std::make_shared<testing::KnobFs>();
    closing->fail_every("write", FsErrorKind::permission_denied, "read-only vault");
    auto other = std::make_shared<MemFs>("/other");
    std::weak_ptr<Fs> closing_alive = closing;
    const Fs* closing_id = closing.get();
    auto job_for = [](std::shared_ptr<Fs> fs, std::string path) -> StateJob {
        return [fs, path]() -> Result<void> { return run_state_write_job({path, "x", fs}); };
    };

    writer.queue("/v/.tavrik/failing", false, job_for(closing, ".tavrik/failing"), closing.get());
    EXPECT_TRUE(writer.wait());
    ASSERT_EQ(writer.take_failures().size(), 1u);  // failed and kept for a retry
    writer.queue("/v/.tavrik/untold", false, job_for(closing, ".tavrik/untold"), closing.get());
    EXPECT_TRUE(writer.wait());  // failed too, and not told yet
    writer.queue("/gate", false, gate.job());
    gate.entered.get_future().wait();
    writer.queue("/v/.tavrik/waiting", false, job_for(closing, ".tavrik/waiting"), closing.get());
    writer.queue("/other/.tavrik/kept", false, job_for(other, ".tavrik/kept"), other.get());
    closing.reset();
    EXPECT_FALSE(closing_alive.expired());

    auto dropped = writer.drop_vault(*closing_id);
    ASSERT_EQ(dropped.size(), 3u);
    EXPECT_EQ(dropped[0].path, "/v/.tavrik/waiting");
    EXPECT_EQ(dropped[1].path, "/v/.tavrik/failing");
    EXPECT_EQ(dropped[2].path, "/v/.tavrik/untold");
    EXPECT_EQ(dropped[0].message, "it wasn't written: its vault was closed first");
    EXPECT_TRUE(closing_alive.expired());
    EXPECT_EQ(writer.retry_failed(), 0u);
    // The closed vault's failure not told yet is not told to whoever takes failures next.
    EXPECT_TRUE(writer.take_failures().empty());

    gate.release.set_value();
    EXPECT_TRUE(writer.wait());
    EXPECT_EQ(other->read(".tavrik/kept").value(), "x");  // other vaults' jobs still run
}

// The order record is encoded when its job runs, not on the caller's thread.
TEST(StateWriter, OrderIsEncodedOnTheWriterThread) {
    Gate gate;
    std::thread::id encoded_on;
    StateWriteJob job{".tavrik/order.tdo", {}, std::make_shared<MemFs>("/v"), [&] {
                          encoded_on = std::this_thread::get_id();
                          return std::string("order");
                      }};
    StateWriter writer;
    writer.queue("/gate", false, gate.job());
    gate.entered.get_future().wait();
    writer.queue("/v/.tavrik/order.tdo", false, [&]() -> Result<void> { return run_state_write_job(job); });
    EXPECT_EQ(encoded_on, std::thread::id());
    gate.release.set_value();
    EXPECT_TRUE(writer.wait());
    EXPECT_NE(encoded_on, std::thread::id());
    EXPECT_NE(encoded_on, std::this_thread::get_id());
    EXPECT_EQ(job.fs->read(".tavrik/order.tdo").value(), "order");
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// A child forked while the process-wide writer runs (and holds a job) gets a writer of its own:
// its writes land on a new writer thread, and the parent's waiting job is left to the parent.
TEST(StateWriter, AForkedChildWritesThroughAFreshWriter) {
    Gate gate;
    std::atomic<int> parent_job_runs{0};
    queue_state_write("/fork/gate", false, gate.job());
    gate.entered.get_future().wait();
    queue_state_write("/fork/parent", false, [&]() -> Result<void> {
        ++parent_job_runs;
        return {};
    });

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::atomic<bool> ran_on_writer{false};
        queue_state_write("/fork/child", true, [&]() -> Result<void> {
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            ran_on_writer = std::string(name) == "tavrik-writes";
            return {};
        });
        const bool settled = wait_for_state_writes(std::chrono::steady_clock::now() + 5s);
        ::_exit(!settled ? 2 : !ran_on_writer ? 3 : parent_job_runs != 0 ? 4 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    gate.release.set_value();
    EXPECT_TRUE(wait_for_state_writes());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the child's write never ran; 3: it ran off the writer thread; "
                                         "4: the parent's job ran in the child";
    EXPECT_EQ(parent_job_runs.load(), 1);
}

}  // namespace
}  // namespace tavrik
