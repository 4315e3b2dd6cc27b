// A reply listing hundreds of new pages: the page open in an editor comes down first, the
// status counts what is still to come, and a vault closed halfway stops at once and asks for
// the rest when it opens again.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "remote/remote_vault.h"
#include "remote/tests/remote_vault_fixture.h"

namespace tavrik::remote::testing {
namespace {

using namespace std::chrono_literals;

// The pages the server was asked for, in order.
std::vector<std::string> page_downloads(VaultServer& server);

// A long list of new pages made on the server while no poll answers, each of its downloads
// then held until the test lets it through, one at a time.
class Backlog : public RemoteVault {
protected:
    // The list made and its first download waiting; the downloads asked for before it.
    std::size_t hold_a_long_list(VaultServer& server, int pages) {
        const std::size_t before = page_downloads(server).size();
        server.must({{"cmd", "stall_changes"}, {"on", true}});
        server.must({{"cmd", "many"}, {"vault", "v1"}, {"as", "bob"}, {"count", pages}, {"prefix", "Backlog "}, {"text", "page"}});
        server.must({{"cmd", "fault"}, {"match", "/pages/"}, {"kind", "hold"}, {"count", 100'000}});
        server.must({{"cmd", "stall_changes"}, {"on", false}});
        EXPECT_TRUE(wait_until([&] { return server.must({{"cmd", "held"}})["held"] == 1; }));
        return before;
    }
    // The held downloads let through, one at a time, until the page's is asked for (or the
    // list's end): the downloads asked for since `before`, the page's last.
    std::vector<std::string> release_until(VaultServer& server, std::size_t before, const std::string& page, int most) {
        std::vector<std::string> gets;
        for (int i = 0; i <= most; ++i) {
            if (!wait_until([&] { return server.must({{"cmd", "held"}})["held"] == 1; })) break;
            gets = page_downloads(server);
            gets.erase(gets.begin(), gets.begin() + static_cast<std::ptrdiff_t>(before));
            if (!gets.empty() && gets.back() == page) break;
            server.must({{"cmd", "release"}});
        }
        return gets;
    }
};

std::vector<std::string> page_downloads(VaultServer& server) {
    std::vector<std::string> out;
    for (const auto& e : server.log()) {
        const std::string path = e["path"];
        if (e["method"] == "GET" && path.find("/pages/") != std::string::npos && path.find("/versions") == std::string::npos)
            out.push_back(path.substr(path.find("/pages/") + 7, path.find('?') - path.find("/pages/") - 7));
    }
    return out;
}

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
    auto page_gets = [&] { return page_downloads(server); };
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

// A long list's documents go to their files as they come down and are read back when needed:
// a closed page changed here and by a peer meanwhile merges both edits, each once, whether the
// vault stayed open or was opened again.
TEST_F(RemoteVault, DocumentsSetAsideComeBackWhole) {
    constexpr int kPages = 300;
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    std::vector<std::string> ids;
    for (int i = 0; i < kPages; ++i)
        ids.push_back(server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Page " + std::to_string(i) + ".md"},
                                   {"kind", "page"}, {"text", "page " + std::to_string(i)}, {"as", "bob"}})["id"]);
    const auto desc = descriptor(server);
    const RemoteTimings t{.long_poll = 1s, .poll_floor = 100ms, .first_backoff = 100ms, .longest_backoff = 200ms};
    auto fs = open_remote(desc, client, t);
    ASSERT_TRUE(fs.ok()) << fs.error();
    const auto mirror = home / "v1" / "vault";
    ASSERT_TRUE(waiter->until([&] { return read(mirror / ("Page " + std::to_string(kPages - 1) + ".md")).has_value(); }, 60s));
    ASSERT_TRUE(wait_until([&] { return (*fs)->as_remote()->status().kind == SyncStatus::Kind::UpToDate; }));
    for (const char* how : {"open all along", "opened again"}) {
        SCOPED_TRACE(how);
        if (std::string_view(how) == "opened again") {
            fs->reset();
            fs = open_remote(desc, client, t);
            ASSERT_TRUE(fs.ok()) << fs.error();
            ASSERT_TRUE(wait_until([&] { return (*fs)->as_remote()->status().kind == SyncStatus::Kind::UpToDate; }));
        }
        RemoteVaultOps& ops = *(*fs)->as_remote();
        for (int i : {0, kPages / 2, kPages - 1}) {
            const std::string name = "Page " + std::to_string(i) + ".md";
            const std::string id = ids[static_cast<std::size_t>(i)];
            const std::string was = server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", id}})["text"];
            // The peer's edit stays on the server until this computer's has been made.
            server.must({{"cmd", "stall_changes"}, {"on", true}});
            server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", id}, {"name", name}, {"kind", "page"},
                         {"text", "peer: " + was}, {"as", "bob"}});
            ASSERT_TRUE((*fs)->write(name, was + " and mine").ok());
            EXPECT_TRUE(ops.wait_sent(20s));
            server.must({{"cmd", "stall_changes"}, {"on", false}});
            // The peer's new text and this computer's addition, each once, in either order.
            auto both = [&](const std::string& text) {
                return text == "peer: " + was + " and mine" || text == " and minepeer: " + was;
            };
            EXPECT_TRUE(wait_until([&] { return both(server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", id}})["text"]); }))
                << server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", id}})["text"];
            const std::string on_server = server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", id}})["text"];
            EXPECT_TRUE(wait_until([&] { return read(mirror / name) == on_server; })) << read(mirror / name).value_or("(none)");
        }
    }
}

// While a long list comes down, polls go on between slices of it: a peer's change to a closed
// page this computer holds comes down before the rest of the list, and a new page changed
// again while it waits is fetched once, with its newer text; the status counts each page once.
TEST_F(Backlog, AChangeToAPageHereGoesBeforeALongList) {
    constexpr int kPages = 300;
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const std::string known = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Known.md"}, {"kind", "page"},
                                           {"text", "known"}, {"as", "bob"}})["id"];
    const auto desc = descriptor(server);
    const RemoteTimings t{.long_poll = 1s, .poll_floor = 100ms, .first_backoff = 100ms, .longest_backoff = 200ms};
    auto fs = open_remote(desc, client, t);
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps* ops = (*fs)->as_remote();
    const auto mirror = home / "v1" / "vault";
    ASSERT_TRUE(wait_until([&] { return read(mirror / "Known.md") == "known"; }));
    ASSERT_TRUE(wait_until([&] { return ops->status().kind == SyncStatus::Kind::UpToDate; }));

    const std::size_t gets_before = hold_a_long_list(server, kPages);

    const std::string last_name = "Backlog " + std::to_string(kPages - 1) + ".md";
    std::string last;
    const auto listed = server.must({{"cmd", "nodes"}, {"vault", "v1"}});
    for (const auto& n : listed["nodes"])
        if (n["name"] == last_name) last = n["id"];
    ASSERT_FALSE(last.empty());
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", known}, {"name", "Known.md"}, {"kind", "page"},
                 {"text", "known, changed elsewhere"}, {"as", "bob"}});
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", last}, {"name", last_name}, {"kind", "page"},
                 {"text", "changed while it waited"}, {"as", "bob"}});

    // Let the list's pages through until the known page's download is asked for.
    std::vector<std::string> gets = release_until(server, gets_before, known, kPages);
    ASSERT_FALSE(gets.empty());
    ASSERT_EQ(gets.back(), known) << "the change to a page here waited for the whole list";
    const std::size_t list_done = gets.size() - 1;
    ASSERT_LT(list_done, static_cast<std::size_t>(kPages));
    // What is left of the list, the page changed again counted once, and the known page.
    EXPECT_EQ(ops->status(), (SyncStatus{SyncStatus::Kind::Fetching, kPages - list_done + 1, {}}));
    server.must({{"cmd", "release"}});
    EXPECT_TRUE(wait_until([&] { return read(mirror / "Known.md") == "known, changed elsewhere"; }));
    EXPECT_FALSE(read(mirror / last_name).has_value()) << "the list's end came before the known page";

    server.must({{"cmd", "faults_clear"}});
    server.must({{"cmd", "release"}});
    EXPECT_TRUE(waiter->until([&] { return read(mirror / last_name) == "changed while it waited"; }, 60s));
    EXPECT_TRUE(wait_until([&] { return ops->status().kind == SyncStatus::Kind::UpToDate; }));
    gets = page_downloads(server);
    EXPECT_EQ(std::count(gets.begin(), gets.end(), last), 1) << "a page listed again while it waited is fetched once";
    for (int i : {0, kPages / 2})
        EXPECT_EQ(read(mirror / ("Backlog " + std::to_string(i) + ".md")), "page " + std::to_string(i)) << i;
}

