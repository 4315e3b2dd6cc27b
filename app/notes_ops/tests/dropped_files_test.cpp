// Files dropped on the window, pasted file lists and pictures, and "Insert a picture": stored
// in the vault and linked at the caret of the note in front.
#include "app/notes_ops/dropped_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/documents/note_tabs.h"
#include "app/file_dialogs/file_dialogs.h"
#include "app/notes_ops/tests/ops_vault.h"
#include "app/record/app.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::OpsVault;
using Files = std::map<std::string, std::string>;

struct Outside {
    stdfs::path folder = testing_app::make_temp_dir("tavrik-dropped");
    ~Outside() {
        std::error_code ec;
        stdfs::remove_all(folder, ec);
    }
    stdfs::path file(const std::string& name, const std::string& bytes) {
        testing_app::write_file(folder / name, bytes);
        return folder / name;
    }
};

std::string note_text(const App& app) { return app.notes.at(0).editor.doc.rope().to_string(); }

TEST(DroppedFiles, StoredAndLinkedAtTheCaret) {
    OpsVault v(Files{{"Notes/Plan.md", "# Plan\n"}});
    Outside out;
    v.app.settings.link_attachments = false;
    v.app.settings.webp_images = false;
    open_document(v.app, v.root / "Notes/Plan.md", true, {}, 0);
    v.app.current_note = 0;
    Document& doc = v.app.notes[0].editor.doc;
    doc.set_selection(Selection::caret(doc.rope().len_chars()));
    v.app.attach_queue.push_back(out.file("queued.dat", "queued\n"));

    take_dropped_files(v.app, {out.file("report.pdf", "%PDF"), out.file("Idea.md", "# Idea\n")},
                       {"just some text", "file://" + out.file("listed.csv", "a,b\n").string()}, 0);
    // Notes go to the vault's top, other files to the attachment folder; nothing outside moves.
    EXPECT_EQ(v.text("attachments/report.pdf"), "%PDF");
    EXPECT_EQ(v.text("Idea.md"), "# Idea\n");
    EXPECT_EQ(v.text("attachments/listed.csv"), "a,b\n");
    EXPECT_EQ(v.text("attachments/queued.dat"), "queued\n");
    EXPECT_TRUE(stdfs::exists(out.folder / "report.pdf"));
    EXPECT_TRUE(v.app.attach_queue.empty());
    EXPECT_EQ(note_text(v.app),
              "# Plan\n[[attachments/report.pdf]]\n[[Idea.md]]\n[[attachments/queued.dat]]\n[[attachments/listed.csv]]");

    // The same file dropped again is found, not copied twice.
    take_dropped_files(v.app, {out.folder / "report.pdf"}, {}, 0);
    EXPECT_FALSE(v.has("attachments/report 2.pdf"));
}

TEST(DroppedFiles, TheFrameTakesTheDropsAmongItsEventsInOrder) {
    OpsVault v(Files{{"Plan.md", "# Plan\n"}});
    Outside out;
    open_document(v.app, v.root / "Plan.md", true, {}, 0);
    v.app.current_note = 0;
    Document& doc = v.app.notes[0].editor.doc;
    doc.set_selection(Selection::caret(doc.rope().len_chars()));
    v.app.attach_queue.push_back(out.file("queued.dat", "q"));
    const InputEvents events{InputEvent::typed("x"),
                             InputEvent::files_dropped({out.file("b.pdf", "b").string()}, {1, 1}),
                             InputEvent::paste("not a file"),
                             InputEvent::files_dropped({out.file("a.csv", "a").string()}, {2, 2})};
    take_window_drops(v.app, events, 0);
    EXPECT_EQ(note_text(v.app), "# Plan\n[[attachments/b.pdf]]\n[[attachments/a.csv]]\n[[attachments/queued.dat]]");
    EXPECT_TRUE(v.app.attach_queue.empty());
    // A frame without drops stores nothing.
    take_window_drops(v.app, {InputEvent::typed("y")}, 1);
    EXPECT_FALSE(v.has("attachments/b 2.pdf"));
}

