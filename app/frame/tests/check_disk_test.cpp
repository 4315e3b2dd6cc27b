// The frame's check_disk stage: link titles coming back from the fetcher, an encrypted vault
// written by something else, state files that couldn't be written, unlock results brought
// back to the user, and a remote vault's notices.
#include "app/frame/check_disk.h"
#include "app/frame/regions/notices_panel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "app/vaults/opening/vault_workers.h"
#include "app/tests/app_test_util.h"
#include "app/tests/cheap_kdf.h"
#include "app/tests/fake_remote_vault.h"
#include "core/history/kept_undo.h"
#include "fs/fs_error.h"
#include "ui/shell/sidebar/vault_texts.h"
#include "app/process/vault/tests/shown_notices.h"
#include "core/vault/state_writer.h"
#include "fs/sealed_fs.h"
#include "fs/sealed_vault.h"
#include "fs/vault_file.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::kCheapKdf;

// A vault with one open note and a fetcher that records requests instead of fetching; the
// test answers on the title channel as the fetcher's job would.
struct TitleVault : testing_app::TempVault {
    std::vector<LinkTitleRequest> fetched;
    Sender<LinkTitleAnswer> answers;

    TitleVault() : TempVault("tavrik-titles") {
        auto [tx, rx] = make_channel<LinkTitleAnswer>();
        answers = std::move(tx);
        app.link_titles.title_rx = std::move(rx);
        app.link_titles.fetch = [this](LinkTitleRequest r) { fetched.push_back(std::move(r)); };
    }
    OpenNote& open(const std::string& text) {
        note("a.md", text);
        open_document(app, root / "a.md", true, {}, 1.0);
        return app.notes.back();
    }
    static std::string text(const OpenNote& n) { return n.editor.doc.rope().to_string(); }
};

TEST(CheckDisk, LinkTitlesReplaceTheAddressWhereItStillStands) {
    const std::string url = "https://example.com/a";
    struct Case {
        const char* name;
        std::string note;
        std::size_t position;  // characters
        std::optional<std::string> title;
        std::optional<std::string> error;
        std::string expected_note;
        std::optional<std::string> status;
    };
    const Case cases[] = {
        {"title", "see " + url + " now", 4, "A page", std::nullopt, "see [A page](" + url + ") now", std::nullopt},
        {"after non-ASCII", "\xc3\xa9t\xc3\xa9 " + url, 4, "P", std::nullopt, "\xc3\xa9t\xc3\xa9 [P](" + url + ")",
         std::nullopt},
        {"address edited since", "see https://example.com/b now", 4, "A page", std::nullopt,
         "see https://example.com/b now", std::nullopt},
        {"address moved", "xx see " + url, 4, "A page", std::nullopt, "xx see " + url, std::nullopt},
        {"position past the end", "short", 40, "A page", std::nullopt, "short", std::nullopt},
        {"no title", url, 0, std::nullopt, std::nullopt, url, url + " has no title to name it by"},
        {"failed", url, 0, std::nullopt, "timed out", url, "Couldn't get the page's title: timed out"},
    };
    for (const Case& c : cases) {
        TitleVault v;
        OpenNote& n = v.open(c.note);
        v.answers.send(LinkTitleAnswer{LinkTitleRequest{url, n.tab_id, CharIdx(c.position), false}, c.title, c.error});
        take_link_titles(v.app, 2.0);
        EXPECT_EQ(TitleVault::text(n), c.expected_note) << c.name;
        if (c.status) {
            EXPECT_EQ(v.app.status.text, c.status) << c.name;
        }
        if (c.expected_note != c.note) {
            ASSERT_TRUE(n.editor.doc.undo()) << c.name;
            EXPECT_EQ(TitleVault::text(n), c.note) << c.name << ": one undo takes the title out";
        }
    }
}

TEST(CheckDisk, ATitleForAClosedTabChangesNothing) {
    TitleVault v;
    OpenNote& n = v.open("https://example.com");
    const TabId gone = n.tab_id + 100;
    v.answers.send(LinkTitleAnswer{LinkTitleRequest{"https://example.com", gone, CharIdx(0), false}, "T", {}});
    take_link_titles(v.app, 2.0);
    EXPECT_EQ(TitleVault::text(v.app.notes.back()), "https://example.com");
    EXPECT_FALSE(v.app.status.text);
}

