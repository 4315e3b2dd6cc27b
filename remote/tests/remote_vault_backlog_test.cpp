// A reply listing hundreds of new pages: the page open in an editor comes down first, the
// status counts what is still to come, and a vault closed halfway stops at once and asks for
// the rest when it opens again.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "remote/remote_vault.h"
#include "remote/tests/remote_vault_fixture.h"

namespace tavrik::remote::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(RemoteVault, ALongListComesDownAfterThePersonsPageAndStopsAtClose) {
    constexpr int kPages = 300;
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const std::string open = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Open.md"}, {"kind", "page"},
                                          {"text", "first"}, {"as", "bob"}})["id"];
    const auto desc = descriptor(server);
    const RemoteTimings t{.long_poll = 1s, .poll_floor = 100ms, .first_backoff = 100ms, .longest_backoff = 200ms};
    auto fs = open_remote(desc, client, t);
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps* ops = (*fs)->as_remote();
    const auto mirror = home / "v1" / "vault";
    ASSERT_TRUE(wait_until([&] { return read(mirror / "Open.md") == "first"; }));
    ASSERT_TRUE(wait_until([&] { return ops->status().kind == SyncStatus::Kind::UpToDate; }));
    ops->page_opened("Open.md");
    ASSERT_TRUE(ops->sync_page("Open.md", "first").has_value());

    // One reply lists the new pages, made first, and the open page's change, made last.
    auto many = [&](const std::string& prefix) {
        server.must({{"cmd", "stall_changes"}, {"on", true}});
        for (int i = 0; i < kPages; ++i)
            server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", prefix + std::to_string(i) + ".md"}, {"kind", "page"},
                         {"text", "page " + std::to_string(i)}, {"as", "bob"}});
        server.must({{"cmd", "fault"}, {"match", "/pages/"}, {"kind", "hold"}, {"count", 1}});
    };
    auto page_gets = [&] {
        std::vector<std::string> out;
        for (const auto& e : server.log()) {
            const std::string path = e["path"];
            if (e["method"] == "GET" && path.find("/pages/") != std::string::npos && path.find("/versions") == std::string::npos)
                out.push_back(path.substr(path.find("/pages/") + 7, path.find('?') - path.find("/pages/") - 7));
        }
        return out;
    };
    const std::size_t gets_before = page_gets().size();
    many("Backlog ");
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", open}, {"name", "Open.md"}, {"kind", "page"}, {"text", "second"},
                 {"as", "bob"}});
    server.must({{"cmd", "stall_changes"}, {"on", false}});
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "held"}})["held"] == 1; }));
    EXPECT_EQ(page_gets().at(gets_before), open) << "the open page first";
    EXPECT_EQ(ops->status(), (SyncStatus{SyncStatus::Kind::Fetching, kPages + 1, {}}));
    server.must({{"cmd", "release"}});
    EXPECT_TRUE(waiter->until([&] { return read(mirror / ("Backlog " + std::to_string(kPages - 1) + ".md")).has_value(); }, 60s));
    EXPECT_TRUE(wait_until([&] { return ops->status().kind == SyncStatus::Kind::UpToDate; }));

    // Closed while the next list comes down: nothing more is fetched, and the next opening
    // asks for the whole list again.
    many("Later ");
    server.must({{"cmd", "stall_changes"}, {"on", false}});
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "held"}})["held"] == 1; }));
    const std::size_t gets_at_close = page_gets().size();
    // Closing ends the held download on this side; the server answers it afterwards.
    fs->reset();
    server.must({{"cmd", "release"}});
    EXPECT_LE(page_gets().size(), gets_at_close + 1) << "the rest of the list was left for the next opening";
    fs = open_remote(desc, client, t);
    ASSERT_TRUE(fs.ok()) << fs.error();
    ops = (*fs)->as_remote();
    for (int i : {0, kPages / 2, kPages - 1})
        EXPECT_TRUE(waiter->until([&] { return read(mirror / ("Later " + std::to_string(i) + ".md")) == "page " + std::to_string(i); }, 60s))
            << i;
}

}  // namespace
}  // namespace tavrik::remote::testing
