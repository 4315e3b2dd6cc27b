// The frame's intake of files and pictures: the paste filter's rules, pasted lists of files that
// wait for the user's yes, pasted pictures stored by a worker and linked when it answers, and
// drops while something modal is open.
#include "app/panels/window_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/notes/dialogs/answer_dialog.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/panels/paste_filter.h"
#include "core/vault/state_writer.h"
#include "editor/frame/editor_frame.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::read_file;
using testing_app::write_file;

InputEvent v_key(bool pressed) { return InputEvent::key_event(Key::V, pressed); }

TEST(PasteFilter, Rules) {
    const stdfs::path dir = testing_app::make_temp_dir("tavrik-paste-filter");
    write_file(dir / "report.pdf", "P");
    const std::string list = "file://" + (dir / "report.pdf").string();
    const std::string picture_tag = "<img src=\"https://example.com/a.png\">";
    PasteContext focused;
    focused.note_focused = true;
    focused.picture_folder_known = true;
    PasteContext modal = focused;
    modal.modal = true;
    PasteContext unfocused = focused;
    unfocused.note_focused = false;
    PasteContext no_folder = focused;
    no_folder.picture_folder_known = false;
    PasteContext window_paste = focused;
    window_paste.window_paste_flag = true;

    struct Case {
        const char* what;
        PasteContext context;
        std::vector<InputEvent> events;
        std::vector<bool> kept;
        std::size_t files = 0;
        bool html_job = false;
        bool picture_requested = false;
        bool pending = false;
    };
    const Case cases[] = {
        {"plain text is pasted as text", focused, {InputEvent::paste("hello")}, {true}},
        {"a list of files leaves the input", focused, {InputEvent::paste(list)}, {false}, 1},
        {"while modal the list is pasted as text", modal, {InputEvent::paste(list)}, {true}},
        {"without a focused note the list is pasted as text", unfocused, {InputEvent::paste(list)}, {true}},
        {"a picture tag starts one job", focused, {InputEvent::paste(picture_tag), InputEvent::paste(picture_tag)},
         {false, false}, 0, true},
        {"a picture tag without a picture folder is text", no_folder, {InputEvent::paste(picture_tag)}, {true}},
        {"V released after no paste asks for a picture", focused, {v_key(false)}, {true}, 0, false, true},
        {"an empty paste (no text on the clipboard) then V", focused, {InputEvent::paste(""), v_key(false)},
         {true, true}, 0, false, true},
        {"a text paste then V asks nothing", focused, {InputEvent::paste("x"), v_key(false)}, {true, true}},
        {"typing v asks nothing", focused, {v_key(true), v_key(false)}, {true, true}},
        {"while the window reads the clipboard the ask waits", window_paste, {v_key(false)}, {true}, 0, false, false,
         true},
    };
    for (const Case& c : cases) {
        PasteState state;
        PasteContext context = c.context;
        InputFiles found;
        std::vector<bool> kept;
        for (const InputEvent& e : c.events) kept.push_back(filter_paste_event(state, context, e, found));
        EXPECT_EQ(kept, c.kept) << c.what;
        EXPECT_EQ(found.pasted_files.size(), c.files) << c.what;
        EXPECT_EQ(found.picture_html.has_value(), c.html_job) << c.what;
        EXPECT_EQ(found.picture_paste_requested, c.picture_requested) << c.what;
        EXPECT_EQ(state.picture_paste_pending, c.pending) << c.what;
    }

    // Text put back after a picture job gave nothing arrives as an ordinary paste, once.
    PasteState state;
    state.reinjected_paste = picture_tag;
    PasteContext context = focused;
    InputFiles found;
    EXPECT_TRUE(filter_paste_event(state, context, InputEvent::paste(picture_tag), found));
    EXPECT_FALSE(state.reinjected_paste);
    EXPECT_FALSE(found.picture_html);
    EXPECT_FALSE(filter_paste_event(state, context, InputEvent::paste(picture_tag), found));
    stdfs::remove_all(dir);
}

