// A remote vault's mirror following the loopback vault server.

#include "remote/remote_vault.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "remote/tests/test_clock.h"
#include "remote/tests/vault_server.h"
#include "shared/hex.h"
#include "shared/private_temp_dir.h"

namespace tavrik::remote {
namespace {

using testing::TestClock;
using testing::VaultServer;
using testing::Waiter;
using namespace std::chrono_literals;

TEST(NodePaths, SkipsNamesThatCantBeFilesAndCycles) {
    std::map<std::string, Local> nodes;
    auto add = [&](std::string id, std::optional<std::string> parent, std::string name, NodeKind kind = NodeKind::Page) {
        nodes[id] = Local{.parent = std::move(parent), .name = std::move(name), .kind = kind};
    };
    add("f", std::nullopt, "Folder", NodeKind::Folder);
    add("a", "f", "a.md");
    add("up", std::nullopt, "..");
    add("trash", std::nullopt, ".trash", NodeKind::Folder);
    add("in-trash", "trash", "x.md");
    add("slash", "f", "a/.b");
    add("nul", "f", std::string("n\0x.md", 6));
    add("back", "f", "b\\c.md");
    add("c1", "c2", "one", NodeKind::Folder);
    add("c2", "c1", "two", NodeKind::Folder);
    add("under-cycle", "c1", "x.md");
    add("orphan", "missing", "x.md");
    add("in-page", "a", "x.md");
    const auto paths = node_paths(nodes);
    EXPECT_EQ(paths, (std::map<std::string, std::string>{{"f", "Folder"}, {"a", "Folder/a.md"}}));
}

TEST(KindFitsPath, FollowsTheFileName) {
    struct Case {
        const char* path;
        NodeKind kind;
        bool fits;
    };
    const Case cases[] = {
        {"a/Plan.md", NodeKind::Page, true},         {"Plan.MARKDOWN", NodeKind::Page, true},
        {"notes.txt", NodeKind::Page, true},         {"Plan.md", NodeKind::File, false},
        {"dot.PNG", NodeKind::File, true},           {"dot.png", NodeKind::Page, false},
        {"sketch.excalidraw", NodeKind::File, true}, {"plan.canvas", NodeKind::File, true},
        {"doc.pdf", NodeKind::File, false},          {"doc.pdf", NodeKind::Page, false},
        {"doc.pdf", NodeKind::Folder, true},         {"no extension", NodeKind::Folder, true},
    };
    for (const Case& c : cases) EXPECT_EQ(kind_fits_path(c.path, c.kind), c.fits) << c.path;
}

class RemoteVault : public ::testing::Test {
protected:
    std::shared_ptr<MemorySecretStore> keychain = std::make_shared<MemorySecretStore>();
    std::filesystem::path home = private_temp_dir("tavrik-remote-vault").value();
    // The vault's detached threads may still be finishing a write as the folder goes: a file
    // gone mid-walk is tried again rather than thrown.
    ~RemoteVault() override {
        std::error_code ec;
        waiter->until([&] {
            std::filesystem::remove_all(home, ec);
            return !ec;
        }, 1000ms);
    }

