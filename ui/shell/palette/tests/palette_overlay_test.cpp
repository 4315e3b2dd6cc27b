#include <gtest/gtest.h>

#include "core/vault/vault_index.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/gui/region.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/shell/palette/palette_body.h"
#include "ui/shell/palette/palette_overlay.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

TEST(PalettePlacement, CentredOrInTheTitleBar) {
    const struct {
        ImVec2 screen;
        float e;
        float top;
        float left;
    } cases[] = {
        {{1280, 400}, 1.0f, 56.0f, 330.0f},
        {{1280, 1000}, 1.0f, 140.0f, 330.0f},
        {{1280, 1000}, 0.0f, 150.0f, 330.0f},  // rises 10 points while opening
    };
    for (const auto& c : cases) {
        const PalettePlacement p = palette_placement(c.screen, c.e, nullptr);
        EXPECT_FLOAT_EQ(p.top_left.y, c.top);
        EXPECT_FLOAT_EQ(p.top_left.x, c.left);
        EXPECT_FLOAT_EQ(p.width, 620.0f);
        EXPECT_FLOAT_EQ(p.query_height, 40.0f);
        EXPECT_FLOAT_EQ(p.backdrop, 0.83f);
    }
    const TitlebarSearchAt bar{ImRect(400, 6, 700, 34), 1};
    const PalettePlacement p = palette_placement({1280, 800}, 0.5f, &bar);
    EXPECT_EQ(p.top_left.x, 400.0f);
    EXPECT_EQ(p.width, 300.0f);
    EXPECT_EQ(p.query_height, 28.0f);
    EXPECT_EQ(p.backdrop, 0.0f);
    EXPECT_EQ(p.radii.nw, 7.0f);
    EXPECT_EQ(p.radii.sw, 8.0f);
}

TEST(PaletteBodyTexts, EmptyStatesAndIcons) {
    EXPECT_EQ(palette_empty_texts(PaletteMode::Text, false, "", false).first,
              "Search inside every note");
    EXPECT_EQ(palette_empty_texts(PaletteMode::Text, false, "x", false).first, "Nothing matches");
    EXPECT_EQ(palette_empty_texts(PaletteMode::Text, false, "x", true).first, "Reading your notes");
    // A read that ran out of memory says so instead of reading on.
    EXPECT_EQ(palette_empty_texts(PaletteMode::Text, false, "x", false, kSearchRanOutOfMemory),
              (std::pair<std::string_view, std::string_view>{"Couldn't read your notes", kSearchRanOutOfMemory}));
    EXPECT_EQ(palette_empty_texts(PaletteMode::Tags, false, "x", false).first,
              "No notes with that tag");
    EXPECT_EQ(palette_empty_texts(PaletteMode::Commands, true, "x", false).second,
              "Try fewer letters, or another word for it.");
    EXPECT_EQ(command_section_icon("Daily notes"), *builtin_icon("calendar"));
    EXPECT_EQ(command_section_icon("Plugins"), *builtin_icon("settings"));
    EXPECT_EQ(palette_mode_button_width(PaletteMode::Notes, 30, 0), 68.0f);
    EXPECT_EQ(palette_mode_button_width(PaletteMode::Tags, 30, 6), 91.0f);
}

class PaletteOverlayTest : public ::testing::Test {
protected:
    PaletteOverlayTest() : kit{theme, face} { h.gui().log_painted_text = true; }

    PaletteSources sources() {
        PaletteSources s{recent, notes, index, "/v", commands, {}, nullptr, false, stamp, 0};
        s.notes_listing = listing;
        return s;
    }
    PaletteResult frame() {
        PaletteResult out;
        h.frame([&] { out = palette_overlay(state, sources(), kit); });
        return out;
    }
    void open_picker(int items) {
        PalettePicker picker{"theme", "THEMES", "Pick a theme", *builtin_icon("appearance"), {}};
        for (int i = 0; i < items; ++i)
            picker.items.push_back(
                {"k" + std::to_string(i), "Item " + std::to_string(i), "", {}, i == 0});
        state.picker = std::move(picker);
    }
    ImRect row_rect(std::string_view title) {
        const auto r = h.painted_rect(title);
        EXPECT_TRUE(r) << title;
        return r.value_or(ImRect());
    }