struct Intake : ::testing::Test {
    testing_app::TempVault v{"tavrik-intake"};
    stdfs::path outside = testing_app::make_temp_dir("tavrik-intake-outside");
    Harness h;
    bool focus = true;
    bool renaming = false;  // a sidebar name field is open

    void SetUp() override {
        v.note("Plan.md", "top\n");
        v.note("Other.md", "other\n");
        open_document(v.app, v.root / "Plan.md", true, {}, 0);
    }
    void TearDown() override {
        wait_for_state_writes();
        std::error_code ec;
        stdfs::remove_all(outside, ec);
    }
    void frame() {
        h.frame([&] {
            if (focus && v.app.current_note)
                h.gui().request_focus(editor_ids(v.app.notes[*v.app.current_note].editor.widget_id).text);
            take_dropped_files(v.app, h.gui(), renaming, 0);
        });
    }
    // Frames until the picture worker has answered and its answer was taken.
    void until_job_done() {
        for (int i = 0; i < 400 && v.app.paste_job; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            frame();
        }
        ASSERT_FALSE(v.app.paste_job);
    }
    std::string text_of(const std::string& name) {
        for (const OpenNote& n : v.app.notes)
            if (n.path == v.root / name) return n.editor.doc.rope().to_string();
        return {};
    }
    void picture_fn(PastedPicture answer) {
        v.app.paste_picture_fn = [answer](Fs&, const stdfs::path&, bool) { return answer; };
    }
};

TEST_F(Intake, APastedListOfFilesIsCopiedOnlyAfterTheUserSaysYes) {
    write_file(outside / "a b.pdf", "A");
    write_file(outside / "c.csv", "C");
    const std::string list = "file://" + (outside / "a%20b.pdf").string() + "\nfile://" + (outside / "c.csv").string();
    h.paste(list);
    frame();
    ASSERT_TRUE(v.app.pending_dialog);
    const auto* ask = std::get_if<dialog_kind::AddPastedFiles>(&*v.app.pending_dialog);
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->files, (std::vector<stdfs::path>{outside / "a b.pdf", outside / "c.csv"}));
    EXPECT_FALSE(stdfs::exists(v.root / "attachments"));
    EXPECT_EQ(text_of("Plan.md"), "top\n");

    answer_dialog(v.app, 1, nullptr, 0);  // Cancel
    frame();
    EXPECT_FALSE(stdfs::exists(v.root / "attachments"));

    h.paste(list);
    frame();
    answer_dialog(v.app, 0, nullptr, 0);  // Copy in
    frame();
    EXPECT_EQ(read_file(v.root / "attachments/a b.pdf"), "A");
    EXPECT_EQ(read_file(v.root / "attachments/c.csv"), "C");
    EXPECT_NE(text_of("Plan.md").find("[[attachments/a b.pdf]]\n[[attachments/c.csv]]"), std::string::npos);
}

TEST_F(Intake, APastedPictureIsLinkedInTheNoteItWasPastedInto) {
    picture_fn({v.root / "attachments/Pasted image 1.png", std::nullopt});
    h.push(v_key(false));
    frame();
    ASSERT_TRUE(v.app.paste_job);
    until_job_done();
    EXPECT_NE(text_of("Plan.md").find("![[attachments/Pasted image 1.png]]"), std::string::npos);
}

TEST_F(Intake, APictureAnsweredAfterTheUserMovedOnIsOnlyNamed) {
    picture_fn({v.root / "attachments/Pasted image 2.png", std::nullopt});
    h.push(v_key(false));
    frame();
    ASSERT_TRUE(v.app.paste_job);
    open_document(v.app, v.root / "Other.md", true, {}, 0);
    until_job_done();
    EXPECT_EQ(text_of("Other.md").find("Pasted image"), std::string::npos);
    EXPECT_EQ(text_of("Plan.md").find("Pasted image"), std::string::npos);
    EXPECT_EQ(v.app.status.text, "The pasted picture was saved as \u201cPasted image 2.png\u201d");
}