    std::filesystem::path descriptor(const VaultServer& server) {
        const auto path = home / "v1" / "Team.tremote";
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << write_remote_json({server.address(), "v1", "Team", ""});
        return path;
    }
    std::shared_ptr<Client> signed_in(VaultServer& server) {
        server.add_team();
        auto c = std::make_shared<Client>(server.address(), KeptEntry(keychain, "k"),
                                          ClientConfig{.timeout = 5000ms, .long_poll_extra = 1000ms});
        EXPECT_TRUE(c->sign_in("ann@example.org", "pw", {"d", "desk"}).ok());
        return c;
    }
    static std::optional<std::string> read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();
    bool wait_until(const std::function<bool()>& ok) { return waiter->until(ok); }
};

TEST_F(RemoteVault, MirrorsTheServerAndFollowsItsChanges) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const std::string folder = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Plans"}, {"kind", "folder"}})["id"];
    const std::string page = server.must({{"cmd", "put"}, {"vault", "v1"}, {"parent", folder}, {"name", "Q3.md"},
                                          {"kind", "page"}, {"text", "# Q3\nShip it."}, {"as", "bob"}})["id"];
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "dot.png"}, {"kind", "file"},
                 {"bytes_hex", hex_encode(std::string_view("\x89PNG not really"))}});
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", ".."}, {"kind", "page"}, {"text", "hostile"}});

    const auto desc = descriptor(server);
    auto clock = std::make_shared<TestClock>();
    auto fs = open_remote(desc, client, {.long_poll = 1s, .clock = clock});
    ASSERT_TRUE(fs.ok()) << fs.error();
    const auto mirror = home / "v1" / "vault";
    EXPECT_TRUE(wait_until([&] { return read(mirror / "Plans" / "Q3.md") == "# Q3\nShip it."; }));
    EXPECT_TRUE(wait_until([&] { return read(mirror / "dot.png") == "\x89PNG not really"; }));
    EXPECT_FALSE(std::filesystem::exists(home / "v1" / "..md"));

    // The server's versions: none at first while the worker fetches, then bob's run of writing.
    std::atomic<int> woken = 0;
    (*fs)->as_remote()->set_remote_waker([&] { ++woken; });
    EXPECT_TRUE(wait_until([&] { return !(*fs)->as_remote()->page_versions("Plans/Q3.md").empty(); }));
    const auto versions = (*fs)->as_remote()->page_versions("Plans/Q3.md");
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].author, "bob");
    EXPECT_GT(versions[0].ended, 1'700'000'000u);
    EXPECT_LT(versions[0].ended, 4'000'000'000u) << "seconds, not the server's milliseconds";
    EXPECT_GT(woken.load(), 0);
    EXPECT_TRUE((*fs)->as_remote()->page_versions("dot.png").empty());
    // A version's text: none while the worker fetches it, then the text as bob left it; one the
    // server doesn't have stays none.
    RemoteVaultOps& ops = *(*fs)->as_remote();
    EXPECT_EQ(ops.page_version_text("Plans/Q3.md", versions[0].n), std::nullopt);
    EXPECT_TRUE(wait_until([&] { return ops.page_version_text("Plans/Q3.md", versions[0].n) == "# Q3\nShip it."; }));
    // A version the server doesn't have: each fetch fails and leaves nothing, so the next request
    // after it fetches again at once.
    auto fetches_of_99 = [&] {
        std::size_t n = 0;
        for (const auto& e : server.log()) n += e["path"].get<std::string>().ends_with("/versions/99") ? 1 : 0;
        return n;
    };
    EXPECT_EQ(ops.page_version_text("Plans/Q3.md", 99), std::nullopt);
    EXPECT_TRUE(waiter->until([&] {
        EXPECT_EQ(ops.page_version_text("Plans/Q3.md", 99), std::nullopt);
        return fetches_of_99() >= 2;
    }, 3000ms)) << "a failed fetch is tried again at the next request";
    EXPECT_EQ(ops.page_version_text("dot.png", 1), std::nullopt);

    // Another device edits, renames and moves; then deletes the folder's page.
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", page}, {"parent", folder}, {"name", "Q3 plan.md"}, {"kind", "page"},
                 {"text", "# Q3\nShip it soon."}, {"as", "bob"}});
    EXPECT_TRUE(wait_until([&] { return read(mirror / "Plans" / "Q3 plan.md") == "# Q3\nShip it soon."; }))
        << read(mirror / "Plans" / "Q3 plan.md").value_or("(none)") << " / " << read(mirror / "Plans" / "Q3.md").value_or("(none)");
    EXPECT_FALSE(std::filesystem::exists(mirror / "Plans" / "Q3.md"));

    ASSERT_NE((*fs)->as_remote(), nullptr);
    EXPECT_TRUE((*fs)->as_remote()->can_write("Plans/Q3 plan.md"));

    server.must({{"cmd", "delete"}, {"vault", "v1"}, {"id", folder}, {"as", "bob"}});
    EXPECT_TRUE(wait_until([&] { return !std::filesystem::exists(mirror / "Plans"); }));
    EXPECT_GE((*fs)->as_remote()->revision(), 2u);
    EXPECT_EQ((*fs)->as_remote()->status().kind, SyncStatus::Kind::UpToDate);
    // The node it can't hold is told once while that notice waits, though every reply lists it.
    EXPECT_EQ((*fs)->as_remote()->take_notices(),
              (std::vector<std::string>{"“..” on the server has a name this computer can't hold, so it isn't here."}));
    EXPECT_TRUE((*fs)->as_remote()->take_notices().empty());

    // Closed and opened again, it starts from the kept state and page documents.
    (*fs)->as_remote()->set_remote_waker({});
    fs->reset();
    auto state = read(home / "v1" / "sync" / "state.json");
    ASSERT_TRUE(state.has_value());
    auto saved = read_saved_json(*state);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_GT(saved->seq, 0u);
    EXPECT_EQ(saved->role, Role::Editor);
}