TEST(CheckDisk, WaitingRequestsGoToTheFetcherWhenDue) {
    TitleVault v;
    v.app.link_titles.title_requests.push_back({LinkTitleRequest{"https://a.example", 1, CharIdx(0), true}, 10.0});
    v.app.link_titles.title_requests.push_back({LinkTitleRequest{"https://b.example", 1, CharIdx(0), true}, 12.0});
    take_link_titles(v.app, 9.9);
    EXPECT_TRUE(v.fetched.empty());
    take_link_titles(v.app, 10.0);
    ASSERT_EQ(v.fetched.size(), 1u);
    EXPECT_EQ(v.fetched[0].url, "https://a.example");
    ASSERT_EQ(v.app.link_titles.title_requests.size(), 1u);
    take_link_titles(v.app, 20.0);
    EXPECT_EQ(v.fetched.size(), 2u);
    EXPECT_TRUE(v.app.link_titles.title_requests.empty());
}

TEST(CheckDisk, AStateFileThatCantBeWrittenIsToldOnceAndTriedAgainEachMinute) {
    testing_app::TempHomes homes;
    App app;
    app.persists = false;
    app.vault_path = homes.root;
    std::atomic<int> attempts{0};
    std::atomic<bool> full{true};
    queue_state_write(homes.root / ".tavrik" / "order", false, [&]() -> Result<void> {
        ++attempts;
        if (full) return make_error("no space left on device");
        return {};
    });
    ASSERT_TRUE(wait_for_state_writes());
    auto told = [&] {
        std::vector<Notice> out;
        for (Notice& n : testing_app::shown_notices(app))
            if (n.heading && n.heading->starts_with("Couldn't write")) out.push_back(n);
        return out;
    };

    take_state_write_failures_of(app, 10.0);
    ASSERT_EQ(told().size(), 1u);
    EXPECT_EQ(told()[0].heading, "Couldn't write .tavrik/order");
    EXPECT_TRUE(told()[0].text.starts_with("no space left on device.")) << told()[0].text;

    take_state_write_failures_of(app, 69.0);
    EXPECT_EQ(attempts, 1) << "not a minute yet";
    take_state_write_failures_of(app, 70.0);
    ASSERT_TRUE(wait_for_state_writes());
    EXPECT_EQ(attempts, 2);
    take_state_write_failures_of(app, 71.0);
    EXPECT_EQ(told().size(), 1u) << "the same failure again is not told again";

    full = false;
    take_state_write_failures_of(app, 130.0);
    ASSERT_TRUE(wait_for_state_writes());
    EXPECT_EQ(attempts, 3);
    take_state_write_failures_of(app, 190.0);
    EXPECT_TRUE(app.vault_state.failed_state_writes.empty()) << "nothing was left to try";
    EXPECT_EQ(attempts, 3);
}

// A kept undo file is written again with every save of its note: its warning says so, and
// other state files keep the minute's retry alone.
TEST(CheckDisk, AKeptUndoFilesWarningSaysItIsTriedAgainAtEachSave) {
    testing_app::TempHomes homes;
    App app;
    app.persists = false;
    app.vault_path = homes.root;
    std::atomic<bool> read_only{true};
    auto job = [&]() -> Result<void> {
        if (read_only) return make_error("read-only file system");
        return {};
    };
    queue_state_write(homes.root / ".tavrik" / "undo" / "00000000000000aa.json", false, job);
    queue_state_write(homes.root / ".tavrik" / "order", false, job);
    ASSERT_TRUE(wait_for_state_writes());
    take_state_write_failures_of(app, 10.0);
    std::map<std::string, std::string> told;
    for (Notice& n : testing_app::shown_notices(app))
        if (n.heading && n.heading->starts_with("Couldn't")) told[*n.heading] = n.text;
    EXPECT_EQ(told["Couldn't save a note's undo history in " + vault_label(homes.root)],
              "read-only file system. tavrik tries again each time it saves the note or tries to, and every minute "
              "while the vault is open.");
    EXPECT_EQ(told["Couldn't write .tavrik/order"], "read-only file system. tavrik tries again every minute while it stays open.");
    // The kept writes go through, so nothing is left for the next test.
    read_only = false;
    take_state_write_failures_of(app, 70.0);
    ASSERT_TRUE(wait_for_state_writes());
    take_state_write_failures_of(app, 130.0);
    EXPECT_TRUE(app.vault_state.failed_state_writes.empty());
}

