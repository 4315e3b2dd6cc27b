// Another program writing into the mirror of a connected vault: its appended lines, new notes
// and removals reach the server, and a peer's edits of the same note merge with them in the
// file rather than writing over them.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "remote/remote_vault.h"
#include "remote/tests/remote_vault_fixture.h"

namespace tavrik::remote::testing {
namespace {

using namespace std::chrono_literals;

std::optional<std::string> node_named(VaultServer& server, const std::string& name) {
    const nlohmann::json listed = server.must({{"cmd", "nodes"}, {"vault", "v1"}});
    for (const auto& n : listed["nodes"])
        if (n["name"] == name) return n["id"].get<std::string>();
    return std::nullopt;
}

std::string server_text(VaultServer& server, const std::string& name) {
    const std::optional<std::string> id = node_named(server, name);
    return id ? server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", *id}})["text"].get<std::string>() : "";
}

bool holds_all(const std::optional<std::string>& text, const std::vector<std::string>& lines) {
    if (!text) return false;
    for (const std::string& line : lines)
        if (text->find(line + "\n") == std::string::npos) return false;
    return true;
}

TEST_F(RemoteVault, AnotherProgramsWritesInTheMirrorReachTheServerAndAreNeverWrittenOver) {
    struct Case {
        const char* name;
        bool told;       // the window's watcher names the changed paths
        bool told_all;   // it says only that anything may have changed
        bool peer;       // a peer appends to the same note meanwhile
    };
    const Case cases[] = {
        {"told, alone", true, false, false},
        {"told, with a peer", true, false, true},
        {"told everything, with a peer", false, true, true},
        {"not told yet, with a peer", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home / "v1");  // each case syncs afresh
        VaultServer server;
        TAVRIK_START_VAULT_SERVER(server);
        auto client = signed_in(server);
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Log.md"}, {"kind", "page"}, {"text", "start\n"}, {"as", "bob"}});
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Old.md"}, {"kind", "page"}, {"text", "old\n"}, {"as", "bob"}});
        auto clock = std::make_shared<TestClock>();
        clock->watch(waiter);
        auto fs = open_remote(descriptor(server), client,
                              {.long_poll = 1s, .poll_floor = 100ms, .first_backoff = 100ms, .longest_backoff = 200ms,
                               .clock = clock});
        ASSERT_TRUE(fs.ok()) << fs.error();
        RemoteVaultOps& ops = *(*fs)->as_remote();
        const auto mirror = home / "v1" / "vault";
        ASSERT_TRUE(wait_until([&] { return read(mirror / "Log.md") == "start\n" && read(mirror / "Old.md") == "old\n"; }));
        ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));

        auto tell = [&](std::vector<std::string> paths) {
            if (c.told_all) ops.mirror_changed({}, true);
            else if (c.told) ops.mirror_changed(std::move(paths), false);
        };
        std::vector<std::string> outside, peer, made;
        for (int i = 0; i < 12; ++i) {
            outside.push_back("outside " + std::to_string(i));
            std::ofstream(mirror / "Log.md", std::ios::app) << outside.back() << "\n";
            tell({"Log.md"});
            if (c.peer) {
                peer.push_back("peer " + std::to_string(i));
                server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", *node_named(server, "Log.md")}, {"name", "Log.md"},
                             {"kind", "page"}, {"append", peer.back() + "\n"}, {"as", "bob"}});
                // The peer's edit comes down before the next line is written.
                ASSERT_TRUE(waiter->until([&] { return holds_all(read(mirror / "Log.md"), peer); }, 10s))
                    << *read(mirror / "Log.md");
            }
            if (i % 4 == 0 && (c.told || c.told_all)) {
                made.push_back("New " + std::to_string(i) + ".md");
                std::filesystem::create_directories(mirror / "made");
                std::ofstream(mirror / "made" / made.back()) << "made " << i << "\n";
                tell({"made/" + made.back()});
            }
        }
        if (c.told || c.told_all) {
            std::filesystem::remove(mirror / "Old.md");
            tell({"Old.md"});
        }
        // Nothing is written over: every line stays in the file, and reaches the server.
        std::vector<std::string> all = outside;
        all.insert(all.end(), peer.begin(), peer.end());
        all.push_back("start");
        if (c.told || c.told_all || c.peer) {
            EXPECT_TRUE(waiter->until([&] { return holds_all(server_text(server, "Log.md"), all); }, 15s))
                << server_text(server, "Log.md");
        }
        EXPECT_TRUE(holds_all(read(mirror / "Log.md"), all)) << *read(mirror / "Log.md");
        for (const std::string& name : made)
            EXPECT_TRUE(waiter->until([&] { return node_named(server, name).has_value(); }, 10s)) << name;
        if (c.told || c.told_all) {
            // Told as a removal, it is a deletion; among changes too many to list, a missing
            // file may be the whole copy going, and the server keeps it.
            if (c.told) EXPECT_TRUE(waiter->until([&] { return !node_named(server, "Old.md"); }, 10s));
            else EXPECT_TRUE(node_named(server, "Old.md").has_value());
            EXPECT_TRUE(waiter->until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate && ops.unsent_count() == 0; }));
            // Each line once, on the server as in the file.
            const std::string text = server_text(server, "Log.md");
            for (const std::string& line : all) EXPECT_EQ(text.find(line + "\n"), text.rfind(line + "\n")) << line;
            EXPECT_TRUE(waiter->until([&] { return read(mirror / "Log.md") == server_text(server, "Log.md"); }));
        }
        (*fs).reset();
        close_remote_vaults();
    }
}

