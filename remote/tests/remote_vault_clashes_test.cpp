// A remote vault changed here and elsewhere at once: two computers on one server, the same
// place made twice, refusals, deletions against edits, and replies older than this computer's
// own writes.

#include "remote/remote_vault.h"

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "remote/tests/remote_vault_fixture.h"
#include "shared/hex.h"

namespace tavrik::remote::testing {
namespace {

using namespace std::chrono_literals;

// Two computers of the same team on one server: each makes, edits, renames and deletes; after
// both have sent, both mirrors and the server hold the same texts.
TEST_F(RemoteVault, TwoComputersMeetOnTheServer) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto ann = signed_in(server);
    server.must({{"cmd", "user"}, {"name", "bob@example.org"}, {"password", "pw2"}});
    server.must({{"cmd", "role"}, {"user", "bob@example.org"}, {"vault", "v1"}, {"role", "editor"}});
    auto bob = std::make_shared<Client>(server.address(), KeptEntry(keychain, "k2"),
                                        ClientConfig{.timeout = 5000ms, .long_poll_extra = 1000ms});
    ASSERT_TRUE(bob->sign_in("bob@example.org", "pw2", {"e", "laptop"}).ok());
    const std::string page = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Shared.md"}, {"kind", "page"},
                                          {"text", "one\ntwo\nthree\n"}, {"as", "bob"}})["id"];

    auto place = [&](const std::string& who) {
        const auto path = home / who / "v1" / "Team.tremote";
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << write_remote_json({server.address(), "v1", "Team", ""});
        return path;
    };
    auto a = open_remote(place("a"), ann, {.long_poll = 1s});
    auto b = open_remote(place("b"), bob, {.long_poll = 1s});
    ASSERT_TRUE(a.ok() && b.ok());
    const auto mirror_a = home / "a" / "v1" / "vault", mirror_b = home / "b" / "v1" / "vault";
    ASSERT_TRUE(wait_until([&] { return read(mirror_a / "Shared.md") && read(mirror_b / "Shared.md"); }));

    // New notes, a folder and a picture from one side reach the other.
    ASSERT_TRUE((*a)->create_dir_all("Ideas").ok());
    ASSERT_TRUE((*a)->write("Ideas/Spark.md", "# Spark\n").ok());
    ASSERT_TRUE((*a)->write("Ideas/dot.png", std::string("\x89PNG\0bytes", 11)).ok());
    EXPECT_TRUE((*a)->as_remote()->wait_sent(8s));
    EXPECT_TRUE(wait_until([&] { return read(mirror_b / "Ideas" / "Spark.md") == "# Spark\n"; }));
    EXPECT_TRUE(wait_until([&] { return read(mirror_b / "Ideas" / "dot.png") == std::string("\x89PNG\0bytes", 11); }));

    // Both edit one page at once: neither edit is lost.
    ASSERT_TRUE((*a)->write("Shared.md", "one (ann)\ntwo\nthree\n").ok());
    ASSERT_TRUE((*b)->write("Shared.md", "one\ntwo\nthree (bob)\n").ok());
    EXPECT_TRUE((*a)->as_remote()->wait_sent(8s));
    EXPECT_TRUE((*b)->as_remote()->wait_sent(8s));
    const std::string merged = "one (ann)\ntwo\nthree (bob)\n";
    auto server_text = [&] { return server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", page}})["text"].get<std::string>(); };
    EXPECT_TRUE(wait_until([&] { return server_text() == merged; })) << server_text();
    EXPECT_TRUE(wait_until([&] { return read(mirror_a / "Shared.md") == merged; })) << read(mirror_a / "Shared.md").value_or("");
    EXPECT_TRUE(wait_until([&] { return read(mirror_b / "Shared.md") == merged; })) << read(mirror_b / "Shared.md").value_or("");

    // A rename and a delete travel too.
    ASSERT_TRUE((*b)->rename("Ideas/Spark.md", "Spark.md").ok());
    ASSERT_TRUE((*b)->remove("Ideas/dot.png").ok());
    EXPECT_TRUE((*b)->as_remote()->wait_sent(8s));
    EXPECT_TRUE(wait_until([&] { return read(mirror_a / "Spark.md") == "# Spark\n"; }));
    EXPECT_TRUE(wait_until([&] { return !std::filesystem::exists(mirror_a / "Ideas" / "dot.png"); }));

    // Written while the vault was closed (or before a crash saved the state): sent at the next
    // opening; a note changed here under a folder deleted on the server meanwhile survives.
    ASSERT_TRUE((*a)->write("Trip/List.md", "- tent\n").ok());
    EXPECT_TRUE((*a)->as_remote()->wait_sent(8s));
    ASSERT_TRUE(wait_until([&] { return read(mirror_b / "Trip" / "List.md") == "- tent\n"; }));
    a->reset();
    std::ofstream(mirror_a / "Offline.md") << "typed offline";
    std::ofstream(mirror_a / "Trip" / "List.md") << "- tent\n- stove\n";
    ASSERT_TRUE((*b)->remove("Trip").ok());
    EXPECT_TRUE((*b)->as_remote()->wait_sent(8s));
    a = open_remote(place("a"), ann, {.long_poll = 1s});
    ASSERT_TRUE(a.ok());
    EXPECT_TRUE(wait_until([&] { return read(mirror_b / "Offline.md") == "typed offline"; }));
    EXPECT_TRUE(wait_until([&] { return read(mirror_b / "Trip" / "List.md") == "- tent\n- stove\n"; }))
        << read(mirror_b / "Trip" / "List.md").value_or("(none)");
    EXPECT_EQ(read(mirror_a / "Trip" / "List.md"), "- tent\n- stove\n");
    EXPECT_EQ((*a)->as_remote()->take_notices(),
              (std::vector<std::string>{"“List.md” was deleted on the server while you were changing it. It's been kept."}));

    // A picture changed on both computers: the server keeps the first to arrive, and the later
    // one's bytes stay beside it as "(this computer)".
    ASSERT_TRUE((*b)->write("pic.png", "first").ok());
    EXPECT_TRUE((*b)->as_remote()->wait_sent(8s));
    ASSERT_TRUE(wait_until([&] { return read(mirror_a / "pic.png") == "first"; }));
    a->reset();
    ASSERT_TRUE((*b)->write("pic.png", "bob's").ok());
    EXPECT_TRUE((*b)->as_remote()->wait_sent(8s));
    std::ofstream(mirror_a / "pic.png", std::ios::trunc) << "ann's";
    a = open_remote(place("a"), ann, {.long_poll = 1s});
    ASSERT_TRUE(a.ok());
    EXPECT_TRUE(wait_until([&] { return read(mirror_a / "pic (this computer).png") == "ann's"; }));
    EXPECT_TRUE(wait_until([&] { return read(mirror_a / "pic.png") == "bob's"; })) << read(mirror_a / "pic.png").value_or("");
    EXPECT_TRUE(wait_until([&] { return read(mirror_b / "pic (this computer).png") == "ann's"; }));
    EXPECT_EQ(read(mirror_b / "pic.png"), "bob's");
    EXPECT_EQ((*a)->as_remote()->take_notices(),
              (std::vector<std::string>{"“pic.png” was changed by someone else too. Theirs keeps the name, and yours is "
                                        "beside it as “pic (this computer).png”."}));
    EXPECT_TRUE((*b)->as_remote()->take_notices().empty());
}

