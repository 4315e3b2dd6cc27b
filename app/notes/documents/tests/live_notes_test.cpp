// Other people's carets on a page edited live, as the editor is handed them, their edits
// written to the note's mirror, and a tab joining a page whose document moved on after the tab
// read its file.
#include "app/notes/documents/live_notes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/reload_changed.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/tests/fake_remote_vault.h"
#include "remote/tests/remote_vault_fixture.h"

namespace tavrik {
namespace {

using namespace std::chrono_literals;

TEST(LiveNotes, CaretMarksNameColourAndAgeEachCaret) {
    const auto clock_now = std::chrono::steady_clock::time_point(100s);
    const std::uint32_t fallback = 0x11223344u;
    const auto placed = [&](std::string name, std::string color, std::string device, bool mine,
                            std::chrono::steady_clock::duration before_now) {
        remote::PlacedCaret c;
        c.device = "d1";
        c.name = std::move(name);
        c.color = std::move(color);
        c.device_name = std::move(device);
        c.mine = mine;
        c.received = clock_now - before_now;
        c.anchor = CharIdx(3);
        c.head = CharIdx(7);
        return c;
    };
    const std::vector<remote::PlacedCaret> carets = {
        placed("Ada", "#ff8800", "", false, 2500ms),
        placed("Ada", "#00ff00", "Laptop", true, 0s),
        placed("Ada", "", "", true, 0s),
        placed("Bo", "not a colour", "Phone", false, -3s),  // received after the clock's now
    };
    const std::vector<CaretMark> marks = caret_marks(carets, fallback, 50.0, clock_now);
    ASSERT_EQ(marks.size(), 4u);
    const struct {
        std::string label;
        double seen;
        std::uint32_t colour;
    } expected[] = {
        {"Ada", 47.5, 0xff8800ffu},
        {"You · Laptop", 50.0, 0x00ff00ffu},
        {"You, elsewhere", 50.0, fallback},
        {"Bo", 50.0, fallback},
    };
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].name, expected[i].label) << i;
        EXPECT_DOUBLE_EQ(marks[i].moved_at, expected[i].seen) << i;
        EXPECT_EQ(marks[i].colour, expected[i].colour) << i;
        EXPECT_EQ(marks[i].anchor, CharIdx(3));
        EXPECT_EQ(marks[i].head, CharIdx(7));
    }
    EXPECT_TRUE(caret_marks({}, fallback, 1.0, clock_now).empty());
}

// The mirror of a note whose file began with a byte order mark is written with it first.
TEST(LiveNotes, OthersEditsReachTheMirrorBehindItsByteOrderMark) {
    testing_app::TempVault v("tavrik-live");
    auto remote = std::make_shared<testing_app::FakeRemoteVault>(v.root);
    v.app.fs = remote;
    v.note("a.md", "\xEF\xBB\xBF# A\n");
    open_document(v.app, v.root / "a.md", true, {}, 0);
    ASSERT_EQ(v.app.notes.size(), 1u);
    sync_live_notes(v.app, *remote, 0);
    ASSERT_EQ(remote->synced.size(), 1u);
    EXPECT_EQ(remote->synced[0].second, "# A\n");  // the page never gets the mark
    remote->live_next["a.md"] = remote::LiveSync{{RemoteEdit{CharIdx(3), CharIdx(3), " b"}}, {}};
    sync_live_notes(v.app, *remote, 1);
    EXPECT_EQ(v.app.notes[0].editor.doc.rope().to_string(), "# A b\n");
    const std::string written = testing_app::read_file(v.root / "a.md");
    EXPECT_EQ(written, "\xEF\xBB\xBF# A b\n");
    EXPECT_EQ(v.app.notes[0].file_digest, blake3(written));
}

