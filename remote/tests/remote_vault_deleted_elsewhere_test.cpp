// Pages another computer deleted while this one changed them offline: what was written here
// comes back to the server as a new page, told; a page with nothing unsent follows the delete.

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "remote/remote_vault.h"
#include "remote/tests/remote_vault_fixture.h"

namespace tavrik::remote::testing {
namespace {

using namespace std::chrono_literals;

// The server refuses a deleted page's id from then on (410), as a vault server does: a 410 on
// one page is that page's, and the rest of the vault keeps syncing.
TEST_F(RemoteVault, AnOfflineEditOfAPageDeletedElsewhereComesBackAsANewPage) {
    struct Case {
        const char* name;
        bool open;                     // open in an editor, typed into live
        const char* offline;           // the text written here offline; none: left alone
        const char* renamed = nullptr; // renamed here offline to this
    };
    const Case cases[] = {
        {"Open.md", true, "typed offline into the open note"},
        {"Closed.md", false, "saved offline into the closed note"},
        {"Renamed.md", false, "saved offline into the renamed note", "Renamed here.md"},
        {"Untouched.md", false, nullptr},
    };
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    std::map<std::string, std::string> ids;
    for (const Case& c : cases)
        ids[c.name] = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", c.name}, {"kind", "page"}, {"text", "synced"},
                                   {"as", "bob"}})["id"];
    const std::string other = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Other.md"}, {"kind", "page"},
                                           {"text", "other"}, {"as", "bob"}})["id"];
    auto clock = std::make_shared<TestClock>();
    clock->watch(waiter);
    auto fs = open_remote(descriptor(server), client,
                          {.long_poll = 1s, .poll_floor = 100ms, .first_backoff = 100ms, .longest_backoff = 400ms, .clock = clock});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    const auto mirror = home / "v1" / "vault";
    for (const Case& c : cases) ASSERT_TRUE(wait_until([&] { return read(mirror / c.name) == "synced"; })) << c.name;
    ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));
    const auto here = [](const Case& c) { return std::string(c.renamed ? c.renamed : c.name); };
    for (const Case& c : cases) {
        if (!c.open) continue;
        ops.page_opened(c.name);
        ASSERT_TRUE(ops.sync_page(c.name, "synced").has_value());
        ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "live_count"}})["open"] == 1; }));
    }

    server.must({{"cmd", "down"}});
    ASSERT_TRUE(waiter->until([&] { return ops.status().kind == SyncStatus::Kind::Offline; }, 10s));
    for (const Case& c : cases) {
        if (c.renamed) {
            ASSERT_TRUE((*fs)->rename(c.name, c.renamed).ok());
        }
        if (!c.offline) continue;
        if (c.open) (void)ops.sync_page(c.name, c.offline);
        ASSERT_TRUE((*fs)->write(here(c), c.offline).ok());
    }
    for (const Case& c : cases) server.must({{"cmd", "delete"}, {"vault", "v1"}, {"id", ids[c.name]}, {"as", "bob"}});
    server.must({{"cmd", "up"}});

    // The server's page of that name: its id and text.
    auto on_server = [&](const std::string& name) -> std::pair<std::string, std::string> {
        const nlohmann::json nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
        for (const auto& n : nodes)
            if (n["name"] == name) return {n["id"], server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", n["id"]}})["text"]};
        return {"", "(not on the server)"};
    };
    // The status never says the vault is gone: one page's 410 is that page's.
    bool said_deleted = false;
    auto watching = [&](const std::function<bool()>& ok) {
        return waiter->until([&] {
            said_deleted = said_deleted || ops.status().kind == SyncStatus::Kind::DeletedOnServer;
            return ok();
        }, 20s);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.offline) {
            EXPECT_TRUE(watching([&] { return !std::filesystem::exists(mirror / c.name); })) << "follows the delete";
            continue;
        }
        EXPECT_TRUE(watching([&] { return on_server(here(c)).second == c.offline; })) << on_server(here(c)).second;
        EXPECT_NE(on_server(here(c)).first, ids[c.name]) << "a new page, not the deleted one";
        EXPECT_EQ(read(mirror / here(c)), c.offline);
    }
    // Later typing in each reaches its new page, and the rest of the vault syncs as before.
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", other}, {"name", "Other.md"}, {"kind", "page"},
                 {"text", "other, changed by bob"}, {"as", "bob"}});
    for (const Case& c : cases) {
        if (!c.offline) continue;
        const std::string more = std::string(c.offline) + ", and typed later";
        if (c.open) {
            ASSERT_TRUE(ops.sync_page(c.name, more).has_value());
        } else {
            ASSERT_TRUE((*fs)->write(here(c), more).ok());
        }
    }
    for (const Case& c : cases) {
        if (!c.offline) continue;
        SCOPED_TRACE(c.name);
        const std::string more = std::string(c.offline) + ", and typed later";
        EXPECT_TRUE(watching([&] {
            if (c.open) (void)ops.sync_page(c.name, std::nullopt);
            return on_server(here(c)).second == more;
        })) << on_server(here(c)).second;
    }
    EXPECT_TRUE(watching([&] { return read(mirror / "Other.md") == "other, changed by bob"; }));
    EXPECT_TRUE(watching([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));
    EXPECT_FALSE(said_deleted) << "the status said the vault was deleted on the server";
    EXPECT_EQ(on_server("Untouched.md").second, "(not on the server)");
    const std::vector<std::string> notices = ops.take_notices();
    for (const Case& c : cases) {
        const std::string told = "“" + here(c) + "” was deleted on the server while you were changing it. It's been kept.";
        EXPECT_EQ(std::count(notices.begin(), notices.end(), told), c.offline ? 1 : 0) << told;
    }
}

// A page deleted elsewhere while this computer, online, typed into it: the update the server
// refuses with 410 is that page's; it goes up as new and the vault goes on.
TEST_F(RemoteVault, AnEditRefusedAsDeletedGoesUpAsANewPage) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const std::string id = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Note.md"}, {"kind", "page"},
                                        {"text", "synced"}, {"as", "bob"}})["id"];
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s, .poll_floor = 100ms});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    const auto mirror = home / "v1" / "vault";
    ASSERT_TRUE(wait_until([&] { return read(mirror / "Note.md") == "synced"; }));
    ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));
    // The poll that would tell of the delete is held back until the edit went.
    server.must({{"cmd", "stall_changes"}, {"on", true}});
    server.must({{"cmd", "delete"}, {"vault", "v1"}, {"id", id}, {"as", "bob"}});
    ASSERT_TRUE((*fs)->write("Note.md", "changed here").ok());
    auto new_text = [&]() -> std::string {
        const nlohmann::json nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
        for (const auto& n : nodes)
            if (n["name"] == "Note.md" && n["id"] != id) return server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", n["id"]}})["text"];
        return "(no new page)";
    };
    EXPECT_TRUE(waiter->until([&] { return new_text() == "changed here"; }, 20s)) << new_text();
    server.must({{"cmd", "stall_changes"}, {"on", false}});
    EXPECT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; })) << ops.status().message;
    EXPECT_EQ(read(mirror / "Note.md"), "changed here");
    ASSERT_TRUE((*fs)->write("Note.md", "changed here, twice").ok());
    EXPECT_TRUE(waiter->until([&] { return new_text() == "changed here, twice"; }, 20s)) << new_text();
}

}  // namespace
}  // namespace tavrik::remote::testing
