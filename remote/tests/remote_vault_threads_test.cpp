// A remote vault's two sync threads: what the status says while a pull stalls, closing (also
// of a vault something still holds, and at the process's exit), the back-off through refusals,
// and the polls' rest against a server that answers at once.

#include "remote/remote_vault.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "remote/tests/remote_vault_fixture.h"

namespace tavrik::remote::testing {
namespace {

using namespace std::chrono_literals;

std::size_t thread_count() {
    // A tool's own thread that starts with the process's first (ThreadSanitizer's) is there
    // before the first count.
    static const bool started = (std::thread([] {}).join(), true);
    (void)started;
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) (void)e, ++n;
    return n;
}

// Made before a vault opens and destroyed after what the process's exit does for it: ends the
// process with 3 when more threads run than before the vault opened, as the static objects
// they may read go.
struct ThreadsAtStaticEnd {
    std::size_t before = 0;
    std::filesystem::path home;
    ~ThreadsAtStaticEnd() {
        const bool ran_on = thread_count() > before;
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
        if (!ran_on) return;
        std::fputs("the vault's sync threads still ran as the static objects went\n", stderr);
        std::_Exit(3);
    }
};

// A change poll that fails says "Offline" until one succeeds, whatever the send passes do.
TEST_F(RemoteVault, AStalledPullStaysOfflineThroughASendPass) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s, .first_backoff = 200ms, .longest_backoff = 200ms});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));
    server.must({{"cmd", "fault"}, {"match", "/changes"}, {"kind", "stall"}, {"count", 1000}});
    ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::Offline; }));
    ASSERT_TRUE((*fs)->write("Typed.md", "sent all the same").ok());
    EXPECT_TRUE(ops.wait_sent(5s));
    EXPECT_EQ(ops.unsent_count(), 0u);
    EXPECT_EQ(ops.status().kind, SyncStatus::Kind::Offline) << ops.status().message;
}

// Closing ends both sync threads before it returns: nothing of this opening acts on the mirror
// or the state afterwards.
TEST_F(RemoteVault, ClosingEndsItsSyncThreads) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Kept.md"}, {"kind", "page"}, {"text", "kept"}});
    const std::size_t before = thread_count();
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok()) << fs.error();
    ASSERT_TRUE(wait_until([&] { return read(home / "v1" / "vault" / "Kept.md") == "kept"; }));
    server.must({{"cmd", "fault"}, {"match", "/changes"}, {"kind", "hold"}});
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "held"}})["held"] == 1; }));
    fs->reset();
    EXPECT_EQ(thread_count(), before);
}

// A file system something still holds after the vault closed (a write kept to be tried again)
// keeps neither thread: closing the process's vaults ends them while a change poll waits on
// the server. What it writes afterwards stays in the mirror, and the next opening sends it.
TEST_F(RemoteVault, ClosingTheVaultsEndsTheSyncOfOneStillHeld) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Kept.md"}, {"kind", "page"}, {"text", "kept"}});
    const auto mirror = home / "v1" / "vault";
    const std::size_t before = thread_count();
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok()) << fs.error();
    ASSERT_TRUE(wait_until([&] { return read(mirror / "Kept.md") == "kept"; }));
    server.must({{"cmd", "fault"}, {"match", "/changes"}, {"kind", "hold"}});
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "held"}})["held"] == 1; }));
    std::shared_ptr<Fs> held = *fs;
    fs->reset();
    EXPECT_GT(thread_count(), before) << "the file system still held keeps its threads until the vaults close";

    close_remote_vaults();
    EXPECT_EQ(thread_count(), before);
    server.must({{"cmd", "release"}});
    ASSERT_TRUE(held->write("Later.md", "written after").ok());
    EXPECT_EQ(read(mirror / "Later.md"), "written after");
    const FsResult<std::string> kept = held->read("Kept.md");
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(*kept, "kept");
    held.reset();
    EXPECT_EQ(thread_count(), before);

    auto again = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_TRUE((*again)->as_remote()->wait_sent(10s));
    const auto nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
    EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [](const auto& n) { return n["name"] == "Later.md"; }))
        << nodes.dump();
}

