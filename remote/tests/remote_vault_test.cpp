// A remote vault's mirror following the loopback vault server: what it holds and names, who
// may change it, and the nodes the server may send that it refuses.

#include "remote/remote_vault.h"

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "remote/tests/remote_vault_fixture.h"
#include "shared/hex.h"

namespace tavrik::remote::testing {
namespace {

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
    // The window hears of the one move, once: what the folder holds went with it.
    using Moves = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ops.take_moves(), (Moves{{"Old", "New"}}));
    EXPECT_EQ(ops.take_moves(), Moves{});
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

// A save that set out before its tab followed a rename made on the server (of its page, or of
// the page's folder) lands after the sync moved the file: it goes to the new place, and the
// server keeps one page, renamed, with what was saved here and what was typed there. A write
// to the old name once the window has taken the move and no editor holds the page is a new
// note of that name, unless the save set out before the move (its tab closed since).
TEST_F(RemoteVault, ASaveOnItsWayAsTheServerRenamesItsPageLandsAtTheNewPlace) {
    struct Case {
        const char* name;
        bool folder;      // the page's folder is renamed, not the page
        bool open_here;   // an editor holds the page, typing live
        bool moves_taken; // the window took the sync's moves before the save landed
        bool new_page;    // the write makes a page of its own at the old name
        bool set_out = false;  // the write is a save's that set out before the rename
    };
    const Case cases[] = {
        {"renamed, the window not told yet", false, false, false, false},
        {"renamed, its tab followed", false, true, true, false},
        {"its folder renamed, its tab followed", true, true, true, false},
        {"renamed, and no tab holds it", false, false, true, true},
        {"renamed, the save set out before, and its tab closed", false, false, true, false, true},
        {"its folder renamed, the save set out before, and its tab closed", true, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home / "v1");
        VaultServer server;
        TAVRIK_START_VAULT_SERVER(server);
        auto client = signed_in(server);
        std::optional<std::string> folder;
        if (c.folder)
            folder = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Trips"}, {"kind", "folder"}, {"as", "bob"}})["id"];
        nlohmann::json put = {{"cmd", "put"}, {"vault", "v1"}, {"name", "Plan.md"}, {"kind", "page"},
                              {"text", "# Plan\nOne."}, {"as", "bob"}};
        if (folder) put["parent"] = *folder;
        const std::string page = server.must(put)["id"];
        const auto server_text = [&] {
            return server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", page}})["text"].get<std::string>();
        };
        const std::string old_at = c.folder ? "Trips/Plan.md" : "Plan.md";
        const std::string new_at = c.folder ? "Journeys/Plan.md" : "Plan renamed.md";
        const auto mirror = home / "v1" / "vault";
        auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
        ASSERT_TRUE(fs.ok()) << fs.error();
        RemoteVaultOps& ops = *(*fs)->as_remote();
        ops.set_remote_waker(Waiter::waker(waiter));
        ASSERT_TRUE(wait_until([&] { return read(mirror / old_at) == "# Plan\nOne."; }));
        const std::string saved = "# Plan\nOne. Mine.";
        std::string there = saved;
        if (c.open_here) {
            ops.page_opened(old_at);
            ASSERT_TRUE(ops.sync_page(old_at, saved));
            ASSERT_TRUE(wait_until([&] { return server_text() == saved; }));
            there += " Theirs.";
        }

        const std::shared_ptr<Fs> saving = c.set_out ? ops.saving_fs() : *fs;
        ASSERT_TRUE(saving);
        const std::uint64_t before = ops.revision();
        nlohmann::json rename = {{"cmd", "put"}, {"vault", "v1"}, {"as", "bob"}};
        if (c.folder) {
            rename.update({{"id", *folder}, {"name", "Journeys"}, {"kind", "folder"}});
        } else {
            rename.update({{"id", page}, {"name", "Plan renamed.md"}, {"kind", "page"}});
        }
        server.must(rename);
        if (c.open_here) {
            nlohmann::json typed = {{"cmd", "put"}, {"vault", "v1"}, {"id", page}, {"kind", "page"}, {"text", there},
                                    {"name", std::filesystem::path(new_at).filename().string()}, {"as", "bob"}};
            if (folder) typed["parent"] = *folder;
            server.must(typed);
        }
        ASSERT_TRUE(wait_until([&] { return ops.revision() > before && std::filesystem::exists(mirror / new_at); }));
        if (c.moves_taken) (void)ops.take_moves();
        ASSERT_TRUE(saving->write(old_at, saved).ok());

        EXPECT_EQ(std::filesystem::exists(mirror / old_at), c.new_page);
        EXPECT_EQ(read(mirror / new_at), c.new_page ? std::optional<std::string>("# Plan\nOne.") : saved);
        EXPECT_TRUE(ops.wait_sent(8s));
        std::set<std::string> pages;
        const nlohmann::json nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
        for (const auto& n : nodes)
            if (n["kind"] == "page") pages.insert(n["name"].get<std::string>() + (n["id"] == page ? " (the page)" : ""));
        const std::string renamed = std::filesystem::path(new_at).filename().string() + " (the page)";
        const std::set<std::string> expected = c.new_page ? std::set<std::string>{renamed, "Plan.md"} : std::set{renamed};
        EXPECT_EQ(pages, expected);
        EXPECT_TRUE(wait_until([&] { return server_text() == (c.new_page ? "# Plan\nOne." : there); })) << server_text();
        fs->reset();
    }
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
    // The window's tab of the note follows it.
    using Moves = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ops.take_moves(), (Moves{{"Idea.md", "Idea 2.md"}}));
    EXPECT_TRUE(ops.wait_sent(8s));
    EXPECT_TRUE(wait_until([&] { return read(mirror / "Idea 2.md") == "ann's" && read(mirror / "Idea.md") == "bob's"; }))
        << read(mirror / "Idea.md").value_or("(none)") << " / " << read(mirror / "Idea 2.md").value_or("(none)");
    std::map<std::string, std::string> texts;
    const nlohmann::json nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
    for (const auto& n : nodes)
        texts[n["name"]] = server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", n["id"]}})["text"];
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"Idea.md", "bob's"}, {"Idea 2.md", "ann's"}}));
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
}  // namespace tavrik::remote::testing