TEST_F(Intake, APictureTagThatGaveNoPictureIsPastedAsTextAndTheErrorTold) {
    picture_fn({std::nullopt, "the clipboard image is malformed"});
    const std::string tag = "<img src=\"data:image/png;base64,AAAA\">";
    h.paste(tag);
    frame();
    ASSERT_TRUE(v.app.paste_job);
    until_job_done();
    EXPECT_EQ(v.app.status.text, "Couldn't paste the image: the clipboard image is malformed");
    ASSERT_EQ(v.app.queued_input.size(), 1u);
    EXPECT_EQ(v.app.queued_input[0].kind, InputEvent::Kind::Paste);
    EXPECT_EQ(v.app.queued_input[0].text, tag);
    // It arrives next frame and stays in the input as text: no second job.
    h.push(v.app.queued_input[0]);
    v.app.queued_input.clear();
    frame();
    EXPECT_FALSE(v.app.paste_job);
    EXPECT_FALSE(v.app.paste.reinjected_paste);
}

TEST_F(Intake, NothingIsTakenWhileADialogOrANameFieldIsOpenAndDropsOnASidebarFolderGoThere) {
    write_file(outside / "report.pdf", "P");
    const std::vector<std::pair<const char*, std::function<void(bool)>>> modals = {
        {"a dialog",
         [&](bool on) {
             if (on) v.app.pending_dialog = dialog_kind::OpenOutside{"x", false};
             else v.app.pending_dialog.reset();
         }},
        {"a sidebar name field", [&](bool on) { renaming = on; }},
    };
    for (const auto& [what, set_open] : modals) {
        SCOPED_TRACE(what);
        set_open(true);
        h.push(InputEvent::files_dropped({(outside / "report.pdf").string()}, {}));
        v.app.attach_queue.push_back(outside / "report.pdf");
        frame();
        EXPECT_FALSE(stdfs::exists(v.root / "attachments"));
        EXPECT_EQ(v.app.attach_queue.size(), 1u);  // queued files wait for it to close
        set_open(false);
        v.app.attach_queue.clear();
    }

    stdfs::create_directories(v.root / "Projects");
    v.app.paste.sidebar_drop_folder = v.root / "Projects";
    h.push(InputEvent::files_dropped({(outside / "report.pdf").string()}, {}));
    frame();
    EXPECT_EQ(read_file(v.root / "Projects/report.pdf"), "P");
    EXPECT_EQ(v.app.status.text, "Added \u201creport.pdf\u201d to \u201cProjects\u201d");
    EXPECT_FALSE(v.app.paste.sidebar_drop_folder);
}

TEST_F(Intake, DropsOfOneFrameAndQueuedFilesAreLinkedInTheirOrder) {
    write_file(outside / "b.pdf", "B");
    write_file(outside / "a.csv", "A");
    write_file(outside / "queued.dat", "Q");
    Document& doc = v.app.notes[0].editor.doc;
    doc.set_selection(Selection::caret(doc.rope().len_chars()));
    v.app.attach_queue.push_back(outside / "queued.dat");
    h.push(InputEvent::files_dropped({(outside / "b.pdf").string()}, {1, 1}));
    h.push(InputEvent::paste("not a file"));
    h.push(InputEvent::files_dropped({(outside / "a.csv").string()}, {2, 2}));
    frame();
    EXPECT_EQ(text_of("Plan.md"), "top\n[[attachments/b.pdf]]\n[[attachments/a.csv]]\n[[attachments/queued.dat]]");
    EXPECT_TRUE(v.app.attach_queue.empty());
    // A frame without drops stores nothing more.
    frame();
    EXPECT_FALSE(stdfs::exists(v.root / "attachments/b 2.pdf"));
    EXPECT_EQ(text_of("Plan.md"), "top\n[[attachments/b.pdf]]\n[[attachments/a.csv]]\n[[attachments/queued.dat]]");
}

}  // namespace
}  // namespace tavrik