// A tab hands its page the text its own was made from only as it joins: its file's as read,
// typed in since or not, and after its note moved, the text the page last had from it.
TEST(LiveNotes, ATabJoinsWithTheTextItsOwnWasMadeFrom) {
    struct Case {
        const char* name;
        bool typed_before_joining;
    };
    for (const Case& c : {Case{"nothing typed before joining", false}, Case{"typed before joining", true}}) {
        SCOPED_TRACE(c.name);
        testing_app::TempVault v("tavrik-live");
        auto remote = std::make_shared<testing_app::FakeRemoteVault>(v.root);
        v.app.fs = remote;
        v.note("a.md", "# A\n");
        open_document(v.app, v.root / "a.md", true, {}, 0);
        ASSERT_EQ(v.app.notes.size(), 1u);
        Document& doc = v.app.notes[0].editor.doc;
        if (c.typed_before_joining) doc.insert_text("x");
        sync_live_notes(v.app, *remote, 0);
        sync_live_notes(v.app, *remote, 1);  // nothing changed: no text, no base
        doc.insert_text("y");
        sync_live_notes(v.app, *remote, 2);
        const std::string last_shared = doc.rope().to_string();
        // The note follows its file elsewhere and is typed in before it joins there.
        std::filesystem::rename(v.root / "a.md", v.root / "b.md");
        remote->moves = {{"a.md", "b.md"}};
        follow_remote_moves(v.app, 3);
        doc.insert_text("z");
        sync_live_notes(v.app, *remote, 4);

        ASSERT_EQ(remote->synced.size(), 4u);
        EXPECT_EQ(remote->synced[0].second, c.typed_before_joining ? "x# A\n" : "# A\n");
        EXPECT_FALSE(remote->synced[1].second);
        EXPECT_EQ(remote->synced[3], (std::pair<std::string, std::optional<std::string>>{"b.md", doc.rope().to_string()}));
        using Bases = std::vector<std::optional<std::string>>;
        EXPECT_EQ(remote->synced_bases, (Bases{"# A\n", std::nullopt, std::nullopt, last_shared}));
    }
}

// The file changed under a tab that hasn't joined its page yet (the sync, or another program)
// and the tab read it again: what it read is no edit of its own, and the join's text to merge
// from is the file's as read again, typed in since or not.
TEST(LiveNotes, ATabReadAgainBeforeItJoinsJoinsFromWhatItReadAgain) {
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed in after the reload" : "nothing typed");
        testing_app::TempVault v("tavrik-live-reload");
        auto remote = std::make_shared<testing_app::FakeRemoteVault>(v.root);
        v.app.fs = remote;
        v.note("a.md", "# A\n");
        open_document(v.app, v.root / "a.md", true, {}, 0);
        ASSERT_EQ(v.app.notes.size(), 1u);
        const auto first = std::filesystem::last_write_time(v.root / "a.md");
        std::ofstream(v.root / "a.md", std::ios::binary | std::ios::trunc) << "# A\nTheirs.\n";
        std::filesystem::last_write_time(v.root / "a.md", first + 5s);
        reload_changed_documents(v.app, true, 10);
        Document& doc = v.app.notes[0].editor.doc;
        ASSERT_EQ(doc.rope().to_string(), "# A\nTheirs.\n");
        if (typed) doc.insert_text("x");
        sync_live_notes(v.app, *remote, 11);

        ASSERT_EQ(remote->synced_bases.size(), 1u);
        EXPECT_EQ(remote->synced_bases[0], "# A\nTheirs.\n");
    }
}

// A remote vault kept by the loopback server, and a window's record whose tab reads a page's
// mirror file while the server can't be reached, so the tab's text is older than what the sync
// brings once the server is back.
class LiveNotesReopened : public remote::testing::RemoteVault {
protected:
    const std::string start = "# Both\nStart.";
    remote::testing::VaultServer server;
    std::shared_ptr<remote::Client> client;
    std::filesystem::path desc;
    std::shared_ptr<Fs> fs;
    double clock = 1.0;