// Names a file here can't have: told once, and never recorded, fetched or counted.
TEST_F(RemoteVault, NamesThatCantBeHeldAreNeitherKeptNorAskedFor) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    std::set<std::string> refused;
    const std::string long_name = std::string(297, 'n') + ".md";  // 300 bytes
    for (const std::string& name : {std::string("../../escape-name.md"), std::string("/etc/absolute.md"), std::string(".."), long_name})
        refused.insert(server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", name}, {"kind", "page"}, {"text", "hostile"}})["id"]);
    // A folder whose name is refused, and what it holds: listed after it, and before it.
    const std::string early = server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", "z-early"}, {"name", "Early.md"},
                                           {"kind", "page"}, {"text", "inside"}})["id"];
    const std::string hidden = server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", "a-hidden"}, {"name", ".trash"}, {"kind", "folder"}})["id"];
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", early}, {"parent", hidden}, {"name", "Early.md"}, {"kind", "page"}});
    const std::string inner = server.must({{"cmd", "put"}, {"vault", "v1"}, {"parent", hidden}, {"name", "Inner"}, {"kind", "folder"}})["id"];
    const std::string deep = server.must({{"cmd", "put"}, {"vault", "v1"}, {"parent", inner}, {"name", "Deep.md"},
                                          {"kind", "page"}, {"text", "inside"}})["id"];
    refused.insert({early, hidden, inner, deep});
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Good.md"}, {"kind", "page"}, {"text", "fine"}});
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    const auto mirror = home / "v1" / "vault";
    ASSERT_TRUE(wait_until([&] { return read(mirror / "Good.md") == "fine"; }));
    // Another reply, which lists them all again; and one that lists only a page inside the
    // refused folder.
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Later.md"}, {"kind", "page"}, {"text", "later"}});
    ASSERT_TRUE(wait_until([&] { return read(mirror / "Later.md") == "later"; }));
    auto told = [](const std::string& path) {
        return "“" + path + "” on the server has a name this computer can't hold, so it isn't here.";
    };
    const std::set<std::string> notices{told("../../escape-name.md"), told("/etc/absolute.md"), told(".."),
                                        told(long_name), told(".trash"), told(".trash/Early.md"),
                                        told(".trash/Inner"), told(".trash/Inner/Deep.md")};
    const auto taken = ops.take_notices();
    EXPECT_EQ(std::set<std::string>(taken.begin(), taken.end()), notices);
    EXPECT_EQ(taken.size(), notices.size()) << "each told once";
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", deep}, {"parent", inner}, {"name", "Deep.md"}, {"kind", "page"},
                 {"text", "changed"}});
    ASSERT_TRUE(wait_until([&] { return !ops.take_notices().empty(); }));
    EXPECT_EQ(ops.page_count(), 2u);
    for (const auto& entry : server.log())
        for (const std::string& id : refused)
            EXPECT_EQ(entry["path"].get<std::string>().find("/pages/" + id), std::string::npos) << entry.dump();
    EXPECT_FALSE(std::filesystem::exists(home / "escape-name.md"));
    EXPECT_EQ(ops.status().kind, SyncStatus::Kind::UpToDate);
    fs->reset();
    auto saved = read_saved_json(read(home / "v1" / "sync" / "state.json").value_or(""));
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved->nodes.size(), 2u);
    for (const std::string& id : refused) EXPECT_FALSE(saved->nodes.count(id)) << id;

    // A state written before these were refused: they go at the next opening, each told, and
    // the window is woken for them as soon as it listens.
    for (const auto& [id, name, parent] : {std::tuple<std::string, std::string, std::string>{hidden, ".trash", ""},
                                           {inner, "Inner", hidden}, {deep, "Deep.md", inner}, {"long", long_name, ""}}) {
        Local l{.name = name, .kind = name == ".trash" || name == "Inner" ? NodeKind::Folder : NodeKind::Page, .on_server = true};
        if (!parent.empty()) l.parent = parent;
        saved->nodes[id] = l;
    }
    {
        std::ofstream(home / "v1" / "sync" / "state.json") << write_saved_json(*saved);
    }
    server.must({{"cmd", "fault"}, {"match", "/changes"}, {"kind", "stall"}, {"count", 100}});
    auto again = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(again.ok()) << again.error();
    std::atomic<int> woken = 0;
    (*again)->as_remote()->set_remote_waker([&] { ++woken; });
    EXPECT_GE(woken.load(), 1);
    const auto at_open = (*again)->as_remote()->take_notices();
    EXPECT_EQ(std::set<std::string>(at_open.begin(), at_open.end()),
              (std::set<std::string>{told(".trash"), told(".trash/Inner"), told(".trash/Inner/Deep.md"), told(long_name)}));
}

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
    auto threads = [] {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) (void)e, ++n;
        return n;
    };
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Kept.md"}, {"kind", "page"}, {"text", "kept"}});
    const std::size_t before = threads();
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok()) << fs.error();
    ASSERT_TRUE(wait_until([&] { return read(home / "v1" / "vault" / "Kept.md") == "kept"; }));
    server.must({{"cmd", "fault"}, {"match", "/changes"}, {"kind", "hold"}});
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "held"}})["held"] == 1; }));
    fs->reset();
    EXPECT_EQ(threads(), before);
}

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

// A process killed right after a save reached the mirror: the next opening finds and sends it.
TEST_F(RemoteVault, NoEditIsLostToAKill) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const auto desc = descriptor(server);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto fs = open_remote(desc, client, {.long_poll = 1s});
        if (!fs || !(*fs)->write("Killed.md", "typed before the kill").ok()) ::_exit(1);
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto fs = open_remote(desc, client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok());
    EXPECT_TRUE((*fs)->as_remote()->wait_sent(8s));
    EXPECT_TRUE(wait_until([&] {
        const nlohmann::json nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
        for (const auto& n : nodes)
            if (n["name"] == "Killed.md")
                return server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", n["id"]}})["text"] == "typed before the kill";
        return false;
    }));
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
    EXPECT_EQ(on_server["Ideas"], 1);
    EXPECT_EQ(on_server["a.md"], 1);
    EXPECT_EQ(read(mirror / "Ideas" / "a.md"), "in a folder made on both");
}