// Made here while the vault was closed and on the server meanwhile, at the same place: the same
// thing is taken as the server's, different things keep this computer's beside the server's.
TEST_F(RemoteVault, MadeHereAndOnTheServerBoth) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const auto desc = descriptor(server);
    const auto mirror = home / "v1" / "vault";
    {
        auto fs = open_remote(desc, client, {.long_poll = 1s});
        ASSERT_TRUE(fs.ok());
        ASSERT_TRUE(wait_until([&] { return (*fs)->as_remote()->status().kind == SyncStatus::Kind::UpToDate; }));
    }
    struct Case {
        const char* name;
        const char* kind;
        std::string here, theirs;
        std::optional<std::string> copy;  // where this computer's bytes end up
    };
    const Case cases[] = {
        {"Same.md", "page", "same text", "same text", std::nullopt},
        {"Diff.md", "page", "mine", "theirs", "Diff (this computer).md"},
        {"dot.png", "file", "AAA", "AAA", std::nullopt},
        {"photo.png", "file", "mine", "theirs", "photo (this computer 2).png"},
    };
    auto write = [](const std::filesystem::path& p, const std::string& bytes) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    };
    write(mirror / "photo (this computer).png", "an older copy");
    write(mirror / "Ideas" / "a.md", "in a folder made on both");
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Ideas"}, {"kind", "folder"}, {"as", "bob"}});
    for (const Case& c : cases) {
        write(mirror / c.name, c.here);
        nlohmann::json put = {{"cmd", "put"}, {"vault", "v1"}, {"name", c.name}, {"kind", c.kind}, {"as", "bob"}};
        if (std::string_view(c.kind) == "page") put["text"] = c.theirs;
        else put["bytes_hex"] = hex_encode(c.theirs);
        server.must(put);
    }
    auto fs = open_remote(desc, client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok());
    EXPECT_TRUE(wait_until([&] { return read(mirror / "Diff.md") == "theirs" && read(mirror / "photo.png") == "theirs"; }));
    EXPECT_TRUE((*fs)->as_remote()->wait_sent(8s));
    std::vector<std::string> notices = (*fs)->as_remote()->take_notices();
    std::map<std::string, int> on_server;
    const nlohmann::json nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
    for (const auto& n : nodes) ++on_server[n["name"].get<std::string>()];
    for (const Case& c : cases) {
        EXPECT_EQ(read(mirror / c.name), c.theirs) << c.name;
        EXPECT_EQ(on_server[c.name], 1) << c.name;
        const std::string told = "“" + std::string(c.name) + "” was made here and on the server both. Yours is beside it as “" +
                                 c.copy.value_or("") + "”.";
        EXPECT_EQ(std::count(notices.begin(), notices.end(), told), c.copy ? 1 : 0) << c.name;
        if (c.copy) {
            EXPECT_EQ(read(mirror / *c.copy), c.here) << c.name;
            EXPECT_EQ(on_server[*c.copy], 1) << c.name;
        }
    }
    EXPECT_EQ(notices.size(), 2u);
    // The window hears where the copies went, so a tab of one follows it.
    const std::vector<std::pair<std::string, std::string>> moves = (*fs)->as_remote()->take_moves();
    EXPECT_EQ(std::set(moves.begin(), moves.end()), (std::set<std::pair<std::string, std::string>>{
                                                        {"Diff.md", "Diff (this computer).md"},
                                                        {"photo.png", "photo (this computer 2).png"}}));
    EXPECT_EQ(on_server["Ideas"], 1);
    EXPECT_EQ(on_server["a.md"], 1);
    EXPECT_EQ(read(mirror / "Ideas" / "a.md"), "in a folder made on both");
}