    Harness h{{.screen_size = {1280, 800}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
    VaultIndex index;
    std::vector<PaletteNote> notes;
    std::vector<std::filesystem::path> recent;
    std::vector<PaletteCommandEntry> commands;
    std::uint64_t stamp = 1;
    bool listing = false;
    PaletteState state;
};

TEST_F(PaletteOverlayTest, ArrowsMoveTheSelectionAndTheTenRowWindow) {
    open_picker(25);
    frame();
    for (int i = 0; i < 12; ++i) {
        h.key(Key::ArrowDown);
        frame();
    }
    EXPECT_EQ(state.selected, 12u);
    EXPECT_EQ(state.first_visible, 3u);
    for (int i = 0; i < 20; ++i) {
        h.key(Key::ArrowUp);
        frame();
    }
    EXPECT_EQ(state.selected, 0u);
    for (int i = 0; i < 30; ++i) {
        h.key(Key::ArrowDown);
        frame();
    }
    EXPECT_EQ(state.selected, 24u);
    EXPECT_EQ(state.first_visible, 15u);
    frame();
    EXPECT_TRUE(h.painted_rect("Item 24"));
    EXPECT_FALSE(h.painted_rect("Item 14"));  // only ten rows are drawn
}

TEST_F(PaletteOverlayTest, APreviewSwatchStaysClearOfTheName) {
    open_picker(2);
    state.picker->items[1].preview = ColourPreview{};
    frame();
    // The swatch reaches 34 points into the row, an icon 24: the name starts 8 points past either.
    const float plain = row_rect("Item 0").Min.x, swatched = row_rect("Item 1").Min.x;
    EXPECT_GE(swatched - plain, 34.0f - 24.0f);
}

TEST_F(PaletteOverlayTest, KeyboardPreviewsOncePerNewRowAndThePointerNever) {
    open_picker(5);
    h.pointer_move({5, 5});
    frame();
    frame();
    std::vector<std::string> previews;
    auto note = [&](const PaletteResult& o) {
        if (auto* p = std::get_if<palette_outcome::Preview>(&o)) previews.push_back(p->key);
    };
    h.key(Key::ArrowDown);
    note(frame());
    note(frame());  // the same row again: nothing
    h.key(Key::ArrowDown);
    note(frame());
    EXPECT_EQ(previews, (std::vector<std::string>{"k1", "k2"}));

    // The pointer comes to rest on another row: it selects it, but previews nothing.
    const ImRect r4 = row_rect("Item 4");
    h.pointer_move(r4.GetCenter());
    note(frame());
    EXPECT_EQ(state.selected, 4u);
    note(frame());
    EXPECT_EQ(previews.size(), 2u);

    // Keys move on; the resting pointer does not take the selection back.
    h.key(Key::ArrowUp);
    note(frame());
    note(frame());
    note(frame());
    EXPECT_EQ(state.selected, 3u);
    EXPECT_EQ(previews, (std::vector<std::string>{"k1", "k2", "k3"}));
}

TEST_F(PaletteOverlayTest, EnterEscapeAndBackdrop) {
    open_picker(3);
    frame();
    h.key(Key::ArrowDown);
    frame();
    h.key(Key::Enter);
    EXPECT_EQ(frame(), PaletteResult(PaletteChoice(palette_choice::Picked{"theme", "k1"})));
    h.key(Key::Escape);
    EXPECT_EQ(frame(), PaletteResult(palette_outcome::Close{}));

    frame();
    h.pointer_move({20, 780});
    frame();
    h.pointer_press({20, 780});
    frame();
    h.pointer_release({20, 780});
    EXPECT_EQ(frame(), PaletteResult(palette_outcome::Close{}));
}

TEST_F(PaletteOverlayTest, ClickingARowChoosesIt) {
    open_picker(3);
    frame();
    frame();
    const ImRect r = row_rect("Item 2");
    h.pointer_move(r.GetCenter());
    frame();
    h.pointer_press(r.GetCenter());
    frame();
    h.pointer_release(r.GetCenter());
    EXPECT_EQ(frame(), PaletteResult(PaletteChoice(palette_choice::Picked{"theme", "k2"})));
}

TEST_F(PaletteOverlayTest, ThePlaceholderHidesWhileACompositionShows) {
    frame();
    frame();
    ASSERT_TRUE(h.painted_rect("Search notes and commands"));
    h.push(InputEvent::preedit("ni"));
    frame();
    EXPECT_FALSE(h.painted_rect("Search notes and commands"));
    h.push(InputEvent::preedit(""));
    frame();
    EXPECT_TRUE(h.painted_rect("Search notes and commands"));
}

TEST_F(PaletteOverlayTest, TypingResetsTheSelectionAndEnterOnCreate) {
    for (const char* n : {"alpha", "beta", "gamma"}) {
        const std::filesystem::path p = std::string("/v/") + n + ".md";
        index_insert(index, p, build_note_entry(""));
        notes.push_back({p, n});
    }
    frame();
    frame();
    h.key(Key::ArrowDown);
    frame();
    EXPECT_EQ(state.selected, 1u);
    h.type("zeta");
    frame();
    frame();
    EXPECT_EQ(state.query, "zeta");
    EXPECT_EQ(state.selected, 0u);
    EXPECT_TRUE(h.painted_rect("Create \u201czeta\u201d"));
    h.key(Key::Enter);
    EXPECT_EQ(frame(), PaletteResult(PaletteChoice(palette_choice::CreateNote{"zeta"})));
}

TEST_F(PaletteOverlayTest, ModeButtonRewritesTheQuery) {
    state.query = "> theme";
    frame();
    frame();
    const ImRect tags = row_rect("Tags");
    h.pointer_move(tags.GetCenter());
    frame();
    h.pointer_press(tags.GetCenter());
    frame();
    h.pointer_release(tags.GetCenter());
    frame();
    EXPECT_EQ(state.query, "#theme");
    EXPECT_FALSE(state.caret_placed);
    frame();
    frame();
    EXPECT_EQ(state.query, "#theme");  // the field took the rewritten text
    EXPECT_TRUE(h.painted_rect("No notes with that tag"));
}

TEST_F(PaletteOverlayTest, FadesInAndSitsWhereThePlacementSays) {
    h.set_time(10.0);
    frame();
    h.advance(0.5);
    frame();
    const auto panel = area_rect(make_id("palette"));
    ASSERT_TRUE(panel);
    EXPECT_FLOAT_EQ(panel->Min.x, 1280.0f / 2 - 310.0f);
    EXPECT_FLOAT_EQ(panel->Min.y, 0.14f * 800.0f);
    EXPECT_FLOAT_EQ(panel->GetWidth(), 620.0f);
    EXPECT_TRUE(h.painted_rect("No notes yet"));
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// While a large vault's notes are still being listed, a name among none of them offers no
// "create" row, and Return is kept until the list is in: it opens the note of that name rather
// than making a second one.
TEST_F(PaletteOverlayTest, ReturnBeforeTheNotesAreListedOpensTheNoteOnceTheyAre) {
    listing = true;
    frame();
    frame();
    h.type("beta");
    frame();
    frame();
    EXPECT_EQ(state.query, "beta");
    EXPECT_FALSE(h.painted_rect("Create \u201cbeta\u201d"));
    h.key(Key::Enter);
    EXPECT_EQ(frame(), PaletteResult{});
    EXPECT_EQ(frame(), PaletteResult{});

    for (const char* n : {"alpha", "beta"}) {
        const std::filesystem::path p = std::string("/v/") + n + ".md";
        index_insert(index, p, build_note_entry(""));
        notes.push_back({p, n});
    }
    listing = false;
    stamp = 2;
    EXPECT_EQ(frame(), PaletteResult(PaletteChoice(palette_choice::OpenNote{"/v/beta.md"})));

    // A selection moved after Return is the person choosing again: nothing is opened for them.
    state = PaletteState{};
    listing = true;
    stamp = 3;
    frame();
    frame();
    h.type("a");
    frame();
    h.key(Key::Enter);
    frame();
    h.key(Key::ArrowDown);
    frame();
    listing = false;
    stamp = 4;
    EXPECT_EQ(frame(), PaletteResult{});
    EXPECT_EQ(frame(), PaletteResult{});
}

}  // namespace
}  // namespace tavrik
