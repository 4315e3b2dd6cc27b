// A server that comes back without the vault this computer synced with (restarted empty, its
// change counter from 0): nothing here is deleted, syncing stops and the person is told, and
// this computer's text reaches the server only once they choose to send it.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "remote/remote_vault.h"
#include "remote/tests/remote_vault_fixture.h"

namespace tavrik::remote::testing {
namespace {

using namespace std::chrono_literals;

std::string node_text(VaultServer& server, const std::string& name) {
    const nlohmann::json nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
    for (const auto& n : nodes)
        if (n["name"] == name) return server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", n["id"]}})["text"];
    return "(not on the server)";
}

TEST_F(RemoteVault, AServerBackWithoutTheVaultDeletesNothingUntilThePersonChooses) {
    struct Case {
        const char* name;
        bool signed_out_first;  // signed out before the server lost its data, signing in after
        bool whole;             // the server lists its (empty) vault whole at every poll
    };
    const Case cases[] = {
        {"signed in, the counter back to 0", false, false},
        {"signed in, an empty whole list", false, true},
        {"signed out, then signing in", true, false},
    };
    const std::filesystem::path root = home;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home = root / std::to_string(++n);
        VaultServer server;
        TAVRIK_START_VAULT_SERVER(server);
        auto client = signed_in(server, c.name);
        for (const char* name : {"Open.md", "Closed.md"})
            server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", name}, {"kind", "page"}, {"text", "synced"}, {"as", "bob"}});
        const auto desc = descriptor(server);
        auto clock = std::make_shared<TestClock>();
        clock->watch(waiter);
        const RemoteTimings t{.long_poll = 1s, .poll_floor = 100ms, .first_backoff = 100ms, .longest_backoff = 400ms,
                              .clock = clock};
        auto fs = open_remote(desc, client, t);
        ASSERT_TRUE(fs.ok()) << fs.error();
        const auto mirror = home / "v1" / "vault";
        ASSERT_TRUE(wait_until([&] { return read(mirror / "Open.md") == "synced" && read(mirror / "Closed.md") == "synced"; }));
        RemoteVaultOps* ops = (*fs)->as_remote();
        ASSERT_TRUE(wait_until([&] { return ops->status().kind == SyncStatus::Kind::UpToDate; }));
        ops->page_opened("Open.md");
        ASSERT_TRUE(ops->sync_page("Open.md", "synced").has_value());

        // Offline: typed into the open note (and saved), and saved into the closed one.
        if (c.signed_out_first) client->sign_out();
        server.must({{"cmd", "down"}});
        ASSERT_TRUE(waiter->until([&] { return ops->status().stopped() || ops->status().kind == SyncStatus::Kind::Offline; }, 10s))
            << static_cast<int>(ops->status().kind);
        (void)ops->sync_page("Open.md", "synced, then typed offline");
        ASSERT_TRUE((*fs)->write("Open.md", "synced, then typed offline").ok());
        ASSERT_TRUE((*fs)->write("Closed.md", "synced, then saved offline").ok());

        server.must({{"cmd", "wipe"}, {"vault", "v1"}, {"whole", c.whole}});
        server.must({{"cmd", "up"}});
        std::size_t stopped_before = 0;
        if (c.signed_out_first) {
            // The window opens the vault again once the person has signed in.
            fs->reset();
            stopped_before = clock->naps(Pause::Stopped).size();
            ASSERT_TRUE(client->sign_in("ann@example.org", "pw", {"d", "desk"}).ok());
            fs = open_remote(desc, client, t);
            ASSERT_TRUE(fs.ok()) << fs.error();
            ops = (*fs)->as_remote();
        }
        ASSERT_TRUE(waiter->until([&] { return ops->status().kind == SyncStatus::Kind::ServerLost; }, 15s))
            << static_cast<int>(ops->status().kind);
        const std::optional<std::string> told = ops->take_server_lost();
        ASSERT_TRUE(told.has_value());
        EXPECT_NE(told->find("“Team”"), std::string::npos) << *told;
        EXPECT_EQ(ops->take_server_lost(), std::nullopt) << "told once";

        // Both sync threads rest as stopped: nothing deleted, nothing sent.
        EXPECT_TRUE(waiter->until([&] {
            const std::size_t stopped = clock->naps(Pause::Stopped).size() - stopped_before;
            return stopped >= 2 || (stopped == 1 && clock->resting(Pause::PullFailing, 0ms));
        }, 10s));
        EXPECT_TRUE(server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"].empty());
        EXPECT_EQ(read(mirror / "Open.md"), "synced, then typed offline");
        EXPECT_EQ(read(mirror / "Closed.md"), "synced, then saved offline");
        EXPECT_EQ(ops->status().kind, SyncStatus::Kind::ServerLost);

        // The person sends this computer's notes: both reach the server with the offline text.
        ops->send_this_computers_notes();
        EXPECT_TRUE(waiter->until([&] {
            return node_text(server, "Open.md") == "synced, then typed offline" &&
                   node_text(server, "Closed.md") == "synced, then saved offline";
        }, 15s)) << node_text(server, "Open.md") << " / " << node_text(server, "Closed.md");
        EXPECT_TRUE(waiter->until([&] { return ops->status().kind == SyncStatus::Kind::UpToDate; }, 10s))
            << static_cast<int>(ops->status().kind);
        EXPECT_EQ(read(mirror / "Open.md"), "synced, then typed offline");
        EXPECT_EQ(read(mirror / "Closed.md"), "synced, then saved offline");
        fs->reset();
    }
    home = root;
}

}  // namespace
}  // namespace tavrik::remote::testing