// The server's refusals of one change, each told to the user once.
TEST_F(RemoteVault, RefusalsOfOneChange) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const std::string gone = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Gone.md"}, {"kind", "page"},
                                          {"text", "old"}, {"as", "bob"}})["id"];
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok());
    const auto mirror = home / "v1" / "vault";
    ASSERT_TRUE(wait_until([&] { return read(mirror / "Gone.md") == "old"; }));
    struct Case {
        const char* note;
        nlohmann::json fault;
        std::string notice;
        bool on_server;  // in the end, with the text written here
    };
    const Case cases[] = {
        // Deleted on the server as it was changed here, before a poll told: its update is
        // answered 410.
        {"Gone.md", nullptr, "“Gone.md” was deleted on the server while you were changing it. It's been kept.", true},
        {"Odd.md", {{"match", "/nodes/"}, {"status", 409}, {"body", R"({"error":"Not kept here.","code":"kind"})"}},
         "“Odd.md” stays on this computer: remote vaults keep notes, pictures, boards and drawings for now.", false},
        {"Bad.md", {{"match", "/nodes/"}, {"status", 422}, {"body", R"({"error":"That name is refused."})"}},
         "“Bad.md” wasn't sent: That name is refused.", false},
    };
    for (const Case& c : cases) {
        if (c.fault.is_null()) {
            server.must({{"cmd", "stall_changes"}, {"on", true}});
            server.must({{"cmd", "delete"}, {"vault", "v1"}, {"id", gone}, {"as", "bob"}});
        } else {
            nlohmann::json fault = c.fault;
            fault["cmd"] = "fault";
            fault["kind"] = "status";
            server.must(fault);
        }
        ASSERT_TRUE((*fs)->write(c.note, std::string("new ") + c.note).ok());
        std::vector<std::string> told;
        wait_until([&] {
            for (std::string& t : (*fs)->as_remote()->take_notices()) told.push_back(std::move(t));
            return !told.empty();
        });
        EXPECT_EQ(told, std::vector<std::string>{c.notice}) << c.note;
        EXPECT_TRUE((*fs)->as_remote()->wait_sent(8s)) << c.note;
        if (c.fault.is_null()) server.must({{"cmd", "stall_changes"}, {"on", false}});
        bool sent = false;
        const nlohmann::json nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
        for (const auto& n : nodes)
            if (n["name"] == c.note)
                sent = server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", n["id"]}})["text"] == std::string("new ") + c.note;
        EXPECT_EQ(sent, c.on_server) << c.note;
        EXPECT_EQ(read(mirror / c.note), std::string("new ") + c.note) << c.note;
    }
}

