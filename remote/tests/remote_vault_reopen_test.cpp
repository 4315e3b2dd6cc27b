// A remote vault opened again: an edit a kill cut short, a file left behind its page's
// document, an emptied mirror, and the sync state written only where it changed, only by the
// newest opening and never once it is closed.

#include "remote/remote_vault.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "remote/tests/remote_vault_fixture.h"
#include "shared/detached_threads.h"
#include "shared/hex.h"

namespace tavrik::remote::testing {
namespace {

using namespace std::chrono_literals;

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

// A note typed in an open editor whose file was not saved again before the vault closed (or
// the process died): the file is behind the page's document, and the next opening brings it up
// rather than sending it as an edit that deletes the typing for everyone. That holds whether
// the file last came down, was saved by the editor or was taken from an edit made while
// closed. A file really edited while closed is sent; a state from before the files' texts
// were kept can't tell the two apart and takes the file for an edit, as it always did.
TEST_F(RemoteVault, AMirrorFileBehindItsDocumentIsNoEdit) {
    const std::string start = "# Both\nStart.", edited = "# Both\nEdited here.";
    struct Case {
        const char* name;
        std::optional<std::string> edited_first;  // the file edited while closed, before the typing
        bool server_away;                         // typed while the server couldn't be reached
        bool saved_once;                          // the editor saved once, then more was typed
        std::optional<std::string> written;       // the file edited while closed, after the typing
        bool older_state;                         // the state file without the files' texts
        std::string after;                        // the server's text and the file's at the end
    };
    const Case cases[] = {
        {"typed and sent, file not saved", {}, false, false, {}, false, start + " Sent live."},
        {"typed while the server was away", {}, true, false, {}, false, start + " Sent live."},
        {"saved, then typed more", {}, false, true, {}, false, start + " Sent live. More."},
        {"edited while closed, then typed", edited, false, false, {}, false, edited + " Sent live."},
        {"file edited while closed", {}, false, false, edited, false, edited},
        {"older state, file not saved", {}, false, false, {}, true, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home / "v1");
        VaultServer server;
        TAVRIK_START_VAULT_SERVER(server);
        auto client = signed_in(server);
        const std::string page = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Both.md"}, {"kind", "page"},
                                              {"text", start}, {"as", "bob"}})["id"];
        auto server_text = [&] { return server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", page}})["text"]; };
        const auto desc = descriptor(server);
        const auto file = home / "v1" / "vault" / "Both.md";
        auto fs = open_remote(desc, client, {.long_poll = 1s});
        ASSERT_TRUE(fs.ok());
        ASSERT_TRUE(wait_until([&] { return read(file) == start; }));
        std::string saved = start;
        if (c.edited_first) {
            fs->reset();
            std::ofstream(file, std::ios::binary) << *c.edited_first;
            fs = open_remote(desc, client, {.long_poll = 1s});
            ASSERT_TRUE(fs.ok());
            ASSERT_TRUE(wait_until([&] { return server_text() == *c.edited_first; }));
            saved = *c.edited_first;
        }
        if (c.server_away) server.must({{"cmd", "down"}});
        RemoteVaultOps& ops = *(*fs)->as_remote();
        ops.page_opened("Both.md");
        std::string typed = saved + " Sent live.";
        ASSERT_TRUE(ops.sync_page("Both.md", typed));
        if (c.saved_once) {
            ASSERT_TRUE(wait_until([&] { return server_text() == typed; }));
            ASSERT_TRUE((*fs)->write("Both.md", typed).ok());
            saved = typed;
            typed += " More.";
            ASSERT_TRUE(ops.sync_page("Both.md", typed));
        }
        if (!c.server_away) {
            ASSERT_TRUE(wait_until([&] { return server_text() == typed; }));
        }
        fs->reset();
        ASSERT_EQ(read(file), saved) << "the editor saved nothing more";
        if (c.server_away) server.must({{"cmd", "up"}});
        if (c.written) std::ofstream(file, std::ios::binary) << *c.written;
        if (c.older_state) {
            const auto state = home / "v1" / "sync" / "state.json";
            const std::string text = *read(state);
            const std::string older = std::regex_replace(text, std::regex(R"(,"text_hash":"[0-9a-f]{64}")"), "");
            ASSERT_NE(older, text);
            std::ofstream(state, std::ios::binary) << older;
        }
        fs = open_remote(desc, client, {.long_poll = 1s});
        ASSERT_TRUE(fs.ok());
        EXPECT_TRUE((*fs)->as_remote()->wait_sent(8s));
        EXPECT_TRUE(wait_until([&] { return server_text() == c.after; })) << server_text();
        EXPECT_TRUE(wait_until([&] { return read(file) == c.after; })) << read(file).value_or("(none)");
        EXPECT_EQ(server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"].size(), 1u);
    }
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

// Once closed, an opening writes its state no more: not even its live thread, which closing
// doesn't wait for, on its way out with live typing its periodic keep hadn't written yet. What
// is done to the folder between two openings is what the next one finds.
TEST_F(RemoteVault, AClosedOpeningWritesItsStateNoMore) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Note.md"}, {"kind", "page"}, {"text", "x"}, {"as", "bob"}});
    // Each read of the live socket holds the live thread long enough to outlast the closing.
    RemoteTimings timings{.long_poll = 1s};
    timings.live.keep_docs_every = std::chrono::hours(1);
    timings.live.limits.read = 2s;
    auto fs = open_remote(descriptor(server), client, timings);
    ASSERT_TRUE(fs.ok());
    ASSERT_TRUE(wait_until([&] { return read(home / "v1" / "vault" / "Note.md") == "x"; }));
    RemoteVaultOps& ops = *(*fs)->as_remote();
    ops.page_opened("Note.md");
    // Typed until a keystroke went out live: the live thread reads again right after sending.
    std::string typed = "x";
    ASSERT_TRUE(wait_until([&] {
        for (const auto& e : server.log())
            if (e["method"] == "LIVE-UP" && e["path"] == "frame") return true;
        (void)ops.sync_page("Note.md", typed += "!");
        return false;
    }));
    fs->reset();
    const auto state = home / "v1" / "sync" / "state.json";
    ASSERT_TRUE(std::filesystem::exists(state));
    std::filesystem::remove(state);
    ASSERT_TRUE(wait_for_detached_threads(std::chrono::steady_clock::now() + 15s));
    EXPECT_FALSE(std::filesystem::exists(state));
}

}  // namespace
}  // namespace tavrik::remote::testing