// A page made on the server while a long list comes down is not starved: a later poll lists
// it, and it comes down in the next slice, before the rest of the list's new pages.
TEST_F(Backlog, ANewPageDuringALongListGoesBeforeTheRestOfIt) {
    constexpr int kPages = 300;
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const RemoteTimings t{.long_poll = 1s, .poll_floor = 100ms, .first_backoff = 100ms, .longest_backoff = 200ms};
    auto fs = open_remote(descriptor(server), client, t);
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps* ops = (*fs)->as_remote();
    const auto mirror = home / "v1" / "vault";
    ASSERT_TRUE(wait_until([&] { return ops->status().kind == SyncStatus::Kind::UpToDate; }));
    const std::size_t gets_before = hold_a_long_list(server, kPages);
    const std::string fresh = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Made meanwhile.md"}, {"kind", "page"},
                                           {"text", "made while the list came down"}, {"as", "bob"}})["id"];

    std::vector<std::string> gets = release_until(server, gets_before, fresh, kPages);
    ASSERT_FALSE(gets.empty());
    ASSERT_EQ(gets.back(), fresh) << "the new page waited for the whole list";
    EXPECT_LT(gets.size() - 1, static_cast<std::size_t>(kPages / 2)) << "the new page waited behind most of the list";
    server.must({{"cmd", "release"}});
    EXPECT_TRUE(wait_until([&] { return read(mirror / "Made meanwhile.md") == "made while the list came down"; }));
    server.must({{"cmd", "faults_clear"}});
    server.must({{"cmd", "release"}});
    EXPECT_TRUE(waiter->until([&] { return read(mirror / ("Backlog " + std::to_string(kPages - 1) + ".md")).has_value(); }, 60s));
    EXPECT_TRUE(wait_until([&] { return ops->status().kind == SyncStatus::Kind::UpToDate; }));
    gets = page_downloads(server);
    EXPECT_EQ(std::count(gets.begin(), gets.end(), fresh), 1);
}

}  // namespace
}  // namespace tavrik::remote::testing
