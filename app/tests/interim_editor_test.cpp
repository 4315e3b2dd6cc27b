// The window's note editor in the headless harness: the chosen note opens in a tab, typing is
// written after the autosave delay and at quit, and code blocks are coloured.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/frame/stages/update.h"
#include "app/launch/hooks/app_window.h"
#include "app/notes/documents/save_all.h"
#include "app/launch/startup/app_new.h"
#include "app/tests/app_test_util.h"
#include "app/process/vault/startup_index.h"
#include "app/area/interim_view.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {

using testing_app::TempHomes;
using testing_app::write_file;

std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct InterimEditor : ::testing::Test {
    TempHomes homes;
    std::filesystem::path vault = homes.root / "vault";
    Harness h;
    std::unique_ptr<App> app;

    void SetUp() override {
        reset_startup_index_for_tests();
        write_file(vault / "Code.md", "# Code\n\n```rust\nfn main() { let x = 1; }\n```\n");
        RunOptions options;
        options.vault = vault;
        app = make_app(h.gui(), options);
        app->settings.welcome_seen = true;  // the welcome tour stays closed
    }
    void run_frame() {
        WindowFrame frame;
        frame.facts.focused = true;
        frame.facts.inner_size = ImVec2(800, 600);
        frame.facts.on_monitor = true;
        h.frame([&] { update(*app, h.gui(), frame); });
    }
    bool painted_in(Color32 colour) {
        const ImU32 wanted = colour.to_imgui();
        const ImDrawData& d = h.draw_data().data;
        for (int i = 0; i < d.CmdListsCount; ++i)
            for (const ImDrawVert& v : d.CmdLists[i]->VtxBuffer)
                if (v.col == wanted) return true;
        return false;
    }
};

TEST_F(InterimEditor, TheFirstNoteOpensInATabAndItsCodeIsColoured) {
    ASSERT_EQ(app->notes.size(), 1u);
    EXPECT_EQ(app->notes[0].path.filename(), "Code.md");
    bool coloured = false;
    for (int i = 0; i < 100 && !coloured; ++i) {
        run_frame();
        coloured = painted_in(app->theme.syntax_keyword);
        if (!coloured) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(coloured) << "no keyword was painted in the keyword colour";
}

TEST_F(InterimEditor, EditsAreWrittenAfterTheDelayAndAtQuit) {
    run_frame();
    ASSERT_EQ(app->notes.size(), 1u);
    const std::filesystem::path path = app->notes[0].path;
    const std::string before = read(path);
    auto type_at_end = [&](std::string_view text) {
        Document& doc = app->notes[0].editor.doc;
        const CharIdx end(doc.rope().to_string().size());  // the fixture is ASCII
        ASSERT_TRUE(doc.replace_range(end, end, text));
    };
    type_at_end("one");
    h.advance(0.2);
    run_frame();
    EXPECT_EQ(read(path), before);  // not yet: typing may go on
    // Past the autosave delay the note is written in the background (the save may add
    // automatic properties at the top).
    h.advance(app->settings.autosave_delay + 0.1);
    bool written = false;
    for (int i = 0; i < 250 && !written; ++i) {
        run_frame();
        written = read(path).ends_with(before + "one");
        if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(written) << read(path);

    type_at_end(" two");
    run_frame();
    EXPECT_TRUE(save_all(*app).empty());
    EXPECT_TRUE(read(path).ends_with(before + "one two")) << read(path);
}

}  // namespace
}  // namespace tavrik