namespace tavrik::remote {
// As remote_state.h has it (whose names this build's other tests take).
std::uint64_t next_generation(const std::filesystem::path& sync);
}  // namespace tavrik::remote

namespace tavrik::remote::testing {
namespace {

// The same vault opened again while an older opening is writing its state, with no closing
// between: the older's state, written once its page documents are, ends before the newer
// opening starts, and the older writes nothing after it has.
TEST_F(RemoteVault, AStateBeingWrittenEndsBeforeTheVaultOpensAgain) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const std::vector<std::string> names = {"A.md", "B.md", "C.md", "D.md"};
    for (const std::string& name : names)
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", name}, {"kind", "page"}, {"text", "x"}});
    auto clock = std::make_shared<TestClock>();
    auto older = open_remote(descriptor(server), client, {.long_poll = 1s, .clock = clock});
    ASSERT_TRUE(older.ok());
    RemoteVaultOps& ops = *(*older)->as_remote();
    ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));
    ASSERT_TRUE(clock->resting(Pause::Idle));
    const auto sync = home / "v1" / "sync";
    const auto documents = [&] {
        std::map<std::string, std::filesystem::file_time_type> times;
        for (const auto& e : std::filesystem::directory_iterator(sync / "pages"))
            if (e.path().extension() == ".ydoc") times[e.path().filename().string()] = e.last_write_time();
        return times;
    };
    const auto before = documents();
    ASSERT_EQ(before.size(), names.size());

    // Large documents to write: the state is written a while after the first of them.
    for (const std::string& name : names) ASSERT_TRUE((*older)->write(name, std::string(1 << 20, 'y') + name).ok());
    // Looked at without a pause: the newer opening starts as the first document is written.
    const auto writing = [&] {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(sync / "pages", ec))
            if (e.path().extension() == ".ydoc" && e.last_write_time(ec) != before.at(e.path().filename().string()))
                return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!writing() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(writing());
    (void)next_generation(sync);  // a newer opening starts
    std::filesystem::remove(sync / "state.json");
    const auto started = documents();
    EXPECT_TRUE(ops.wait_sent(20s));
    // Its send thread rests: a state it may no longer write is owed no more.
    EXPECT_TRUE(clock->resting(Pause::Idle));
    EXPECT_FALSE(std::filesystem::exists(sync / "state.json")) << "the older opening wrote its state after";
    EXPECT_EQ(documents(), started) << "the older opening wrote page documents after";
}

}  // namespace
}  // namespace tavrik::remote::testing