// The server's refusals of one change, each told to the user once.
TEST_F(RemoteVault, RefusalsOfOneChange) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Gone.md"}, {"kind", "page"}, {"text", "old"}, {"as", "bob"}});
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
        {"Gone.md", {{"match", "/pages/"}, {"status", 410}, {"body", R"({"error":"That page is gone."})"}},
         "“Gone.md” was deleted on the server while you were changing it. It's been kept.", true},
        {"Odd.md", {{"match", "/nodes/"}, {"status", 409}, {"body", R"({"error":"Not kept here.","code":"kind"})"}},
         "“Odd.md” stays on this computer: remote vaults keep notes, pictures, boards and drawings for now.", false},
        {"Bad.md", {{"match", "/nodes/"}, {"status", 422}, {"body", R"({"error":"That name is refused."})"}},
         "“Bad.md” wasn't sent: That name is refused.", false},
    };
    for (const Case& c : cases) {
        nlohmann::json fault = c.fault;
        fault["cmd"] = "fault";
        fault["kind"] = "status";
        server.must(fault);
        ASSERT_TRUE((*fs)->write(c.note, std::string("new ") + c.note).ok());
        std::vector<std::string> told;
        wait_until([&] {
            for (std::string& t : (*fs)->as_remote()->take_notices()) told.push_back(std::move(t));
            return !told.empty();
        });
        EXPECT_EQ(told, std::vector<std::string>{c.notice}) << c.note;
        EXPECT_TRUE((*fs)->as_remote()->wait_sent(8s)) << c.note;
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

// A folder renamed on another computer moves in the mirror with what it holds, whichever of
// its nodes the reply lists first: no empty folder of the old name is left to be sent back.
TEST_F(RemoteVault, AFolderRenamedElsewhereMovesWithWhatItHolds) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", "z-folder"}, {"name", "Old"}, {"kind", "folder"}});
    for (const char* id : {"a-note", "b-note"})
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", id}, {"parent", "z-folder"}, {"name", std::string(id) + ".md"},
                     {"kind", "page"}, {"text", id}});
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    const auto mirror = home / "v1" / "vault";
    ASSERT_TRUE(wait_until([&] { return read(mirror / "Old" / "b-note.md") == "b-note"; }));

    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", "z-folder"}, {"name", "New"}, {"kind", "folder"}, {"as", "bob"}});
    EXPECT_TRUE(wait_until([&] { return read(mirror / "New" / "a-note.md") == "a-note"; }));
    EXPECT_EQ(read(mirror / "New" / "b-note.md"), "b-note");
    EXPECT_FALSE(std::filesystem::exists(mirror / "Old"));
    EXPECT_TRUE(ops.wait_sent(8s));
    fs->reset();
    // Opened again, nothing of the old name is found and sent as new.
    fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok());
    EXPECT_TRUE(wait_until([&] { return (*fs)->as_remote()->status().kind == SyncStatus::Kind::UpToDate; }));
    EXPECT_TRUE((*fs)->as_remote()->wait_sent(8s));
    std::set<std::string> names;
    const nlohmann::json listed = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
    for (const auto& n : listed) names.insert(n["name"].get<std::string>());
    EXPECT_EQ(names, (std::set<std::string>{"New", "a-note.md", "b-note.md"}));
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

// Page ids come from the server: one that isn't a plain file name never names a document file,
// so it can't write or remove files outside the page documents' folder. Its page still syncs.
TEST_F(RemoteVault, APageIdThatIsNoFileNameNamesNoDocumentFile) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const auto desc = descriptor(server);
    const auto outside = home / "v1" / "sync" / "escaped.ydoc";
    std::filesystem::create_directories(outside.parent_path());
    std::ofstream(outside) << "kept";
    const char* ids[] = {"../escaped", "a:b", "back\\slash", "in\\..\\..\\escaped"};
    for (std::size_t i = 0; i < std::size(ids); ++i)
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", ids[i]}, {"name", "n" + std::to_string(i) + ".md"},
                     {"kind", "page"}, {"text", "hostile"}});
    auto fs = open_remote(desc, client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok()) << fs.error();
    const auto mirror = home / "v1" / "vault";
    for (std::size_t i = 0; i < std::size(ids); ++i)
        EXPECT_TRUE(wait_until([&] { return read(mirror / ("n" + std::to_string(i) + ".md")) == "hostile"; })) << ids[i];
    fs->reset();
    EXPECT_EQ(read(outside), "kept");
    std::set<std::string> docs;
    for (const auto& e : std::filesystem::directory_iterator(home / "v1" / "sync" / "pages")) docs.insert(e.path().filename());
    EXPECT_TRUE(docs.empty()) << *docs.begin();

    // Deleted on the server, the page's record goes without touching the file outside.
    fs = open_remote(desc, client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok());
    ASSERT_TRUE(wait_until([&] { return (*fs)->as_remote()->status().kind == SyncStatus::Kind::UpToDate; }));
    const std::uint64_t before = (*fs)->as_remote()->revision();
    server.must({{"cmd", "delete"}, {"vault", "v1"}, {"id", "../escaped"}, {"as", "bob"}});
    EXPECT_TRUE(wait_until([&] { return (*fs)->as_remote()->revision() > before; }));
    EXPECT_EQ(read(outside), "kept");
}

TEST_F(RemoteVault, AReaderCantChangeAnything) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    server.must({{"cmd", "role"}, {"user", "ann@example.org"}, {"vault", "v1"}, {"role", "reader"}});
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok());
    ASSERT_TRUE(wait_until([&] { return !(*fs)->as_remote()->can_write("a.md"); }));
    auto refused = (*fs)->write("a.md", "x");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "You can only read this vault.");
    EXPECT_TRUE((*fs)->write(".tavrik/state", "kept here").ok());
    // Stamps doubled on the server are left as they came: a cut could never be sent.
    (*fs)->as_remote()->set_stamp_keys({"updated"});
    const std::string doubled = "---\nupdated: 1\nupdated: 2\n---\nBody";
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Stamped.md"}, {"kind", "page"}, {"text", doubled}, {"as", "bob"}});
    ASSERT_TRUE(wait_until([&] {
        FsResult<std::string> got = (*fs)->read("Stamped.md");
        return got.ok() && *got == doubled;
    }));
    EXPECT_EQ((*fs)->as_remote()->unsent_count(), 0u);
    // The first reply's role was news to nobody; a change of role is told.
    EXPECT_TRUE((*fs)->as_remote()->take_notices().empty());
    server.must({{"cmd", "role"}, {"user", "ann@example.org"}, {"vault", "v1"}, {"role", "editor"}});
    ASSERT_TRUE(wait_until([&] { return (*fs)->as_remote()->can_write("a.md"); }));
    EXPECT_EQ((*fs)->as_remote()->take_notices(), (std::vector<std::string>{"You can write in this vault now."}));
}

