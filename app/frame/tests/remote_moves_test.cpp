// A remote vault kept by the loopback server, open in the window's record: a note renamed on the
// server (or moved with its folder) while its tab holds typing not yet saved, and a save at once.
#include "app/frame/check_disk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>

#include "app/notes/documents/board_saves.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/note_writes.h"
#include "app/notes/documents/save_document.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/writers/file_writers.h"
#include "remote/state_records.h"
#include "remote/tests/remote_vault_fixture.h"
#include "shared/hex.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

using namespace std::chrono_literals;
using remote::testing::VaultServer;
using remote::testing::Waiter;

class RemoteTabs : public remote::testing::RemoteVault {};

// The server's rename reaches the mirror, and the next frame and the save asked for in it come
// before any scan could find the note's new place: the tab follows the sync's move, the save
// writes the new place, the server keeps one page with every word typed here, and typing after
// it still reaches that page, the mirror in step with the server.
TEST_F(RemoteTabs, ATabWithUnsavedTypingFollowsARenameFromTheServerBeforeItsSave) {
    struct Case {
        const char* name;
        bool folder;  // the note's folder is renamed, not the note
    };
    for (const Case c : {Case{"note renamed", false}, Case{"its folder renamed", true}}) {
        SCOPED_TRACE(c.name);
        VaultServer server;
        TAVRIK_START_VAULT_SERVER(server);
        auto client = signed_in(server, c.name);
        std::optional<std::string> folder;
        if (c.folder) {
            folder = server.must(
                {{"cmd", "put"}, {"vault", "v1"}, {"name", "Trips"}, {"kind", "folder"}, {"as", "bob"}})["id"];
        }
        nlohmann::json put = {{"cmd", "put"},   {"vault", "v1"},          {"name", "Plan.md"},
                              {"kind", "page"}, {"text", "# Plan\nOne."}, {"as", "bob"}};
        if (folder) put["parent"] = *folder;
        const std::string page = server.must(put)["id"];
        const auto server_text = [&] {
            return server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", page}})["text"].get<std::string>();
        };
        const std::string old_at = c.folder ? "Trips/Plan.md" : "Plan.md";
        const std::string new_at = c.folder ? "Journeys/Plan.md" : "Plan renamed.md";

        const auto desc = home / c.name / "Team.tremote";
        std::filesystem::create_directories(desc.parent_path());
        std::ofstream(desc) << remote::write_remote_json({server.address(), "v1", "Team", ""});
        const auto mirror = desc.parent_path() / "vault";
        auto fs = remote::open_remote(desc, client, {.long_poll = 1s});
        ASSERT_TRUE(fs.ok()) << fs.error();
        RemoteVaultOps& ops = *(*fs)->as_remote();
        ops.set_remote_waker(Waiter::waker(waiter));
        ASSERT_TRUE(wait_until([&] { return read(mirror / old_at) == "# Plan\nOne."; }));

        testing_app::TempVault v("tavrik-remote-tabs");
        v.app.vault_path = desc;
        v.app.fs = *fs;
        GuiContext gui;
        double clock = 1.0;
        const auto frame = [&] { check_disk(v.app, gui, clock += 0.1); };
        open_document(v.app, desc / old_at, true, {}, clock);
        ASSERT_EQ(v.app.notes.size(), 1u);
        OpenNote& note = v.app.notes[0];
        Document& doc = note.editor.doc;
        doc.set_selection(Selection::caret(doc.len_chars()));
        doc.insert_text(" W2 edit.");
        // Typing reaches the server's page as it is typed, and stays unsaved here.
        ASSERT_TRUE(wait_until([&] {
            frame();
            return server_text() == "# Plan\nOne. W2 edit.";
        }));
        ASSERT_TRUE(note.unsaved());

        const std::uint64_t before = ops.revision();
        nlohmann::json rename = {{"cmd", "put"}, {"vault", "v1"}, {"as", "bob"}};
        if (c.folder) {
            rename.update({{"id", *folder}, {"name", "Journeys"}, {"kind", "folder"}});
        } else {
            rename.update({{"id", page}, {"name", "Plan renamed.md"}, {"kind", "page"}});
        }
        server.must(rename);
        ASSERT_TRUE(wait_until([&] { return ops.revision() > before && std::filesystem::exists(mirror / new_at); }));
        EXPECT_FALSE(std::filesystem::exists(mirror / old_at));

        doc.insert_text(" More.");
        frame();
        ASSERT_EQ(save_document(v.app, 0, true, clock), std::nullopt);
        EXPECT_EQ(note.path, desc / new_at);
        EXPECT_EQ(note.title, std::filesystem::path(new_at).stem().string());
        EXPECT_FALSE(std::filesystem::exists(mirror / old_at)) << "the save made the old place again";
        EXPECT_TRUE(read(mirror / new_at).value_or("").ends_with("# Plan\nOne. W2 edit. More."))
            << read(mirror / new_at).value_or("(none)");
        EXPECT_TRUE(wait_until([&] {
            frame();
            return server_text().ends_with("# Plan\nOne. W2 edit. More.");
        })) << server_text();
        EXPECT_TRUE(ops.wait_sent(8s));
        std::vector<std::string> pages;
        const nlohmann::json nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
        for (const auto& n : nodes)
            if (n["kind"] == "page") pages.push_back(n["id"].get<std::string>() + " " + n["name"].get<std::string>());
        EXPECT_EQ(pages, (std::vector<std::string>{page + " " + std::filesystem::path(new_at).filename().string()}))
            << "one page, the same, under its new name";

        // Typing after the save still goes to that page, and nothing typed before leaves it.
        doc.insert_text(" X.");
        frame();
        ASSERT_EQ(save_document(v.app, 0, true, clock), std::nullopt);
        EXPECT_TRUE(wait_until([&] {
            frame();
            return server_text().ends_with("# Plan\nOne. W2 edit. More. X.") && ops.wait_sent(0ms) &&
                   read(mirror / new_at) == server_text();
        })) << server_text() << " / " << read(mirror / new_at).value_or("(none)");
    }
}