// The whole copy deleted (the window opens the vault again to fetch it), or a file whose
// download never came: nothing goes from the server for it.
TEST_F(RemoteVault, AMirrorFileThatWasNeverThereOrWentWithTheCopyIsNoDeletion) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "A.md"}, {"kind", "page"}, {"text", "a\n"}, {"as", "bob"}});
    const auto mirror = home / "v1" / "vault";
    {
        auto fs = open_remote(descriptor(server), client, {.long_poll = 1s, .poll_floor = 100ms, .first_backoff = 100ms});
        ASSERT_TRUE(fs.ok()) << fs.error();
        RemoteVaultOps& ops = *(*fs)->as_remote();
        ASSERT_TRUE(wait_until([&] { return read(mirror / "A.md") == "a\n"; }));
        std::filesystem::remove_all(mirror);
        ops.mirror_changed({"A.md", "Never.md"}, false);
        ASSERT_TRUE((*fs)->flush().ok());
        EXPECT_TRUE(ops.wait_sent(5s));
        EXPECT_EQ(ops.unsent_count(), 0u);
        (*fs).reset();
        close_remote_vaults();
    }
    // Opened again over the copy made anew, still told of the removals.
    std::filesystem::create_directories(mirror);
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s, .poll_floor = 100ms, .first_backoff = 100ms});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    ops.mirror_changed({"A.md"}, false);
    EXPECT_TRUE(wait_until([&] { return read(mirror / "A.md") == "a\n"; }));
    EXPECT_TRUE(ops.wait_sent(5s));
    EXPECT_TRUE(node_named(server, "A.md").has_value());
    EXPECT_EQ(server_text(server, "A.md"), "a\n");
}

// A note open in an editor: the other program's change reaches the editor as others' edits,
// merged with the editor's typing and a peer's, and the file the editor writes keeps it.
TEST_F(RemoteVault, AnotherProgramsChangeOfAnOpenNoteReachesItsEditor) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Open.md"}, {"kind", "page"}, {"text", "one\n"}, {"as", "bob"}});
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s, .poll_floor = 100ms, .first_backoff = 100ms});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    ops.set_remote_waker([w = waiter] { w->signal(); });
    const auto mirror = home / "v1" / "vault";
    ASSERT_TRUE(wait_until([&] { return read(mirror / "Open.md") == "one\n"; }));
    ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));

    // The editor: its text, others' edits applied to it, its saves written through the vault.
    std::string editor = "one\n";
    ops.page_opened("Open.md");
    auto sync = [&](bool typed) {
        std::optional<LiveSync> got = ops.sync_page("Open.md", typed ? std::optional(editor) : std::nullopt);
        if (!got) return;
        for (auto e = got->changes.rbegin(); e != got->changes.rend(); ++e)
            editor.replace(e->from.value, e->to.value - e->from.value, e->text);  // ASCII: chars are bytes
    };
    sync(true);
    editor += "typed\n";
    sync(true);
    ASSERT_TRUE((*fs)->write("Open.md", editor).ok());
    std::ofstream(mirror / "Open.md", std::ios::app) << "outside\n";
    EXPECT_EQ(ops.take_in_file("Open.md"), std::optional(true));
    sync(false);
    EXPECT_EQ(editor, "one\ntyped\noutside\n");
    ASSERT_TRUE((*fs)->write("Open.md", editor).ok());
    EXPECT_TRUE(waiter->until([&] {
        sync(false);
        return server_text(server, "Open.md") == "one\ntyped\noutside\n";
    }, 15s)) << server_text(server, "Open.md");
    EXPECT_EQ(ops.take_in_file("Open.md"), std::optional(false));  // nothing new in it
    ops.page_closed("Open.md");
    EXPECT_EQ(ops.take_in_file("Open.md"), std::nullopt);
}

}  // namespace
}  // namespace tavrik::remote::testing