// What the file system keeps and sends: only notes, pictures, boards and drawings outside
// hidden folders; a rename keeps the node while its kind fits the new name.
TEST_F(RemoteVault, KeepsKindsAndFollowsRenames) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok()) << fs.error();
    Fs& vault = **fs;
    RemoteVaultOps& ops = *vault.as_remote();
    const auto mirror = home / "v1" / "vault";
    auto on_server = [&] {
        std::map<std::string, std::string> by_name;  // name -> id
        const nlohmann::json listed = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
        for (const auto& n : listed)
            by_name[n["name"].get<std::string>()] = n["id"].get<std::string>();
        return by_name;
    };
    ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));

    // Another kind of file is refused where it would be synced, kept where it is hidden.
    auto pdf = vault.write("Docs/report.pdf", "%PDF-1.4");
    ASSERT_FALSE(pdf.ok());
    EXPECT_EQ(pdf.error(), "Remote vaults keep notes, pictures, boards and drawings for now.");
    EXPECT_FALSE(std::filesystem::exists(mirror / "Docs"));
    EXPECT_TRUE(vault.write(".private/report.pdf", "%PDF-1.4").ok());

    ASSERT_TRUE(vault.write("a.md", "alpha").ok());
    ASSERT_TRUE(vault.write("b.md", "beta").ok());
    ASSERT_TRUE(vault.write("c.md", "gamma").ok());
    ASSERT_TRUE(vault.write("d.md", "delta").ok());
    ASSERT_TRUE(vault.append("d.md", " and more").ok());
    ASSERT_TRUE(vault.create_dir("Folder").ok());
    ASSERT_TRUE(ops.wait_sent(8s));
    const auto first = on_server();
    ASSERT_EQ(first.size(), 5u);
    EXPECT_FALSE(first.count("report.pdf"));
    EXPECT_EQ(server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", first.at("d.md")}})["text"], "delta and more");

    // A folder that exists: one folder fails with the disk's error, all of them succeeds.
    EXPECT_FALSE(vault.create_dir("Folder").ok());
    EXPECT_TRUE(vault.create_dir_all("Folder").ok());
    EXPECT_FALSE(vault.rename("a.md", "a.pdf").ok());
    EXPECT_TRUE(std::filesystem::exists(mirror / "a.md"));

    ASSERT_TRUE(vault.rename("a.md", "a.png").ok());           // no longer a page: deleted, sent as new
    EXPECT_FALSE(vault.rename_new("b.md", "d.md").ok());          // never over another note
    ASSERT_TRUE(vault.rename_new("b.md", "Folder/b.txt").ok());  // still a note: the same node, moved
    ASSERT_TRUE(vault.rename("c.md", ".private/c.md").ok());   // into a hidden folder: deleted there
    ASSERT_TRUE(vault.rename("d.md", "Folder").ok() == false); // a folder is in the way
    ASSERT_TRUE(vault.write("e.md", "epsilon").ok());
    ASSERT_TRUE(ops.wait_sent(8s));
    ASSERT_TRUE(vault.rename("e.md", "d.md").ok());            // over another note: that one is deleted
    ASSERT_TRUE(ops.wait_sent(8s));
    auto now = on_server();
    EXPECT_FALSE(now.count("a.md"));
    ASSERT_TRUE(now.count("a.png"));
    EXPECT_NE(now.at("a.png"), first.at("a.md"));
    EXPECT_EQ(now.count("b.txt") ? now.at("b.txt") : "", first.at("b.md"));
    EXPECT_FALSE(now.count("c.md"));
    ASSERT_TRUE(now.count("d.md"));
    EXPECT_NE(now.at("d.md"), first.at("d.md"));
    EXPECT_EQ(server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", now.at("d.md")}})["text"], "epsilon");
    EXPECT_EQ(now.size(), 4u);

    // A picture's size goes from its header to the server; bytes that aren't one carry none.
    const std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x03\0\0\0\x02\x08\x06\0\0\0\0\0\0\0", 33);
    ASSERT_TRUE(vault.write("Folder/sized.png", header).ok());
    ASSERT_TRUE(vault.write("Folder/odd.png", "not a picture").ok());
    ASSERT_TRUE(ops.wait_sent(8s));
    const nlohmann::json pictures = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
    for (const auto& n : pictures) {
        if (n["name"] == "sized.png") {
            EXPECT_EQ(std::make_pair(n.value("width", 0), n.value("height", 0)), std::make_pair(3, 2));
        }
        if (n["name"] == "odd.png") {
            EXPECT_FALSE(n.contains("width"));
        }
    }
    ASSERT_TRUE(vault.remove("Folder/sized.png").ok());
    ASSERT_TRUE(vault.remove("Folder/odd.png").ok());

    // Out of the hidden folder again, it is a new node; a file never recorded goes locally only.
    ASSERT_TRUE(vault.rename(".private/c.md", "c.md").ok());
    std::ofstream(mirror / "Folder" / "stray.md") << "never recorded";
    ASSERT_TRUE(vault.remove("Folder/stray.md").ok());
    ASSERT_TRUE(ops.wait_sent(8s));
    now = on_server();
    ASSERT_TRUE(now.count("c.md"));
    EXPECT_NE(now.at("c.md"), first.at("c.md"));
    EXPECT_EQ(server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", now.at("c.md")}})["text"], "gamma");
    EXPECT_EQ(now.size(), 5u);
}

// A note sent under a name the server gave another node meanwhile: the server keeps it under
// another name, and the mirror follows with a notice.
TEST_F(RemoteVault, TakesTheNameTheServerGave) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok());
    RemoteVaultOps& ops = *(*fs)->as_remote();
    ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));
    const auto mirror = home / "v1" / "vault";

    server.must({{"cmd", "fault"}, {"match", "/changes"}, {"kind", "stall"}, {"count", 1}});
    // The long poll running now ends; the next one stalls.
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "faults"}})["faults"] == 0; }));
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Idea.md"}, {"kind", "page"}, {"text", "bob's"}, {"as", "bob"}});
    ASSERT_TRUE((*fs)->write("Idea.md", "ann's").ok());
    std::vector<std::string> told;
    EXPECT_TRUE(wait_until([&] {
        for (std::string& t : ops.take_notices()) told.push_back(std::move(t));
        return !told.empty();
    }));
    EXPECT_EQ(told, std::vector<std::string>{"“Idea.md” is now “Idea 2.md”: the server had something by that name already."});
    EXPECT_TRUE(ops.wait_sent(8s));
    EXPECT_TRUE(wait_until([&] { return read(mirror / "Idea 2.md") == "ann's" && read(mirror / "Idea.md") == "bob's"; }))
        << read(mirror / "Idea.md").value_or("(none)") << " / " << read(mirror / "Idea 2.md").value_or("(none)");
    std::map<std::string, std::string> texts;
    const nlohmann::json nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
    for (const auto& n : nodes)
        texts[n["name"]] = server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", n["id"]}})["text"];
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"Idea.md", "bob's"}, {"Idea 2.md", "ann's"}}));
}