// The autosave's write of the note under its old name is on its way (held behind another write
// of that path) as the server renames the note and someone there types in it. The tab follows
// the rename, and stays open or is closed before the write lands; the write lands after the
// sync moved the file, and goes where the file went: no page at the old name, on the server or
// here, and the one page holds what was typed on both.
TEST_F(RemoteTabs, AnAutosaveOnItsWayAsTheServerRenamesTheNoteMakesNoSecondPage) {
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "its tab closed before the write landed" : "its tab open");
        VaultServer server;
        TAVRIK_START_VAULT_SERVER(server);
        auto client = signed_in(server, closed ? "closed" : "open");
        const std::string page = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Plan.md"}, {"kind", "page"},
                                              {"text", "# Plan\nOne."}, {"as", "bob"}})["id"];
        const auto server_text = [&] {
            return server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", page}})["text"].get<std::string>();
        };
        const auto desc = home / (closed ? "closed" : "open") / "Team.tremote";
        std::filesystem::create_directories(desc.parent_path());
        std::ofstream(desc) << remote::write_remote_json({server.address(), "v1", "Team", ""});
        const auto mirror = desc.parent_path() / "vault";
        auto fs = remote::open_remote(desc, client, {.long_poll = 1s});
        ASSERT_TRUE(fs.ok()) << fs.error();
        RemoteVaultOps& ops = *(*fs)->as_remote();
        ops.set_remote_waker(Waiter::waker(waiter));
        ASSERT_TRUE(wait_until([&] { return read(mirror / "Plan.md") == "# Plan\nOne."; }));

        testing_app::TempVault v("tavrik-remote-tabs");
        v.app.vault_path = desc;
        v.app.fs = *fs;
        v.app.writers = PathWriters::make();
        GuiContext gui;
        double clock = 1.0;
        const auto frame = [&] { check_disk(v.app, gui, clock += 0.1); };
        open_document(v.app, desc / "Plan.md", true, {}, clock);
        ASSERT_EQ(v.app.notes.size(), 1u);
        OpenNote& note = v.app.notes[0];
        Document& doc = note.editor.doc;
        doc.set_selection(Selection::caret(doc.len_chars()));
        doc.insert_text(" Mine.");
        ASSERT_TRUE(wait_until([&] {
            frame();
            return server_text() == "# Plan\nOne. Mine.";
        }));

        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        v.app.writers->submit(note_write_key(note.path), [released] { released.wait(); });
        ASSERT_EQ(save_document(v.app, 0, false, clock), std::nullopt);
        ASSERT_TRUE(v.app.writes_in_flight.contains(note.path));
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", page}, {"name", "Plan renamed.md"}, {"kind", "page"},
                     {"text", "# Plan\nOne. Mine. Theirs."}, {"as", "bob"}});
        ASSERT_TRUE(wait_until([&] {
            frame();
            return note.path == desc / "Plan renamed.md" && doc.rope().to_string() == "# Plan\nOne. Mine. Theirs.";
        })) << doc.rope().to_string();
        if (closed) {
            close_note_tab(v.app, 0, clock);
            ASSERT_TRUE(v.app.notes.empty());
        }
        release.set_value();
        v.app.writers->wait_idle();

        EXPECT_FALSE(std::filesystem::exists(mirror / "Plan.md")) << "the write made the old place again";
        EXPECT_TRUE(wait_until([&] {
            frame();
            if (!closed && v.app.notes[0].unsaved() && !v.app.writes_in_flight.contains(v.app.notes[0].path))
                (void)save_document(v.app, 0, true, clock);
            return ops.wait_sent(0ms) && (closed || !v.app.notes[0].unsaved()) &&
                   read(mirror / "Plan renamed.md") == server_text();
        })) << server_text() << " / " << read(mirror / "Plan renamed.md").value_or("(none)");
        EXPECT_TRUE(server_text().ends_with("# Plan\nOne. Mine. Theirs.")) << server_text();
        EXPECT_FALSE(std::filesystem::exists(mirror / "Plan.md"));
        std::vector<std::string> pages;
        const nlohmann::json nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
        for (const auto& n : nodes)
            if (n["kind"] == "page") pages.push_back(n["id"].get<std::string>() + " " + n["name"].get<std::string>());
        EXPECT_EQ(pages, std::vector<std::string>{page + " Plan renamed.md"}) << "one page, the same, under its new name";
        v.app.fs.reset();
    }
}

