#include "app/process/area_state/drawing_tab_editor.h"

#include <csignal>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/notes/documents/board_saves.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "core/excalidraw/drawing_file.h"
#include "core/json/json_read.h"
#include "ui/kit/harness/harness.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

using testing_app::make_temp_dir;
using testing_app::read_file;
using testing_app::write_file;

constexpr std::string_view kTwoBoxes =
    R"({"elements":[{"type":"rectangle","id":"a","width":10,"height":10},{"type":"ellipse","id":"b"}]})";
constexpr std::string_view kOneUnreadable = R"({"elements":[{"type":"rectangle","id":"a"},{"id":"no type"}]})";

struct DrawingVault {
    DrawingVault() {
        app.vault_path = root;
        app.fs = std::make_shared<DiskFs>(root);
    }
    ~DrawingVault() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    OpenDrawing& open(std::string_view text) {
        write_file(root / "d.excalidraw", std::string(text));
        open_document(app, root / "d.excalidraw", true, {}, 0);
        EXPECT_EQ(app.drawings.size(), 1u);
        return app.drawings.back();
    }
    std::filesystem::path root = make_temp_dir("tavrik-drawing-editor");
    App app;
};

TEST(DrawingEditor, ChangesAreSavedAsExcalidraw) {
    DrawingVault v;
    OpenDrawing& d = v.open(kTwoBoxes);
    EXPECT_FALSE(d.editor->read_only());
    EXPECT_FALSE(d.editor->take_notice());
    d.editor->select_all();
    d.editor->delete_selection();
    EXPECT_TRUE(d.changed());
    EXPECT_FALSE(save_drawing(v.app, 0, 1));
    Result<DrawingRead> saved = read_drawing(read_file(v.root / "d.excalidraw"));
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(saved->drawing.elements.size(), 2u);
    EXPECT_TRUE(saved->drawing.elements[0].isDeleted);
    EXPECT_EQ(saved->drawing.elements[0].extra.at("version"), 2u);
}

TEST(DrawingEditor, AFileWithUnreadableElementsOpensReadOnlyAndIsNeverWritten) {
    DrawingVault v;
    OpenDrawing& d = v.open(kOneUnreadable);
    EXPECT_TRUE(d.editor->read_only());
    const auto notice = d.editor->take_notice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->first, "This drawing opens read-only");
    EXPECT_NE(notice->second.find("1 element"), std::string::npos);
    EXPECT_FALSE(d.editor->take_notice());  // told once
    d.editor->select_all();
    d.editor->delete_selection();
    d.editor->duplicate_selection();
    EXPECT_FALSE(d.changed());
    d.saved_revision = d.editor->revision() + 1;  // even a record that looks changed is not written
    EXPECT_FALSE(save_drawing(v.app, 0, 1));
    EXPECT_EQ(read_file(v.root / "d.excalidraw"), kOneUnreadable);

    // A reload that reads whole makes it editable again; one that fails keeps it read-only.
    EXPECT_EQ(d.editor->reload(kTwoBoxes), BoardEditor::Reload::Replaced);
    EXPECT_FALSE(d.editor->read_only());
    EXPECT_EQ(d.editor->reload(kTwoBoxes), BoardEditor::Reload::Same);
    EXPECT_EQ(d.editor->reload("{not json"), BoardEditor::Reload::Unreadable);
    EXPECT_TRUE(d.editor->read_only());
    EXPECT_EQ(d.editor->take_notice()->first, "This drawing is now read-only");
    EXPECT_EQ(d.editor->reload(kOneUnreadable), BoardEditor::Reload::Replaced);
    EXPECT_TRUE(d.editor->read_only());
}

// A drawing of about 5 MB whose text elements all say `word`.
std::string big_drawing(std::string_view word) {
    Drawing d;
    for (int i = 0; i < 2000; ++i) {
        DrawingElement e;
        e.id = "e" + std::to_string(i);
        e.kind = ElementKind::text;
        e.text = std::string(word) + std::string(2400, 'x');
        d.elements.push_back(std::move(e));
    }
    return write_drawing(d);
}

TEST(DrawingEditor, AKillDuringRepeatedSavesLeavesTheOldOrTheNewFile) {
    DrawingVault v;
    const std::string first = big_drawing("first"), second = big_drawing("second");
    ASSERT_GT(first.size(), 5u << 20);
    const std::filesystem::path path = v.root / "big.excalidraw";
    write_file(path, first);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int i = 0;; ++i) (void)tavrik::write_file(v.app, path, i % 2 ? first : second);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string left = read_file(path);
    EXPECT_TRUE(left == first || left == second) << left.size() << " bytes";
    EXPECT_TRUE(read_drawing(left).ok());
}

