// A remote vault's threads when no thread or memory can be had: the vault says it isn't
// syncing, keeps what changed here for the next opening, and closes cleanly; a version fetch
// or the live editing loop ends alone and is tried again.

#include "remote/remote_vault.h"

#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "remote/tests/remote_vault_fixture.h"
#include "shared/fault_seam.h"
#include "shared/thread_start.h"

namespace tavrik::remote::testing {
namespace {

using namespace std::chrono_literals;

std::size_t threads_running() {
    static const bool started = (std::thread([] {}).join(), true);
    (void)started;
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) (void)e, ++n;
    return n;
}

struct Disarm {
    ~Disarm() { disarm_faults(); }
};

// The program's log lines while it lives, read to see that a fault ended its job.
struct LogLines {
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(200);
    LogLines() { spdlog::default_logger()->sinks().push_back(sink); }
    ~LogLines() { std::erase(spdlog::default_logger()->sinks(), sink); }
    std::size_t count(std::string_view text) const {
        std::size_t n = 0;
        for (const std::string& line : sink->last_formatted()) n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(RemoteVault, ASyncThreadThatCantRunStopsSyncingAndKeepsTheChanges) {
    struct Case {
        FaultSite site;
        Fault fault;
        std::string_view why;
    };
    const Case cases[] = {
        {FaultSite::sync_send, Fault::no_thread, job_had_no_thread},
        {FaultSite::sync_send, Fault::out_of_memory, job_ran_out_of_memory},
        {FaultSite::sync_take, Fault::no_thread, job_had_no_thread},
        {FaultSite::sync_take, Fault::out_of_memory, job_ran_out_of_memory},
    };
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Kept.md"}, {"kind", "page"}, {"text", "kept"}});
    const auto mirror = home / "v1" / "vault";
    int n = 0;
    for (const Case& c : cases) {
        const std::string label = std::to_string(static_cast<int>(c.site)) + "/" + std::string(c.why);
        const std::string name = "Typed " + std::to_string(++n) + ".md";
        const std::size_t before = threads_running();
        {
            Disarm disarm;
            arm_fault(c.site, c.fault);
            auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
            ASSERT_TRUE(fs.ok()) << label << ": " << fs.error();
            RemoteVaultOps& ops = *(*fs)->as_remote();
            ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::NotSyncing; }))
                << label << ": " << static_cast<int>(ops.status().kind);
            EXPECT_EQ(ops.status().message, c.why) << label;
            EXPECT_TRUE(ops.status().stopped()) << label;
            // Typed while nothing syncs: on disk and waiting to be sent; nothing here deleted.
            ASSERT_TRUE((*fs)->write(name, "typed offline").ok()) << label;
            EXPECT_FALSE(ops.wait_sent(300ms)) << label;
            EXPECT_GT(ops.unsent_count(), 0u) << label;
            EXPECT_EQ(ops.status().kind, SyncStatus::Kind::NotSyncing) << label;
            EXPECT_EQ(read(mirror / name), "typed offline") << label;
            if (n > 1) {
                EXPECT_EQ(read(mirror / "Kept.md"), "kept") << label;
            }
        }
        // Closed: every thread of that opening has ended.
        EXPECT_TRUE(wait_until([&] { return threads_running() <= before; })) << label;
        // Opened again, it syncs and sends what was typed.
        auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
        ASSERT_TRUE(fs.ok()) << label << ": " << fs.error();
        RemoteVaultOps& ops = *(*fs)->as_remote();
        EXPECT_TRUE(ops.wait_sent(10s)) << label;
        EXPECT_EQ(ops.unsent_count(), 0u) << label;
        EXPECT_NE(ops.status().kind, SyncStatus::Kind::NotSyncing) << label;
        EXPECT_EQ(read(mirror / name), "typed offline") << label;
        EXPECT_EQ(read(mirror / "Kept.md"), "kept") << label;
    }
}

TEST_F(RemoteVault, AVersionFetchOrLiveLoopThatCantRunEndsAloneAndIsTriedAgain) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Q3.md"}, {"kind", "page"}, {"text", "# Q3"}, {"as", "bob"}});
    LogLines log;
    Disarm disarm;
    auto live_opens = [&] {
        std::size_t k = 0;
        for (const auto& e : server.log()) k += e["method"] == "LIVE" ? 1 : 0;
        return k;
    };
    for (const Fault fault : {Fault::no_thread, Fault::out_of_memory}) {
        const std::string label = fault == Fault::no_thread ? "no thread" : "out of memory";
        auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
        ASSERT_TRUE(fs.ok()) << label << ": " << fs.error();
        RemoteVaultOps& ops = *(*fs)->as_remote();
        ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; })) << label;
        // A version list: none from the failed fetch, then the list once asked again.
        const std::string why(fault == Fault::no_thread ? job_had_no_thread : job_ran_out_of_memory);
        const std::string fetch_failed = "couldn't be fetched: " + why;
        arm_fault(FaultSite::version_fetch, fault);
        EXPECT_TRUE(ops.page_versions("Q3.md").empty()) << label;
        EXPECT_TRUE(wait_until([&] { return log.count(fetch_failed) == 1; })) << label;
        EXPECT_TRUE(wait_until([&] { return !ops.page_versions("Q3.md").empty(); })) << label;
        // A version's text likewise.
        const std::uint64_t v = ops.page_versions("Q3.md").at(0).n;
        arm_fault(FaultSite::version_fetch, fault);
        EXPECT_EQ(ops.page_version_text("Q3.md", v), std::nullopt) << label;
        EXPECT_TRUE(wait_until([&] { return log.count(fetch_failed) == 2; })) << label;
        EXPECT_TRUE(wait_until([&] { return ops.page_version_text("Q3.md", v) == "# Q3"; })) << label;
        // Live editing: the loop that couldn't run starts again with the next opened page.
        const std::size_t opens = live_opens();
        arm_fault(FaultSite::live_editing, fault);
        ops.page_opened("Q3.md");
        EXPECT_TRUE(wait_until([&] {
            return log.count(fault == Fault::no_thread ? "Live editing couldn't start: " + why
                                                       : "Live editing stopped: " + why) == 1;
        })) << label;
        EXPECT_TRUE(wait_until([&] {
            // Opened again once the failed loop has ended.
            ops.page_closed("Q3.md");
            ops.page_opened("Q3.md");
            return live_opens() > opens;
        })) << label;
        ops.page_closed("Q3.md");
        EXPECT_EQ(ops.status().kind, SyncStatus::Kind::UpToDate) << label << ": " << ops.status().message;
    }
}

}  // namespace
}  // namespace tavrik::remote::testing
