// Other people's carets on a page edited live, as the editor is handed them, and their edits
// written to the note's mirror.
#include "app/notes/documents/live_notes.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/tests/fake_remote_vault.h"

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

}  // namespace
}  // namespace tavrik