TEST(DrawingEditor, BlankFilesOpenAsEmptyDrawingsAndOthersAreRefused) {
    DrawingVault v;
    OpenDrawing& d = v.open("  \n");
    EXPECT_EQ(d.editor->write_text(), write_drawing(Drawing{}));
    write_file(v.root / "bad.excalidraw", "[]");
    open_document(v.app, v.root / "bad.excalidraw", true, {}, 0);
    EXPECT_EQ(v.app.drawings.size(), 1u);
    EXPECT_EQ(v.app.status.text.value_or(""), "Couldn't open bad: this isn't an Excalidraw drawing");
}


// A drawing another editor wrote, its elements' containers in a cycle, driven by keys in a
// frame: undone back to how it opened, its file is the bytes it was; an edit keeps what it
// didn't touch as the file had it.
struct DrawingRoundTrip : DrawingVault {
    std::string read;
    Harness h;
    OpenDrawing& drawing() { return app.drawings.front(); }
    void frame() {
        h.frame([&] { (void)drawing().editor->show(ImRect(20, 20, 1180, 780), BoardParams{}); });
    }
    void start() {
        std::ifstream in(std::filesystem::path(TAVRIK_TEST_DATA) / "contained_cycle.excalidraw", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        read = bytes.str();
        ASSERT_FALSE(read.empty());
        open(read);
        // The app's editor, with a canvas id of its own for the harness's focus.
        Result<std::unique_ptr<BoardEditor>> editor = open_drawing_editor(read, 4242, app.theme, app.face);
        ASSERT_TRUE(editor.ok());
        drawing().editor = std::move(*editor);
        drawing().saved_revision = drawing().editor->revision();
        frame();
        // The canvas takes the keyboard, as when its tab is shown.
        h.frame([&] {
            drawing().editor->focus_canvas();
            (void)drawing().editor->show(ImRect(20, 20, 1180, 780), BoardParams{});
        });
        frame();
    }
    void press(Key key, Modifiers mods = {}) {
        h.key(key, mods);
        frame();
        frame();
    }
};

TEST(DrawingEditor, UndoneBackToHowItOpenedTheFileIsTheBytesItWas) {
    DrawingRoundTrip v;
    v.start();
    const auto written = std::filesystem::last_write_time(v.root / "d.excalidraw");
    v.press(Key::A, Modifiers::ctrl_only());
    v.press(Key::Delete);
    ASSERT_TRUE(v.drawing().changed());  // an edit
    v.press(Key::Z, Modifiers::ctrl_only());
    EXPECT_FALSE(save_drawing(v.app, 0, 1));
    EXPECT_EQ(read_file(v.root / "d.excalidraw"), v.read);
    EXPECT_EQ(std::filesystem::last_write_time(v.root / "d.excalidraw"), written);  // nothing written
    EXPECT_FALSE(v.drawing().changed());

    // Saved after an edit, then undone: the bytes it was again.
    v.press(Key::A, Modifiers::ctrl_only());
    v.press(Key::Delete);
    EXPECT_FALSE(save_drawing(v.app, 0, 1));
    EXPECT_NE(read_file(v.root / "d.excalidraw"), v.read);
    v.press(Key::Z, Modifiers::ctrl_only());
    EXPECT_FALSE(save_drawing(v.app, 0, 1));
    EXPECT_EQ(read_file(v.root / "d.excalidraw"), v.read);
}

// Deleting keeps every member the edit didn't set as the file had it: the rectangles'
// containers, another tool's member, numbers to the last digit, and no default added.
TEST(DrawingEditor, AnEditKeepsWhatItDidntTouch) {
    DrawingRoundTrip v;
    v.start();
    v.press(Key::A, Modifiers::ctrl_only());
    v.press(Key::Delete);
    EXPECT_FALSE(save_drawing(v.app, 0, 1));
    Result<JsonValue> saved = read_json(read_file(v.root / "d.excalidraw"));
    Result<JsonValue> before = read_json(v.read);
    ASSERT_TRUE(saved && before);
    const JsonValue& elements = (*saved)["elements"];
    ASSERT_EQ(elements.size(), 4u);
    // Only the one element in no container is selectable, so only it goes.
    EXPECT_EQ(elements[3]["isDeleted"], true);
    for (std::size_t i = 0; i < 4; ++i) {
        JsonValue element = elements[i];
        if (i == 3)
            for (const char* touched : {"isDeleted", "version", "versionNonce", "updated"}) element.erase(touched);
        EXPECT_EQ(element, (*before)["elements"][i]) << i;
    }
    EXPECT_EQ((*saved)["source"], "another editor");
}

}  // namespace
}  // namespace tavrik