// A deletion carries what this computer last saw: a page changed on another computer since
// then comes back with that computer's text, and the user is told.
TEST_F(RemoteVault, ADeleteLosesToAChangeMadeElsewhere) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const std::string page = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Plan.md"}, {"kind", "page"},
                                          {"text", "first"}, {"as", "bob"}})["id"];
    const std::string folder = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Old"}, {"kind", "folder"}})["id"];
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"parent", folder}, {"name", "Inside.md"}, {"kind", "page"}, {"text", "x"}});
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok());
    const auto mirror = home / "v1" / "vault";
    ASSERT_TRUE(wait_until([&] { return read(mirror / "Plan.md") == "first" && read(mirror / "Old" / "Inside.md"); }));

    // A folder with a note in it goes in one deletion that names both.
    ASSERT_TRUE((*fs)->remove("Old/Inside.md").ok());
    ASSERT_TRUE((*fs)->remove("Old").ok());
    EXPECT_TRUE((*fs)->as_remote()->wait_sent(8s));
    EXPECT_EQ(server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"].size(), 1u);

    // This computer doesn't hear of bob's change before its deletion goes.
    server.must({{"cmd", "fault"}, {"match", "/changes"}, {"kind", "stall"}, {"count", 1}});
    // The long poll running now ends; the next one stalls.
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "faults"}})["faults"] == 0; }));
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", page}, {"name", "Plan.md"}, {"kind", "page"},
                 {"text", "second"}, {"as", "bob"}});
    ASSERT_TRUE((*fs)->remove("Plan.md").ok());
    EXPECT_TRUE(wait_until([&] { return read(mirror / "Plan.md") == "second"; })) << read(mirror / "Plan.md").value_or("(none)");
    EXPECT_EQ(server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", page}})["text"], "second");
    EXPECT_EQ((*fs)->as_remote()->take_notices(),
              (std::vector<std::string>{"“Plan.md” was changed on another computer after it was deleted here, so it's been kept."}));
    EXPECT_TRUE((*fs)->as_remote()->wait_sent(8s));
}

// A folder moved into another while the server was refusing, then the other deleted: the
// moved folder still sits elsewhere on the server, so it is deleted there on its own rather
// than taken as covered by the outer folder's deletion.
TEST_F(RemoteVault, AFolderMovedInBeforeItsNewParentWentIsDeletedToo) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", "a-outer"}, {"name", "Outer"}, {"kind", "folder"}});
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", "b-moved"}, {"name", "Moved"}, {"kind", "folder"}});
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", "c-note"}, {"parent", "b-moved"}, {"name", "n.md"},
                 {"kind", "page"}, {"text", "inside"}});
    auto clock = std::make_shared<TestClock>(std::set<Pause>{});
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s, .clock = clock});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    ASSERT_TRUE(wait_until([&] { return read(home / "v1" / "vault" / "Moved" / "n.md") == "inside"; }));

    server.must({{"cmd", "fault"}, {"match", "/nodes/"}, {"kind", "status"}, {"status", 503}, {"count", 1},
                 {"body", R"({"error":"Busy."})"}});
    ASSERT_TRUE((*fs)->rename("Moved", "Outer/Moved").ok());
    ASSERT_TRUE((*fs)->remove("Outer/Moved/n.md").ok());
    ASSERT_TRUE((*fs)->remove("Outer/Moved").ok());
    ASSERT_TRUE((*fs)->remove("Outer").ok());
    EXPECT_TRUE(ops.wait_sent(20s));
    EXPECT_TRUE(server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"].empty());
}