// A board edited here is renamed on the server; the window takes the sync's move before the
// board's autosave writes it: the board is written at its new name, and the server keeps one
// file, the same, renamed.
TEST_F(RemoteTabs, ABoardsAutosaveAfterTheServerRenamedItLandsAtTheNewPlace) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const std::string canvas =
        R"({"nodes":[{"id":"a","type":"text","text":"A","x":0,"y":0,"width":100,"height":60}],"edges":[]})";
    const std::string file = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Plan.canvas"}, {"kind", "file"},
                                          {"bytes_hex", hex_encode(canvas)}, {"as", "bob"}})["id"];
    const auto desc = home / "Team.tremote";
    std::ofstream(desc) << remote::write_remote_json({server.address(), "v1", "Team", ""});
    const auto mirror = home / "vault";
    auto fs = remote::open_remote(desc, client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    ops.set_remote_waker(Waiter::waker(waiter));
    ASSERT_TRUE(wait_until([&] { return read(mirror / "Plan.canvas") == canvas; }));
    testing_app::TempVault v("tavrik-remote-tabs");
    v.app.vault_path = desc;
    v.app.fs = *fs;
    GuiContext gui;
    double clock = 1.0;
    const auto frame = [&] { check_disk(v.app, gui, clock += 0.1); };
    open_document(v.app, desc / "Plan.canvas", true, {}, clock);
    ASSERT_EQ(v.app.boards.size(), 1u);
    v.app.boards[0].editor->add_text_card("B", {0, 200});
    ASSERT_TRUE(v.app.boards[0].changed());
    ASSERT_TRUE(autosave_boards_and_drawings(v.app, clock));  // the autosave sees the edit, and waits
    const std::uint64_t before = ops.revision();
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", file}, {"name", "Plan renamed.canvas"}, {"kind", "file"},
                 {"bytes_hex", hex_encode(canvas)}, {"as", "bob"}});
    ASSERT_TRUE(wait_until(
        [&] { return ops.revision() > before && std::filesystem::exists(mirror / "Plan renamed.canvas"); }));
    frame();
    EXPECT_EQ(v.app.boards[0].path, desc / "Plan renamed.canvas");
    clock += 60.0;
    // Written by a worker: a later frame takes its outcome.
    EXPECT_TRUE(wait_until([&] {
        (void)autosave_boards_and_drawings(v.app, clock);
        return !v.app.boards[0].changed();
    }));
    EXPECT_FALSE(std::filesystem::exists(mirror / "Plan.canvas")) << "the autosave made the old place again";
    EXPECT_NE(read(mirror / "Plan renamed.canvas").value_or("").find("\"B\""), std::string::npos);
    EXPECT_TRUE(ops.wait_sent(8s));
    std::vector<std::string> files;
    const nlohmann::json nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
    for (const auto& n : nodes) files.push_back(n["id"].get<std::string>() + " " + n["name"].get<std::string>());
    EXPECT_EQ(files, std::vector<std::string>{file + " Plan renamed.canvas"});
}
}  // namespace
}  // namespace tavrik