// The process exits while a vault is open and something still holds its file system, out of
// reach of anything that would close it: its sync threads, one in a change poll the server
// holds, are gone before the static objects made until it opened (the record forms the take
// thread reads a reply with) are destroyed.
TEST_F(RemoteVault, TheProcessExitEndsTheSyncOfAVaultStillHeld) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static ThreadsAtStaticEnd witness;
            witness.home = home;
            auto client = signed_in(server);
            server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Kept.md"}, {"kind", "page"}, {"text", "kept"}});
            witness.before = thread_count();
            auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
            if (!fs.ok()) std::_Exit(4);
            if (!wait_until([&] { return read(home / "v1" / "vault" / "Kept.md") == "kept"; })) std::_Exit(5);
            server.must({{"cmd", "fault"}, {"match", "/changes"}, {"kind", "hold"}});
            if (!wait_until([&] { return server.must({{"cmd", "held"}})["held"] == 1; })) std::_Exit(6);
            static const auto* kept = new std::shared_ptr<Fs>(*fs);
            (void)kept;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Both threads back off 2, 4, 8, 16, 32 and then 60 seconds through a storm of refusals, and
// start again from 2 once a call goes through.
TEST_F(RemoteVault, BacksOffThroughA503Storm) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const std::vector<std::int64_t> storm{2000, 4000, 8000, 16000, 32000, 60000, 60000};
    server.must({{"cmd", "fault"}, {"match", "/changes"}, {"kind", "status"}, {"status", 503}, {"count", 7},
                 {"body", R"({"error":"Busy."})"}});
    auto clock = std::make_shared<TestClock>(std::set<Pause>{Pause::TakeBackOff, Pause::SendBackOff});
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s, .clock = clock});
    ASSERT_TRUE(fs.ok());
    RemoteVaultOps& ops = *(*fs)->as_remote();
    EXPECT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));
    EXPECT_EQ(clock->naps(Pause::TakeBackOff), storm);
    EXPECT_TRUE(clock->naps(Pause::SendBackOff).empty());

    server.must({{"cmd", "fault"}, {"match", "/nodes/"}, {"kind", "status"}, {"status", 503}, {"count", 7},
                 {"body", R"({"error":"Busy."})"}});
    ASSERT_TRUE((*fs)->write("Storm.md", "sent at last").ok());
    EXPECT_TRUE(ops.wait_sent(300s));
    EXPECT_EQ(clock->naps(Pause::SendBackOff), storm);
    // The send thread says "up to date" once its pass ends, a moment after the node is sent.
    EXPECT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));

    // One more refusal after the success: the next pause is back at 2 seconds.
    server.must({{"cmd", "fault"}, {"match", "/nodes/"}, {"kind", "status"}, {"status", 503}, {"count", 1},
                 {"body", R"({"error":"Busy."})"}});
    ASSERT_TRUE((*fs)->write("Again.md", "once more").ok());
    EXPECT_TRUE(ops.wait_sent(300s));
    std::vector<std::int64_t> after = storm;
    after.push_back(2000);
    EXPECT_EQ(clock->naps(Pause::SendBackOff), after);
    EXPECT_TRUE(clock->naps(Pause::Stopped).empty());
}

// A refusal that stops syncing (the vault no longer shared) naps a minute at a time and never
// backs off as if the server were only busy.
TEST_F(RemoteVault, AStoppedVaultNapsAMinuteAtATime) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    server.must({{"cmd", "fault"}, {"match", "/changes"}, {"kind", "status"}, {"status", 403}, {"count", 1},
                 {"body", R"({"error":"You aren't on this vault any more."})"}});
    auto clock = std::make_shared<TestClock>(std::set<Pause>{Pause::Stopped});
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s, .clock = clock});
    ASSERT_TRUE(fs.ok());
    RemoteVaultOps& ops = *(*fs)->as_remote();
    EXPECT_TRUE(wait_until([&] { return clock->naps(Pause::Stopped).size() >= 6; }));
    EXPECT_EQ(ops.status(), (SyncStatus{SyncStatus::Kind::NoLongerShared, 0, "You aren't on this vault any more."}));
    for (std::int64_t ms : clock->naps(Pause::Stopped)) EXPECT_EQ(ms, 60000);
    EXPECT_TRUE(clock->naps(Pause::TakeBackOff).empty());
    EXPECT_TRUE(clock->naps(Pause::SendBackOff).empty());
}