    void SetUp() override {
        TAVRIK_START_VAULT_SERVER(server);
        client = signed_in(server);
        desc = descriptor(server);
        open();
    }
    void open() {
        remote::RemoteTimings t{.long_poll = std::chrono::seconds(1), .poll_floor = std::chrono::milliseconds(100),
                                .first_backoff = std::chrono::milliseconds(100),
                                .longest_backoff = std::chrono::milliseconds(400)};
        auto opened = remote::open_remote(desc, client, t);
        ASSERT_TRUE(opened.ok()) << opened.error();
        fs = *opened;
        ops().set_remote_waker(remote::testing::Waiter::waker(waiter));
    }
    RemoteVaultOps& ops() { return *fs->as_remote(); }
    std::filesystem::path file(const std::string& name) { return desc.parent_path() / "vault" / name; }
    // A page that came down with the start text: its id.
    std::string page_here(const std::string& name) {
        const std::string id = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", name}, {"kind", "page"},
                                            {"text", start}, {"as", "bob"}})["id"];
        EXPECT_TRUE(wait_until([&] { return read(file(name)) == start; }));
        return id;
    }
    std::string server_text(const std::string& page) {
        return server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", page}})["text"].get<std::string>();
    }
    bool joined(const std::string& page) {
        for (const auto& e : server.log())
            if (e["method"] == "LIVE-UP" && e["path"] == "join" && e["page"] == page) return true;
        return false;
    }
    // The vault opened again while the server is away, and a tab of the note read from its file.
    void reopen_with_tab(testing_app::TempVault& v, const std::string& name) {
        server.must({{"cmd", "down"}});
        open();
        v.app.vault_path = desc;
        v.app.fs = fs;
        open_document(v.app, desc / name, true, {}, clock);
        ASSERT_EQ(v.app.notes.size(), 1u);
    }
};

// Closed here, the page changed on the server. Opened again, the tab reads the file before the
// sync brings the change, which merges it into the page's document (with what was typed here
// out of reach before the close) and writes the file from it. Joining, the tab takes that text:
// the words typed there are never deleted from the server and typed again, and those typed here
// still arrive.
TEST_F(LiveNotesReopened, ATabThatReadItsFileBeforeTheMergeTakesTheDocumentsText) {
    const std::string there = start + " W1 after the close.";
    struct Case {
        const char* name;
        std::optional<std::string> unsent;  // typed here while the server was away, then saved
    };
    for (const Case& c : {Case{"Typed there.md", {}}, Case{"Typed here too.md", " W2 unsent."}}) {
        SCOPED_TRACE(c.name);
        if (!fs) open();
        const std::string page = page_here(c.name);
        std::string read_here = start;
        if (c.unsent) {
            server.must({{"cmd", "down"}});
            ops().page_opened(c.name);
            read_here += *c.unsent;
            ASSERT_TRUE(ops().sync_page(c.name, read_here));
            ASSERT_TRUE(fs->write(c.name, read_here).ok());
            ops().page_closed(c.name);
        }
        fs.reset();
        if (c.unsent) server.must({{"cmd", "up"}});
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", page}, {"name", c.name}, {"kind", "page"},
                     {"text", there}, {"as", "bob"}});

        testing_app::TempVault v("tavrik-live-reopened");
        reopen_with_tab(v, c.name);
        const OpenNote& note = v.app.notes[0];
        ASSERT_EQ(note.editor.doc.rope().to_string(), read_here);
        server.must({{"cmd", "up"}});
        ASSERT_TRUE(wait_until([&] { return read(file(c.name)).value_or("").find("W1 after") != std::string::npos; }));
        const std::string merged = *read(file(c.name));
        if (c.unsent) {
            EXPECT_NE(merged.find(*c.unsent), std::string::npos) << merged;
        }

        std::vector<std::string> seen{server_text(page)};
        EXPECT_TRUE(wait_until([&] {
            sync_live_notes(v.app, ops(), clock += 0.1);
            if (std::string now = server_text(page); now != seen.back()) seen.push_back(std::move(now));
            return joined(page) && ops().wait_sent(std::chrono::milliseconds(0)) && seen.back() == merged &&
                   note.editor.doc.rope().to_string() == merged;
        })) << seen.back() << " / " << note.editor.doc.rope().to_string();
        for (const std::string& s : seen) EXPECT_NE(s.find("W1 after the close."), std::string::npos) << s;
        // The typing kept here may reach the server before its text is first read here.
        EXPECT_LE(seen.size(), c.unsent ? 2u : 1u) << "the server changed only by the typing kept here";
        EXPECT_FALSE(note.unsaved());
        EXPECT_EQ(read(file(c.name)), merged);
        fs.reset();
        v.app.fs.reset();
    }
}