// Files gone from the mirror while the vault was closed come back at the next opening; nothing
// is deleted on the server. A file whose digest isn't one is never asked for.
TEST_F(RemoteVault, AnEmptiedMirrorFillsAgain) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Keep.md"}, {"kind", "page"}, {"text", "kept"}, {"as", "bob"}});
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "pic.png"}, {"kind", "file"},
                 {"bytes_hex", hex_encode(std::string_view("png bytes"))}});
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "odd.png"}, {"kind", "file"}, {"bytes_hex", "00"},
                 {"hash", std::string(64, 'A')}});
    const auto mirror = home / "v1" / "vault";
    {
        auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
        ASSERT_TRUE(fs.ok());
        ASSERT_TRUE(wait_until([&] { return read(mirror / "Keep.md") == "kept" && read(mirror / "pic.png") == "png bytes"; }));
    }
    std::filesystem::remove(mirror / "Keep.md");
    std::filesystem::remove(mirror / "pic.png");
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok());
    EXPECT_TRUE(wait_until([&] { return read(mirror / "Keep.md") == "kept" && read(mirror / "pic.png") == "png bytes"; }));
    EXPECT_TRUE((*fs)->as_remote()->wait_sent(8s));
    EXPECT_EQ(server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"].size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(mirror / "odd.png"));
    const nlohmann::json log = server.must({{"cmd", "log"}})["log"];
    for (const auto& e : log) EXPECT_EQ(e["path"].get<std::string>().find("AAAA"), std::string::npos) << e["path"];
}

// A picture the server no longer holds the bytes of when it is moved: they go up again.
TEST_F(RemoteVault, SendsBytesTheServerLacks) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok());
    RemoteVaultOps& ops = *(*fs)->as_remote();
    ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));
    ASSERT_TRUE((*fs)->write("dot.png", "picture bytes").ok());
    ASSERT_TRUE(ops.wait_sent(8s));
    server.must({{"cmd", "fault"}, {"match", "/nodes/"}, {"kind", "status"}, {"status", 409},
                 {"body", R"({"error":"The file has not been uploaded.","code":"bytes"})"}});
    ASSERT_TRUE((*fs)->rename("dot.png", "moved.png").ok());
    EXPECT_TRUE(ops.wait_sent(8s));
    const nlohmann::json nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]["name"], "moved.png");
    EXPECT_TRUE(ops.take_notices().empty());
    const nlohmann::json log = server.must({{"cmd", "log"}})["log"];
    int uploads = 0;
    for (const auto& e : log) uploads += e["method"] == "PUT" && e["path"].get<std::string>().find("/files/") != std::string::npos;
    EXPECT_EQ(uploads, 2);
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

// Saving the sync state writes again only the page documents that changed.
TEST_F(RemoteVault, WritesOnlyChangedPageDocuments) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const std::string still = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Still.md"}, {"kind", "page"},
                                           {"text", "unchanged"}, {"as", "bob"}})["id"];
    const std::string edited = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Edited.md"}, {"kind", "page"},
                                            {"text", "before"}, {"as", "bob"}})["id"];
    auto clock = std::make_shared<TestClock>();
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s, .clock = clock});
    ASSERT_TRUE(fs.ok());
    const auto mirror = home / "v1" / "vault";
    ASSERT_TRUE(wait_until([&] { return read(mirror / "Still.md") && read(mirror / "Edited.md"); }));
    const auto pages = home / "v1" / "sync" / "pages";
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(pages / (still + ".ydoc")); }));
    auto inode = [&](const std::string& id) {
        struct stat st {};
        return ::stat((pages / (id + ".ydoc")).c_str(), &st) == 0 ? st.st_ino : 0;
    };
    // The send thread rests only once the state it had to write is written.
    ASSERT_TRUE(clock->resting(Pause::Idle));
    const auto still_before = inode(still), edited_before = inode(edited);
    ASSERT_TRUE((*fs)->write("Edited.md", "after").ok());
    ASSERT_TRUE((*fs)->as_remote()->wait_sent(8s));
    EXPECT_TRUE(wait_until([&] { return inode(edited) != edited_before; }));
    EXPECT_EQ(inode(still), still_before);
}