// A server that answers every change poll at once, listing every page each time: the polls
// keep their floor apart, and a page is fetched again only when its version moved on.
TEST_F(RemoteVault, PollsRestAgainstAServerThatAnswersAtOnce) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const std::string page =
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Note.md"}, {"kind", "page"}, {"text", "one"}})["id"];
    const std::string other =
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Other.md"}, {"kind", "page"}, {"text", "other"}})["id"];
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s, .poll_floor = 500ms});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    const auto mirror = home / "v1" / "vault";
    ASSERT_TRUE(wait_until([&] { return read(mirror / "Note.md") == "one" && ops.status().kind == SyncStatus::Kind::UpToDate; }));
    server.must({{"cmd", "instant"}, {"on", true}});
    const std::size_t from = server.log().size();
    auto count = [&](const std::string& part) {
        const auto log = server.log();
        std::size_t n = 0;
        for (std::size_t i = from; i < log.size(); ++i) n += log[i]["path"].get<std::string>().find(part) != std::string::npos;
        return n;
    };
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(waiter->until([&] { return count("/changes") >= 9; }, 30s));
    // Eight gaps of at least the floor: at most two polls a second, where a poll answered at
    // once would otherwise follow the last within milliseconds.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 8 * 500ms);
    EXPECT_EQ(count("/pages/"), 0u) << "no page changed, none fetched again";

    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", page}, {"name", "Note.md"}, {"kind", "page"}, {"text", "two"},
                 {"as", "bob"}});
    ASSERT_TRUE(wait_until([&] { return read(mirror / "Note.md") == "two"; }));
    const std::size_t polls = count("/changes");
    ASSERT_TRUE(waiter->until([&] { return count("/changes") >= polls + 3; }, 30s));
    EXPECT_EQ(count("/pages/"), 1u) << "the changed page once, the other never";
    EXPECT_EQ(ops.status().kind, SyncStatus::Kind::UpToDate);

    // A page whose download keeps failing, listed by every poll: tried again only as its
    // back-off comes due (2, then 4 seconds on), not at every poll.
    server.must({{"cmd", "fault"}, {"match", "/pages/" + other}, {"kind", "status"}, {"status", 500},
                 {"body", R"({"error":"Broken."})"}, {"count", 1000}});
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", other}, {"name", "Other.md"}, {"kind", "page"}, {"text", "changed"},
                 {"as", "bob"}});
    ASSERT_TRUE(waiter->until([&] { return count("/pages/" + other) >= 1; }, 10s));
    const auto failed_at = std::chrono::steady_clock::now();
    const std::size_t polls_then = count("/changes");
    ASSERT_TRUE(waiter->until([&] { return count("/changes") >= polls_then + 9; }, 30s));
    const std::size_t fetches = count("/pages/" + other);
    // No try comes before its time: the first, then one at each back-off that has come due
    // (give or take the second it took to see the first).
    std::size_t due = 1;
    for (double at : {2.0, 6.0, 14.0, 30.0})
        due += std::chrono::duration<double>(std::chrono::steady_clock::now() - failed_at).count() + 1.0 >= at ? 1 : 0;
    EXPECT_LE(fetches, due);
    EXPECT_LT(fetches, 9u) << "not a fetch at every poll";
    EXPECT_EQ(ops.status(), (SyncStatus{SyncStatus::Kind::Fetching, 1, "“Other.md” can't be fetched: Broken."}));
}

}  // namespace
}  // namespace tavrik::remote::testing
