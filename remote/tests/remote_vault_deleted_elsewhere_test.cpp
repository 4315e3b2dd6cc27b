// Pages another computer deleted while this one changed them offline: what was written here
// comes back to the server as a new page, told; a page with nothing unsent follows the delete.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "remote/remote_vault.h"
#include "remote/tests/remote_vault_fixture.h"

namespace tavrik::remote::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(RemoteVault, AnOfflineEditOfAPageDeletedElsewhereComesBackAsANewPage) {
    struct Case {
        const char* name;
        bool open;                     // open in an editor, typed into live
        const char* offline;           // the text written here offline; none: left alone
    };
    const Case cases[] = {
        {"Open.md", true, "typed offline into the open note"},
        {"Closed.md", false, "saved offline into the closed note"},
        {"Untouched.md", false, nullptr},
    };
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    std::map<std::string, std::string> ids;
    for (const Case& c : cases)
        ids[c.name] = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", c.name}, {"kind", "page"}, {"text", "synced"},
                                   {"as", "bob"}})["id"];
    auto clock = std::make_shared<TestClock>();
    clock->watch(waiter);
    auto fs = open_remote(descriptor(server), client,
                          {.long_poll = 1s, .poll_floor = 100ms, .first_backoff = 100ms, .longest_backoff = 400ms, .clock = clock});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    const auto mirror = home / "v1" / "vault";
    for (const Case& c : cases) ASSERT_TRUE(wait_until([&] { return read(mirror / c.name) == "synced"; })) << c.name;
    ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));
    for (const Case& c : cases) {
        if (!c.open) continue;
        ops.page_opened(c.name);
        ASSERT_TRUE(ops.sync_page(c.name, "synced").has_value());
        ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "live_count"}})["open"] == 1; }));
    }

    server.must({{"cmd", "down"}});
    ASSERT_TRUE(waiter->until([&] { return ops.status().kind == SyncStatus::Kind::Offline; }, 10s));
    for (const Case& c : cases) {
        if (!c.offline) continue;
        if (c.open) (void)ops.sync_page(c.name, c.offline);
        ASSERT_TRUE((*fs)->write(c.name, c.offline).ok());
    }
    for (const Case& c : cases) server.must({{"cmd", "delete"}, {"vault", "v1"}, {"id", ids[c.name]}, {"as", "bob"}});
    server.must({{"cmd", "up"}});

    auto server_text = [&](const std::string& name) -> std::string {
        const nlohmann::json nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
        for (const auto& n : nodes)
            if (n["name"] == name) return server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", n["id"]}})["text"];
        return "(not on the server)";
    };
    std::vector<std::string> notices;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.offline) {
            EXPECT_TRUE(wait_until([&] { return !std::filesystem::exists(mirror / c.name); })) << "follows the delete";
            continue;
        }
        EXPECT_TRUE(waiter->until([&] { return server_text(c.name) == c.offline; }, 20s)) << server_text(c.name);
        EXPECT_EQ(read(mirror / c.name), c.offline);
    }
    EXPECT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));
    EXPECT_EQ(server_text("Untouched.md"), "(not on the server)");
    for (std::string& n : ops.take_notices()) notices.push_back(std::move(n));
    for (const Case& c : cases) {
        const std::string told = "“" + std::string(c.name) + "” was deleted on the server while you were changing it. It's been kept.";
        EXPECT_EQ(std::count(notices.begin(), notices.end(), told), c.offline ? 1 : 0) << told;
    }
}

}  // namespace
}  // namespace tavrik::remote::testing