// A folder deleted here while someone else adds a note to it: the server refuses the deletion,
// the folder comes back with both notes, and the user is told.
TEST_F(RemoteVault, AFolderDeletedHereWhileSomeoneAddedToItIsKept) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", "trip"}, {"name", "Trip"}, {"kind", "folder"}});
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", "day1"}, {"parent", "trip"}, {"name", "Day one.md"},
                 {"kind", "page"}, {"text", "one"}});
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    const auto mirror = home / "v1" / "vault";
    ASSERT_TRUE(wait_until([&] { return read(mirror / "Trip" / "Day one.md") == "one"; }));

    server.must({{"cmd", "fault"}, {"match", "/nodes/trip"}, {"kind", "hold"}});
    // One call deletes the folder with its note, as the file tree does, so the sync thread
    // can't send the note's deletion on its own first.
    ASSERT_TRUE((*fs)->remove("Trip").ok());
    ASSERT_FALSE(std::filesystem::exists(mirror / "Trip" / "Day one.md"));
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "held"}})["held"] == 1; }));
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", "day2"}, {"parent", "trip"}, {"name", "Day two.md"},
                 {"kind", "page"}, {"text", "two"}, {"as", "bob"}});
    server.must({{"cmd", "release"}});
    EXPECT_TRUE(wait_until([&] { return read(mirror / "Trip" / "Day two.md") == "two"; }));
    EXPECT_TRUE(wait_until([&] { return read(mirror / "Trip" / "Day one.md") == "one"; }));
    EXPECT_TRUE(ops.wait_sent(10s));
    EXPECT_EQ(server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"].size(), 3u);
    EXPECT_EQ(ops.take_notices(),
              (std::vector<std::string>{"“Trip” was changed on another computer after it was deleted here, so it's been kept."}));
}

// A picture written here while the server's copy of it is on its way: the download never
// writes over it, and the bytes made here stay in the mirror.
TEST_F(RemoteVault, ADownloadNeverWritesOverAFileChangedWhileItCame) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));

    server.must({{"cmd", "fault"}, {"match", "/files/"}, {"kind", "hold"}});
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "pic.png"}, {"kind", "file"},
                 {"bytes_hex", hex_encode(std::string_view("theirs"))}, {"as", "bob"}});
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "held"}})["held"] == 1; }));
    ASSERT_TRUE((*fs)->write("pic.png", "mine").ok());
    server.must({{"cmd", "release"}});
    EXPECT_TRUE(ops.wait_sent(10s));
    const auto mirror = home / "v1" / "vault";
    bool kept = false;
    for (const auto& e : std::filesystem::directory_iterator(mirror)) kept = kept || read(e.path()) == "mine";
    EXPECT_TRUE(kept) << "the picture written here was lost";
}

// A reply the server made before this computer's own writes, reaching it after them: the
// picture made here stays with its move, and nothing is taken as deleted on the server. With
// `rename_in_flight` the move's request is on its way as the reply comes.
class OlderReply : public RemoteVault {
protected:
    void check(bool rename_in_flight) {
        VaultServer server;
        TAVRIK_START_VAULT_SERVER(server);
        auto client = signed_in(server);
        auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
        ASSERT_TRUE(fs.ok());
        RemoteVaultOps& ops = *(*fs)->as_remote();
        ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));
        auto held = [&] { return server.must({{"cmd", "held"}})["held"].get<int>(); };
        // The next change list is made now, while the vault is empty, and sent once released.
        server.must({{"cmd", "fault"}, {"match", "/changes"}, {"kind", "late"}});
        ASSERT_TRUE(wait_until([&] { return held() == 1; }));
        ASSERT_TRUE((*fs)->write("dot.png", "picture bytes").ok());
        ASSERT_TRUE(ops.wait_sent(8s));
        if (rename_in_flight) {
            server.must({{"cmd", "fault"}, {"match", "/nodes/"}, {"kind", "hold"}});
            ASSERT_TRUE((*fs)->rename("dot.png", "moved.png").ok());
            ASSERT_TRUE(wait_until([&] { return held() == 2; }));
        }
        // The poll after the older reply waits, so nothing newer mends what that reply did.
        server.must({{"cmd", "fault"}, {"match", "/changes"}, {"kind", "hold"}});
        const std::uint64_t before = ops.revision();
        server.must({{"cmd", "release"}});
        ASSERT_TRUE(wait_until([&] { return ops.revision() > before; }));
        const auto mirror = home / "v1" / "vault";
        if (!rename_in_flight) {
            EXPECT_EQ(read(mirror / "dot.png"), "picture bytes");
            ASSERT_TRUE((*fs)->rename("dot.png", "moved.png").ok());
        }
        EXPECT_TRUE(ops.wait_sent(8s));
        EXPECT_EQ(read(mirror / "moved.png"), "picture bytes");
        EXPECT_FALSE(std::filesystem::exists(mirror / "dot.png"));
        EXPECT_TRUE(ops.take_notices().empty());
        server.must({{"cmd", "release"}});
        const nlohmann::json nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0]["name"], "moved.png");
        EXPECT_TRUE(ops.take_notices().empty());
    }
};

TEST_F(OlderReply, AfterTheNewPictureWasSent) { check(false); }

TEST_F(OlderReply, WhileItsMoveIsSent) { check(true); }

}  // namespace
}  // namespace tavrik::remote::testing