// The same remote vault opened again in one process: only the newest opening writes its state,
// and a flush with nothing to send still has the state written.
TEST_F(RemoteVault, OnlyTheNewestOpeningWritesTheState) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Note.md"}, {"kind", "page"}, {"text", "x"}});
    const auto desc = descriptor(server);
    auto older_clock = std::make_shared<TestClock>(), newer_clock = std::make_shared<TestClock>();
    auto older = open_remote(desc, client, {.long_poll = 1s, .clock = older_clock});
    ASSERT_TRUE(older.ok());
    ASSERT_TRUE(wait_until([&] { return (*older)->as_remote()->status().kind == SyncStatus::Kind::UpToDate; }));
    auto newer = open_remote(desc, client, {.long_poll = 25s, .clock = newer_clock});
    ASSERT_TRUE(newer.ok());
    ASSERT_TRUE(wait_until([&] { return (*newer)->as_remote()->status().kind == SyncStatus::Kind::UpToDate; }));
    // Each send thread rests only once the state it had to write is written.
    ASSERT_TRUE(older_clock->resting(Pause::Idle));
    ASSERT_TRUE(newer_clock->resting(Pause::Idle));
    const auto state = home / "v1" / "sync" / "state.json";
    std::filesystem::remove(state);
    older->reset();  // its last save writes nothing, nor do its threads' saves on their way out: closing joins them
    EXPECT_FALSE(std::filesystem::exists(state));
    ASSERT_TRUE((*newer)->flush().ok());
    EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(state); }));
}

// Which names the vault answers with a picture still on the server, from a kept state whose
// files were never brought here (no server answers, so none arrives meanwhile).
TEST_F(RemoteVault, APictureNotHereYetIsKnownWithItsSize) {
    const auto desc = home / "v1" / "Team.tremote";
    std::filesystem::create_directories(home / "v1" / "sync");
    std::filesystem::create_directories(home / "v1" / "vault");
    std::ofstream(desc) << write_remote_json({"http://127.0.0.1:9", "v1", "Team", ""});
    Saved saved;
    saved.role = Role::Editor;
    auto node = [&](std::string id, std::optional<std::string> parent, std::string name, NodeKind kind) -> Local& {
        Local& l = saved.nodes[id];
        l = Local{.parent = std::move(parent), .name = std::move(name), .kind = kind, .on_server = true};
        if (kind == NodeKind::File) l.theirs = "b3-" + id;
        return l;
    };
    node("f", std::nullopt, "Pics", NodeKind::Folder);
    node("cat", "f", "Cat.PNG", NodeKind::File).size = std::array<std::uint32_t, 2>{640, 480};
    node("plain", std::nullopt, "unsized.png", NodeKind::File);
    node("here", std::nullopt, "here.png", NodeKind::File).size = std::array<std::uint32_t, 2>{2, 2};
    node("page", std::nullopt, "notes.md", NodeKind::Page);
    node("gone", std::nullopt, "gone.png", NodeKind::File).gone = true;
    std::ofstream(home / "v1" / "sync" / "state.json") << write_saved_json(saved);
    std::ofstream(home / "v1" / "vault" / "here.png") << "bytes";

    auto fs = open_remote(desc, std::make_shared<Client>("http://127.0.0.1:9", KeptEntry(keychain, "k")));
    ASSERT_TRUE(fs.ok()) << fs.error();
    using Size = std::optional<std::array<std::uint32_t, 2>>;
    const Size cat = std::array<std::uint32_t, 2>{640, 480};
    const struct {
        std::string name;
        Size answer;
    } rows[] = {
        {"Pics/Cat.PNG", cat},
        {"./Pics/Cat.PNG", cat},
        {"././/Pics/Cat.PNG", cat},
        {"cat.png", cat},  // a bare name, in any folder, any case
        {"CAT.png", cat},
        {"Pics/cat.png", std::nullopt},  // a path matches exactly
        {"unsized.png", std::array<std::uint32_t, 2>{0, 0}},
        {"here.png", std::nullopt},  // its copy is here
        {"notes.md", std::nullopt},
        {"gone.png", std::nullopt},
        {"Pics", std::nullopt},
        {"missing.png", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ((*fs)->as_remote()->path_state(row.name), row.answer) << row.name;
}

// A picture whose download stalls keeps its size meanwhile; the cut-short download is tried
// again and the picture lands.
TEST_F(RemoteVault, AStalledPictureIsToldUntilItsDownloadIsTriedAgain) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    server.add_team();
    auto client = std::make_shared<Client>(server.address(), KeptEntry(keychain, "k"),
                                           ClientConfig{.timeout = 1500ms, .long_poll_extra = 1000ms});
    ASSERT_TRUE(client->sign_in("ann@example.org", "pw", {"d", "desk"}).ok());
    server.must({{"cmd", "fault"}, {"match", "/files/"}, {"kind", "stall"}, {"count", 1}});
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "photo.png"}, {"kind", "file"}, {"width", 300}, {"height", 200},
                 {"bytes_hex", hex_encode(std::string_view("photo bytes"))}, {"as", "bob"}});
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    EXPECT_TRUE(wait_until([&] { return ops.path_state("photo.png").has_value(); }));
    EXPECT_EQ(ops.path_state("photo.png"), (std::array<std::uint32_t, 2>{300, 200}));
    const auto mirror = home / "v1" / "vault";
    // The stall's time-out, then the next reply: up to 15 seconds on a busy machine.
    bool landed = false;
    for (int i = 0; i < 3 && !landed; ++i) landed = wait_until([&] { return read(mirror / "photo.png") == "photo bytes"; });
    EXPECT_TRUE(landed);
    EXPECT_EQ(ops.path_state("photo.png"), std::nullopt);
}