TEST(DroppedFiles, WithoutANoteNothingIsStored) {
    OpsVault v(Files{{"Plan.md", "# Plan\n"}});
    Outside out;
    take_dropped_files(v.app, {out.file("report.pdf", "%PDF")}, {}, 0);
    EXPECT_EQ(v.app.status.text, "Open a note to attach files to it");
    EXPECT_FALSE(v.has("attachments"));
    // Nothing dropped, nothing said.
    v.app.status.text.reset();
    take_dropped_files(v.app, {}, {"plain words"}, 0);
    EXPECT_FALSE(v.app.status.text);
}

TEST(DroppedFiles, APastedPictureIsStoredOnAWorkerAndLinkedInALaterFrame) {
    OpsVault v(Files{{"Plan.md", "# Plan\n"}});
    open_document(v.app, v.root / "Plan.md", true, {}, 0);
    v.app.current_note = 0;
    int runs = 0;
    v.app.paste_picture_fn = [&runs](Fs& fs, const stdfs::path& folder, bool) {
        ++runs;
        const stdfs::path path = folder / "Pasted image 20240305101112.png";
        (void)fs.create_dir_all("attachments");
        (void)fs.create_new("attachments/Pasted image 20240305101112.png", "png");
        return PastedPicture{path, std::nullopt};
    };
    take_dropped_files(v.app, {}, {"<img src=\"data:image/png;base64,AAAA\">"}, 0);
    // A second paste while the first is stored starts nothing.
    take_dropped_files(v.app, {}, {"<img src=\"x.png\">"}, 0);
    for (int i = 0; i < 500 && v.app.paste_job; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        take_dropped_files(v.app, {}, {}, 1);
    }
    ASSERT_FALSE(v.app.paste_job);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(v.app.status.text, "The pasted picture was saved as \u201cPasted image 20240305101112.png\u201d");
    EXPECT_NE(note_text(v.app).find("![[attachments/Pasted image 20240305101112.png]]"), std::string::npos);

    v.app.paste_picture_fn = [](Fs&, const stdfs::path&, bool) { return PastedPicture{std::nullopt, "xclip is missing"}; };
    take_dropped_files(v.app, {}, {"<img src=\"x.png\">"}, 2);
    for (int i = 0; i < 500 && v.app.paste_job; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        take_dropped_files(v.app, {}, {}, 3);
    }
    EXPECT_EQ(v.app.status.text, "Couldn't paste the image: xclip is missing");
}

TEST(DroppedFiles, InsertAPictureQueuesTheChosenFilesInOrder) {
    OpsVault v(Files{{"Plan.md", "# Plan\n"}});
    auto dialogs = std::make_shared<ScriptedDialogs>();
    v.app.dialogs = dialogs;
    insert_picture(v.app, 0);
    EXPECT_EQ(v.app.status.text, "Open a note to put a picture in it");
    EXPECT_TRUE(dialogs->requests().empty());

    open_document(v.app, v.root / "Plan.md", true, {}, 0);
    v.app.current_note = 0;
    dialogs->answer({"/p/c.png", "/p/a.jpg", "/p/b.svg"});
    insert_picture(v.app, 0);
    EXPECT_EQ(v.app.attach_queue, (std::vector<stdfs::path>{"/p/c.png", "/p/a.jpg", "/p/b.svg"}));
    ASSERT_EQ(dialogs->requests().size(), 1u);
    const FileDialogRequest asked = dialogs->requests()[0];
    EXPECT_EQ(asked.title, "Insert a picture");
    EXPECT_TRUE(asked.many);
    EXPECT_EQ(asked.filter,
              (FileFilter{"Pictures", {"png", "jpg", "jpeg", "gif", "webp", "avif", "bmp", "svg"}}));
    // Cancelled: nothing more.
    dialogs->answer({});
    insert_picture(v.app, 0);
    EXPECT_EQ(v.app.attach_queue.size(), 3u);
}

}  // namespace
}  // namespace tavrik