// A remote vault's state files are kept in a folder inside its descriptor's: a warning about one
// names the vault and what wasn't saved, never that folder.
TEST(CheckDisk, AnUndoFileWarningNamesTheVaultAndTheNoteNotItsFolder) {
    struct Case {
        const char* name;
        const char* open;  // the note open in a tab, none
        const char* heading;
    };
    const Case cases[] = {
        {"the undo file of an open note", "Plan.md", "Couldn't save the undo history of \u201cPlan.md\u201d in Team Notes"},
        {"the undo file of a note not open", nullptr, "Couldn't save a note's undo history in Team Notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_app::TempHomes homes;
        const stdfs::path root = homes.root / "Team Notes.tremote";
        stdfs::create_directories(root);
        testing_app::write_file(root / "Plan.md", "# Plan\n");
        App app;
        app.persists = false;
        auto vault = std::make_shared<testing_app::FakeRemoteVault>(root);
        app.fs = vault;
        app.vault_path = root;
        if (c.open) open_document(app, root / c.open, true, {}, 1.0);
        const std::string inside = undo_file_path("Plan.md").value();
        std::atomic<bool> full{true};
        const stdfs::path disk = root / inside;
        queue_state_write(disk, false, [&]() -> Result<void> {
            if (full) return make_error(fs_system_error(ENOSPC, disk.string()).message);
            return {};
        });
        ASSERT_TRUE(wait_for_state_writes());
        take_state_write_failures_of(app, 10.0);
        std::vector<Notice> shown = testing_app::shown_notices(app);
        const auto told = std::find_if(shown.begin(), shown.end(), [&](const Notice& n) { return n.heading == c.heading; });
        ASSERT_NE(told, shown.end()) << (shown.empty() ? "nothing" : shown.back().heading.value_or(""));
        EXPECT_EQ(told->text, "no space left on device. tavrik tries again each time it saves the note or tries to, and "
                              "every minute while the vault is open.");
        for (const std::string& text : {*told->heading, told->text}) {
            EXPECT_EQ(text.find(".tremote"), std::string::npos) << text;
            EXPECT_EQ(text.find(".tavrik"), std::string::npos) << text;
        }
        full = false;
        take_state_write_failures_of(app, 70.0);
        ASSERT_TRUE(wait_for_state_writes());
        app.notes.clear();
    }
}

struct SealedCase : ::testing::Test {
    testing_app::TempHomes homes;
    App app;
    stdfs::path file = homes.root / "Secret.tvault";

    void SetUp() override {
        app.persists = false;
        app.device_id = "desk";
    }
    void TearDown() override { wait_for_state_writes(); }

    std::vector<Notice> moved_on_notices() {
        std::vector<Notice> out;
        for (Notice& n : testing_app::shown_notices(app))
            if (n.heading == "This vault has moved on") out.push_back(n);
        return out;
    }
    // Another copy of the program writes a note into the same vault file and seals it.
    void written_elsewhere(const std::string& name) {
        UnlockResult other = unlock_sealed_vault(file, "pw");
        ASSERT_TRUE(other.vault) << unlock_failure_text(other);
        SealedFs fs(other.vault);
        ASSERT_TRUE(fs.write(name, "from elsewhere"));
        ASSERT_TRUE(seal_vault(*other.vault));
    }
};

TEST_F(SealedCase, AVaultWrittenElsewhereIsNotedOnceEveryTwoSecondsAtMost) {
    auto vault = create_vault_file(file, "pw", kCheapKdf);
    ASSERT_TRUE(vault);
    app.vault_path = file;
    app.fs = std::make_shared<SealedFs>(*vault);

    note_vault_moved_on(app, 10.0);
    EXPECT_TRUE(moved_on_notices().empty()) << "nothing else wrote it";
    written_elsewhere("a.md");
    note_vault_moved_on(app, 11.0);
    EXPECT_TRUE(moved_on_notices().empty()) << "looked at 1 s ago";
    note_vault_moved_on(app, 12.0);
    ASSERT_EQ(moved_on_notices().size(), 1u);
    EXPECT_TRUE(app.vault_state.moved_on_noted);
    written_elsewhere("b.md");
    note_vault_moved_on(app, 20.0);
    EXPECT_EQ(moved_on_notices().size(), 1u) << "told once per vault";
}

TEST_F(SealedCase, AFolderVaultIsNeverLookedAt) {
    app.vault_path = homes.root;
    app.fs = std::make_shared<DiskFs>(homes.root);
    note_vault_moved_on(app, 10.0);
    EXPECT_FALSE(app.vault_state.last_seal_check);
}

TEST_F(SealedCase, AWrongPassphraseIsSaidAndTheEmptyDialogComesBack) {
    ASSERT_TRUE(create_vault_file(file, "pw", kCheapKdf));
    app.keep_key_choice = true;
    unlock_vault(app, file, SecretText("nope"));
    GuiContext gui;
    for (int i = 0; i < 2000 && app.vault_state.vault_open_rx; ++i) {
        check_disk(app, gui, 1.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(app.vault_state.vault_open_rx) << "no result within 20 s";
    const std::vector<Notice> notices = testing_app::shown_notices(app);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].heading, "That vault couldn't be opened");
    EXPECT_EQ(notices[0].text, "the passphrase is wrong");
    ASSERT_TRUE(app.pending_dialog);
    const auto* unlock = std::get_if<dialog_kind::Unlock>(&*app.pending_dialog);
    ASSERT_TRUE(unlock);
    EXPECT_EQ(unlock->vault, file);
    EXPECT_TRUE(unlock->passphrase.empty());
    EXPECT_TRUE(unlock->keep);
}

TEST_F(SealedCase, AnUnreadableVaultFileIsSaidAndAskedAgain) {
    testing_app::write_file(file, "not a vault");
    unlock_vault(app, file, SecretText("pw"));
    for (int i = 0; i < 2000 && app.vault_state.vault_open_rx; ++i) {
        take_vault_worker_results(app, 1.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::vector<Notice> notices = testing_app::shown_notices(app);
    ASSERT_EQ(notices.size(), 1u);
    // A file that is no vault is told by the head's own message.
    EXPECT_EQ(notices[0].text, parse_vault_head("not a vault").error());
    ASSERT_TRUE(app.pending_dialog);
    const auto* unlock = std::get_if<dialog_kind::Unlock>(&*app.pending_dialog);
    ASSERT_TRUE(unlock);
    EXPECT_FALSE(unlock->wrong);
}

TEST(CheckDisk, ARemoteVaultsNoticesBecomeCardsOnce) {
    testing_app::TempVault v{"tavrik-remote-notices"};
    auto remote = std::make_shared<testing_app::FakeRemoteVault>(v.root);
    v.app.fs = remote;
    remote->notices = {"“pic.png” was changed by someone else too. Theirs keeps the name, and yours is beside it as "
                       "“pic (this computer).png”.",
                       "You can only read this vault now."};
    const std::vector<std::string> told = remote->notices;
    GuiContext gui;
    check_disk(v.app, gui, 3.0);
    std::vector<Notice> shown = testing_app::shown_notices(v.app);
    ASSERT_EQ(shown.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(shown[i].text, told[i]);
        EXPECT_EQ(shown[i].kind, NoticeKind::Warning);
    }
    EXPECT_EQ(v.app.status.text, told[1]);
    // Taken once: the next frame adds none.
    check_disk(v.app, gui, 4.0);
    EXPECT_EQ(testing_app::shown_notices(v.app).size(), 2u);
}

// A server back without the vault: one card, which stays, naming the vault, with its three
// choices; only "Send this computer's notes" sends, and only while syncing waits for it.
TEST(CheckDisk, AServerThatLostTheVaultIsToldWithItsChoices) {
    testing_app::TempVault v{"tavrik-remote-lost"};
    auto remote = std::make_shared<testing_app::FakeRemoteVault>(v.root);
    v.app.fs = remote;
    remote->sync = {remote::SyncStatus::Kind::ServerLost, 0, {}};
    remote->lost = "The server no longer has the notes this computer synced with “Team”.";
    GuiContext gui;
    check_disk(v.app, gui, 2.0);
    check_disk(v.app, gui, 3.0);
    const std::vector<Notice> shown = testing_app::shown_notices(v.app);
    ASSERT_EQ(shown.size(), 1u) << "told once";
    EXPECT_EQ(shown[0].text, "The server no longer has the notes this computer synced with “Team”.");
    EXPECT_EQ(shown[0].on_screen, std::nullopt) << "stays until the person answers";
    ASSERT_EQ(shown[0].actions.size(), 3u);
    EXPECT_EQ(shown[0].actions[1].what, NoticeWhat(notice_action::RunCommand{"vault.connect"}));
    run_notice_button(v.app, shown[0].actions[2].what, 4.0);  // keep working offline
    EXPECT_EQ(remote->sent_as_new, 0);
    run_notice_button(v.app, shown[0].actions[0].what, 5.0);
    EXPECT_EQ(remote->sent_as_new, 1);
    run_notice_button(v.app, shown[0].actions[0].what, 6.0);
    EXPECT_EQ(remote->sent_as_new, 1) << "syncing no longer waits: nothing more to send";
}

// A role the server changes while notes are open: they become read-only, and writable again
// with an editor's role; a note read-only for another reason stays so.
TEST(CheckDisk, ARemoteVaultsNotesFollowTheRole) {
    testing_app::TempVault v{"tavrik-remote-role"};
    auto remote = std::make_shared<testing_app::FakeRemoteVault>(v.root);
    v.app.fs = remote;
    ASSERT_TRUE(remote->write("Plan.md", "plan").ok());
    ASSERT_TRUE(remote->write("Kept.md", "kept").ok());
    open_document(v.app, v.root / "Plan.md", true, {}, 1.0);
    open_document(v.app, v.root / "Kept.md", true, {.read_only = true}, 1.0);
    ASSERT_EQ(v.app.notes.size(), 2u);
    GuiContext gui;
    auto read_only = [&] { return std::vector<bool>{v.app.notes[0].read_only, v.app.notes[1].read_only}; };
    EXPECT_EQ(read_only(), (std::vector<bool>{false, true}));
    remote->writable = false;
    check_disk(v.app, gui, 2.0);
    EXPECT_EQ(read_only(), (std::vector<bool>{true, true}));
    remote->writable = true;
    check_disk(v.app, gui, 3.0);
    EXPECT_EQ(read_only(), (std::vector<bool>{false, true}));
}

TEST(CheckDisk, ALiveNoteTakesOthersEditsKeepsTheCaretAndShowsTheirCarets) {
    testing_app::TempVault v{"tavrik-live-note"};
    auto remote = std::make_shared<testing_app::FakeRemoteVault>(v.root);
    v.app.fs = remote;
    ASSERT_TRUE(remote->write("a.md", "Hello world").ok());
    open_document(v.app, v.root / "a.md", true, {}, 1.0);
    ASSERT_EQ(v.app.notes.size(), 1u);
    OpenNote& note = v.app.notes[0];
    note.editor.doc.set_selection(Selection::caret(CharIdx(11)));
    GuiContext gui;

    // The first frame hands over the whole text and the caret.
    check_disk(v.app, gui, 2.0);
    ASSERT_EQ(remote->synced.size(), 1u);
    EXPECT_EQ(remote->synced[0], (std::pair<std::string, std::optional<std::string>>{"a.md", "Hello world"}));
    ASSERT_EQ(remote->carets_told.size(), 1u);
    EXPECT_EQ(remote->carets_told[0], std::make_tuple(std::string("a.md"), CharIdx(11), CharIdx(11)));

    // Someone typed in front and put their caret after "Hello": the text and the user's caret
    // move on, the caret is told again, and the other caret is handed to the editor.
    const auto received = std::chrono::steady_clock::now() - std::chrono::seconds(2);
    remote->live_next["a.md"] = remote::LiveSync{
        {RemoteEdit{CharIdx(0), CharIdx(0), "Bob: "}},
        {remote::PlacedCaret{"dev-b", "Bob", "#ff8000", "laptop", received, CharIdx(10), CharIdx(10), false}}};
    check_disk(v.app, gui, 10.0);
    EXPECT_EQ(note.editor.doc.rope().to_string(), "Bob: Hello world");
    EXPECT_EQ(note.editor.doc.primary_selection().head, CharIdx(16));
    ASSERT_EQ(remote->carets_told.size(), 2u);
    EXPECT_EQ(remote->carets_told[1], std::make_tuple(std::string("a.md"), CharIdx(16), CharIdx(16)));
    ASSERT_EQ(note.editor.remote_carets.size(), 1u);
    const RemoteCaret& bob = note.editor.remote_carets[0];
    EXPECT_EQ(bob.name, "Bob");
    EXPECT_EQ(bob.head, CharIdx(10));
    EXPECT_EQ(bob.colour, 0xff8000ffu);
    EXPECT_NEAR(bob.moved_at, 8.0, 0.5) << "its age on the window's clock";

    // Nothing typed since: the next frame sends no text and tells no caret again.
    check_disk(v.app, gui, 11.0);
    ASSERT_EQ(remote->synced.size(), 3u);
    EXPECT_EQ(remote->synced[2].second, std::nullopt);
    EXPECT_EQ(remote->carets_told.size(), 2u);
    EXPECT_TRUE(note.editor.remote_carets.empty());

    // The note moved: its old path is closed, the new one opened and given the whole text.
    EXPECT_EQ(remote->opened, std::vector<std::string>{"a.md"});
    note.path = v.root / "b.md";
    check_disk(v.app, gui, 12.0);
    EXPECT_EQ(remote->closed, std::vector<std::string>{"a.md"});
    EXPECT_EQ(remote->opened, (std::vector<std::string>{"a.md", "b.md"}));
    EXPECT_EQ(remote->synced.back(), (std::pair<std::string, std::optional<std::string>>{"b.md", "Bob: Hello world"}));
    // Closing the tab closes the path it is open under.
    drop_note_tab(v.app, 0);
    EXPECT_EQ(remote->closed, (std::vector<std::string>{"a.md", "b.md"}));
}

// Others' edits that come while the note's own save is being written reach the mirror once
// that write has landed, without waiting for typing here; and they put no autosave off.
TEST(CheckDisk, OthersEditsReachTheMirrorAfterTheWriteUnderWay) {
    testing_app::TempVault v{"tavrik-live-mirror"};
    auto remote = std::make_shared<testing_app::FakeRemoteVault>(v.root);
    v.app.fs = remote;
    ASSERT_TRUE(remote->write("a.md", "Hello").ok());
    open_document(v.app, v.root / "a.md", true, {}, 1.0);
    ASSERT_EQ(v.app.notes.size(), 1u);
    OpenNote& note = v.app.notes[0];
    GuiContext gui;
    check_disk(v.app, gui, 2.0);

    for (const bool saved_when_they_came : {false, true}) {
        SCOPED_TRACE(saved_when_they_came ? "saved when they came" : "typed here when they came");
        // Typed here, and its write queued (it lands later, holding only the typing).
        const CharIdx end = note.editor.doc.rope().len_chars();
        ASSERT_TRUE(note.editor.doc.apply_remote_edits({RemoteEdit{end, end, " mine"}}));
        const std::uint64_t written = note.edit_version();
        const std::string written_text = note.editor.doc.rope().to_string();
        v.app.writes_in_flight[note.path] = {++v.app.write_serial, written};
        if (saved_when_they_came) note.saved_version = written;  // a save that finished as the write began
        remote->live_next["a.md"] = remote::LiveSync{{RemoteEdit{CharIdx(0), CharIdx(0), "Bob: "}}, {}};
        check_disk(v.app, gui, 3.0);
        EXPECT_EQ(note.editor.doc.rope().to_string(), "Bob: " + written_text);
        // The write lands with the text it was given.
        ASSERT_TRUE(remote->write("a.md", written_text).ok());
        v.app.writes_in_flight.erase(note.path);
        note.saved_version = written;
        check_disk(v.app, gui, 3.1);
        const FsResult<std::string> mirror = remote->read("a.md");
        ASSERT_TRUE(mirror.ok());
        EXPECT_EQ(*mirror, "Bob: " + written_text);
        EXPECT_FALSE(note.unsaved());
        // Their edits are no typing here: the autosave is not put off by them.
        EXPECT_EQ(note.others_version, note.edit_version());
    }
}

}  // namespace
}  // namespace tavrik