// As above, and the tab is typed in before it joins. Joining, only what was typed here goes
// into the page's document, which holds the words typed there meanwhile: both sides' words
// reach the server and the tab, wherever each typed, and the server never loses those typed
// there.
TEST_F(LiveNotesReopened, ATabTypedInBeforeItJoinsKeepsTheWordsTypedThereMeanwhile) {
    struct Case {
        const char* name;
        std::string there;        // the page as typed there while closed here
        std::size_t from, to;     // the characters of the tab's text typed over
        std::string typed;
        std::string merged;
    };
    const Case cases[] = {
        {"Apart.md", start + " W1 there.", 2, 2, "Our ", "# Our Both\nStart. W1 there."},
        {"At one place.md", start + " W1 there.", 13, 13, " W2 here.", start + " W1 there. W2 here."},
        {"One word on both.md", "# Both\nBegun.", 7, 12, "Opened", "# Both\nBegunOpened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!fs) open();
        const std::string page = page_here(c.name);
        fs.reset();
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", page}, {"name", c.name}, {"kind", "page"},
                     {"text", c.there}, {"as", "bob"}});

        testing_app::TempVault v("tavrik-live-typed");
        reopen_with_tab(v, c.name);
        Document& doc = v.app.notes[0].editor.doc;
        doc.set_selection(Selection{CharIdx(c.from), CharIdx(c.to)});
        doc.insert_text(c.typed);
        server.must({{"cmd", "up"}});
        ASSERT_TRUE(wait_until([&] { return read(file(c.name)) == c.there; }));

        std::vector<std::string> seen{server_text(page)};
        EXPECT_TRUE(wait_until([&] {
            sync_live_notes(v.app, ops(), clock += 0.1);
            if (std::string now = server_text(page); now != seen.back()) seen.push_back(std::move(now));
            return joined(page) && ops().wait_sent(std::chrono::milliseconds(0)) && seen.back() == c.merged &&
                   doc.rope().to_string() == c.merged;
        })) << seen.back() << " / " << doc.rope().to_string();
        for (const std::string& s : seen) EXPECT_TRUE(s == c.there || s == c.merged) << s;
        EXPECT_TRUE(v.app.notes[0].unsaved()) << "what was typed here is saved by the autosave";
        fs.reset();
        v.app.fs.reset();
    }
}

// A file edited while the vault was closed holds an edit its page's document hasn't taken in
// yet: the tab that read it joins with it, and the edit reaches the server.
TEST_F(LiveNotesReopened, AFileEditedWhileClosedReachesTheServerThroughItsTab) {
    const std::string page = page_here("Both.md");
    const std::string edited = "# Both\nEdited while closed.";
    fs.reset();
    std::ofstream(file("Both.md"), std::ios::binary | std::ios::trunc) << edited;
    testing_app::TempVault v("tavrik-live-reopened");
    reopen_with_tab(v, "Both.md");
    const OpenNote& note = v.app.notes[0];
    sync_live_notes(v.app, ops(), clock += 0.1);
    EXPECT_EQ(note.editor.doc.rope().to_string(), edited);
    server.must({{"cmd", "up"}});
    EXPECT_TRUE(wait_until([&] {
        sync_live_notes(v.app, ops(), clock += 0.1);
        return ops().wait_sent(std::chrono::milliseconds(0)) && server_text(page) == edited;
    })) << server_text(page);
    EXPECT_EQ(note.editor.doc.rope().to_string(), edited);
    EXPECT_EQ(read(file("Both.md")), edited);
}

}  // namespace
}  // namespace tavrik