// A server edit whose download fails a few times in a row (an error answer, a dropped
// connection, no answer at all) stays wanted: the status says so, the download is tried again
// after the back-off, and "up to date" comes only once the mirror has the server's content.
TEST_F(RemoteVault, AFailedDownloadIsFetchedAgain) {
    struct Case {
        const char* what;
        nlohmann::json fault;
        bool file;
    };
    const Case cases[] = {
        {"a page answered 500", {{"kind", "status"}, {"status", 500}, {"body", R"({"error":"Broken."})"}}, false},
        {"a page's connection reset", {{"kind", "reset"}}, false},
        {"a page never answered", {{"kind", "stall"}}, false},
        {"a picture answered 500", {{"kind", "status"}, {"status", 500}, {"body", R"({"error":"Broken."})"}}, true},
        {"a picture's connection reset", {{"kind", "reset"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VaultServer server;
        TAVRIK_START_VAULT_SERVER(server);
        server.add_team();
        auto client = std::make_shared<Client>(server.address(), KeptEntry(keychain, c.what),
                                               ClientConfig{.timeout = 1500ms, .long_poll_extra = 1000ms});
        ASSERT_TRUE(client->sign_in("ann@example.org", "pw", {"d", "desk"}).ok());
        const std::string name = c.file ? "photo.png" : "Note.md";
        auto put = [&](const std::string& content) {
            nlohmann::json cmd{{"cmd", "put"}, {"vault", "v1"}, {"name", name}, {"as", "bob"}};
            cmd["kind"] = c.file ? "file" : "page";
            if (c.file) cmd["bytes_hex"] = hex_encode(content);
            else cmd["text"] = content;
            if (server.call({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"].size() == 1)
                cmd["id"] = server.call({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"][0]["id"];
            return server.must(cmd)["id"].get<std::string>();
        };
        const std::string id = put("first");
        std::filesystem::remove_all(home / "v1");
        auto fs = open_remote(descriptor(server), client,
                              {.long_poll = 1s, .poll_floor = 200ms, .first_backoff = 200ms, .longest_backoff = 800ms});
        ASSERT_TRUE(fs.ok()) << fs.error();
        RemoteVaultOps& ops = *(*fs)->as_remote();
        (*fs)->as_remote()->set_remote_waker(Waiter::waker(waiter));
        const auto mirror = home / "v1" / "vault" / name;
        ASSERT_TRUE(wait_until([&] { return read(mirror) == "first" && ops.status().kind == SyncStatus::Kind::UpToDate; }));

        nlohmann::json fault = c.fault;
        fault["cmd"] = "fault";
        fault["match"] = c.file ? "/files/" : "/pages/" + id;
        fault["count"] = 3;
        server.must(fault);
        const std::size_t before = server.log().size();
        put("second");
        EXPECT_TRUE(waiter->until([&] { return ops.status() == SyncStatus{SyncStatus::Kind::Fetching, 1, {}}; }, 20s))
            << static_cast<int>(ops.status().kind);
        EXPECT_NE(read(mirror), "second");
        ASSERT_TRUE(waiter->until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }, 30s));
        EXPECT_EQ(read(mirror), "second") << "up to date only once the server's content is here";
        // Three failures and the one that came: no storm, and nothing fetched again after.
        const auto log = server.log();
        std::size_t fetches = 0;
        for (std::size_t i = before; i < log.size(); ++i) {
            const std::string path = log[i]["path"];
            fetches += path.find(c.file ? "/files/" : "/pages/" + id) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(fetches, 4u);
        fs->reset();
    }
}

// A vault closed while a download is still wanted asks for that change again when it opens:
// the state file keeps the change counter everything had come down to.
TEST_F(RemoteVault, ADownloadStillWantedAtCloseComesAfterTheNextOpening) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const std::string page =
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Note.md"}, {"kind", "page"}, {"text", "first"}})["id"];
    const auto mirror = home / "v1" / "vault" / "Note.md";
    {
        auto fs = open_remote(descriptor(server), client, {.long_poll = 1s, .poll_floor = 200ms});
        ASSERT_TRUE(fs.ok()) << fs.error();
        RemoteVaultOps& ops = *(*fs)->as_remote();
        ASSERT_TRUE(wait_until([&] { return read(mirror) == "first" && ops.status().kind == SyncStatus::Kind::UpToDate; }));
        server.must({{"cmd", "fault"}, {"match", "/pages/" + page}, {"kind", "status"}, {"status", 500},
                     {"body", R"({"error":"Broken."})"}, {"count", 1000}});
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", page}, {"name", "Note.md"}, {"kind", "page"}, {"text", "second"},
                     {"as", "bob"}});
        ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::Fetching; }));
    }
    server.must({{"cmd", "faults_clear"}});
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s, .poll_floor = 200ms});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    EXPECT_TRUE(wait_until([&] { return read(mirror) == "second" && ops.status().kind == SyncStatus::Kind::UpToDate; }))
        << read(mirror).value_or("(none)");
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
    EXPECT_EQ(ops.status(), (SyncStatus{SyncStatus::Kind::Fetching, 1, {}}));
}

TEST_F(RemoteVault, RefusesADescriptorWhoseIdCantBeAFolder) {
    const auto path = home / "bad.tremote";
    std::ofstream(path) << write_remote_json({"https://example.org", "../x", "Bad", ""});
    auto client = std::make_shared<Client>("https://example.org", KeptEntry(keychain, "k"));
    auto fs = open_remote(path, client);
    ASSERT_FALSE(fs.ok());
    EXPECT_EQ(fs.error(), "that remote vault's id can't be right");
    EXPECT_FALSE(std::filesystem::exists(home / "vault"));
}

}  // namespace
}  // namespace tavrik::remote
