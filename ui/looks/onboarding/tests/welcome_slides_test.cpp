#include "ui/looks/onboarding/welcome_slides.h"

#include <algorithm>
#include <filesystem>

#include "shared/tests/outside_tools.h"

#include "ui/looks/onboarding/tests/onboarding_fixture.h"

namespace tavrik {
namespace {

class WelcomeSlidesTest : public OnboardingTest {
protected:
    WelcomeSlidesTest() : OnboardingTest(HarnessOptions{.screen_size = {1280, 800}}) {}

    Painted slide(SlideKind kind, double t, bool still = false) {
        const WelcomeSlide& s = welcome_slide_table()[static_cast<std::size_t>(kind)];
        // The first frame that meets a new size or weight of text fills the glyph atlas; the
        // second shows the frame as it stays.
        paint(t, [&](ImDrawList*) { welcome_slides(kit, content, s, chords, still, t); });
        return paint(t, [&](ImDrawList*) { welcome_slides(kit, content, s, chords, still, t); });
    }

    static bool same(const Painted& a, const Painted& b) {
        if (a.vertices.size() != b.vertices.size() || a.texts != b.texts) return false;
        for (std::size_t i = 0; i < a.vertices.size(); ++i) {
            const ImDrawVert& x = a.vertices[i];
            const ImDrawVert& y = b.vertices[i];
            if (x.pos.x != y.pos.x || x.pos.y != y.pos.y || x.col != y.col) return false;
        }
        return true;
    }
    static long count(const Painted& p, std::string_view text) { return std::count(p.texts.begin(), p.texts.end(), text); }

    ChordSource chords = [](commands::Command) -> std::optional<std::string> { return std::nullopt; };
    const ImRect content{364, 274, 916, 614};  // the tour card's content area in a 1280 × 800 window
};

// Each scene is a function of t alone: it moves before its end, stands from its end on, and a
// still slide is its final frame. (The note's own caret on "Write together" blinks on: its times
// are whole blink periods apart.)
TEST_F(WelcomeSlidesTest, ScenesMoveUntilTheirEndAndThenStandStill) {
    struct Case {
        SlideKind kind;
        double moving;  // a moment while it moves
        double end;     // from here on nothing changes
    };
    for (const Case c : {Case{SlideKind::Writing, 2.0, 5.7}, Case{SlideKind::Finding, 3.0, 6.4},
                         Case{SlideKind::Boards, 3.4, 6.0}, Case{SlideKind::Drawing, 2.0, 8.6},
                         Case{SlideKind::Together, 2.0, 5.9}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const Painted at_end = slide(c.kind, c.end);
        EXPECT_FALSE(at_end.vertices.empty());
        EXPECT_TRUE(same(at_end, slide(c.kind, c.end + 1.0)));
        EXPECT_TRUE(same(at_end, slide(c.kind, c.end + 200.0)));
        EXPECT_TRUE(same(slide(c.kind, 0.3, true), slide(c.kind, slide_final_time(c.kind))));
        EXPECT_TRUE(same(slide(c.kind, c.moving), slide(c.kind, c.moving)));
        EXPECT_FALSE(same(slide(c.kind, c.moving), at_end));
    }
}

TEST_F(WelcomeSlidesTest, LooksSceneCyclesThroughTheSwatchesForever) {
    // Steps visit swatches 1, 2, 3, 2, 1, 0 and back to 1 every 9 s; each cross-fade ends 0.3 s in.
    EXPECT_TRUE(same(slide(SlideKind::Looks, 1.6), slide(SlideKind::Looks, 10.6)));
    EXPECT_FALSE(same(slide(SlideKind::Looks, 1.6), slide(SlideKind::Looks, 3.1)));
    EXPECT_FALSE(same(slide(SlideKind::Looks, 1.45), slide(SlideKind::Looks, 1.6)));
    const Painted still = slide(SlideKind::Looks, 40.0, true);
    EXPECT_TRUE(same(still, slide(SlideKind::Looks, 1.0)));
    EXPECT_TRUE(still.has_text("In use"));
    EXPECT_TRUE(still.has_text("THEMES"));
}

TEST_F(WelcomeSlidesTest, WritingSceneTurnsMarksIntoFormatting) {
    // ("/" and "[[" are also the hint rows' key caps.)
    const Painted raw = slide(SlideKind::Writing, 0.0);
    for (const char* mark : {"## ", "**", "==", "- [ ] "}) EXPECT_TRUE(raw.has_text(mark)) << mark;
    EXPECT_EQ(count(raw, "[["), 2);  // the note's mark and the key cap
    EXPECT_FALSE(raw.has_text("Tip"));

    const Painted done = slide(SlideKind::Writing, 7.2);
    for (const char* mark : {"## ", "**", "==", "- [ ] "}) EXPECT_FALSE(done.has_text(mark)) << mark;
    EXPECT_EQ(count(done, "[["), 1);
    EXPECT_TRUE(done.has_text("Tip"));
    EXPECT_TRUE(done.has_text("Start early: the car park fills by eight."));
    EXPECT_FALSE(done.has_text("Table"));  // the slash menu has gone

    const Painted menu = slide(SlideKind::Writing, 4.6);
    EXPECT_TRUE(menu.has_text("Table"));
    EXPECT_TRUE(menu.has_text("Callout"));
}

// Played at 60 frames a second, the bold word's weight passes through every value between its
// two ends; the atlas is built for the texts that stand, not for each passing weight.
TEST_F(WelcomeSlidesTest, WritingScenePlayedFrameByFrameRebuildsTheAtlasOnlyForStandingTexts) {
    // A text face with a weight axis, as the window has.
    const char* inter = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";
    if (!std::filesystem::exists(inter)) TAVRIK_MISSING_TOOL("fonts-inter-variable is not installed");
    ASSERT_TRUE(h.fonts().add_family(FontFamily{std::string(family_proportional), inter, {}}).ok());
    ASSERT_TRUE(h.fonts().axes(family_proportional).wght);
    face.has_wght = true;
    const WelcomeSlide& s = welcome_slide_table()[static_cast<std::size_t>(SlideKind::Writing)];
    int rebuilds = 0, while_bolding = 0;
    std::uint64_t generation = h.fonts().generation();
    for (int frame = 0; frame <= 7 * 60; ++frame) {
        const double t = frame / 60.0;
        paint(t, [&](ImDrawList*) { welcome_slides(kit, content, s, chords, false, t); });
        if (h.fonts().generation() == generation) continue;
        generation = h.fonts().generation();
        ++rebuilds;
        while_bolding += t > 0.9 && t < 1.5;  // "light" goes from 420 to 700
    }
    EXPECT_LE(while_bolding, 2);
    EXPECT_LE(rebuilds, 8);
    // Standing at its end, frames build nothing.
    for (int frame = 0; frame < 60; ++frame)
        paint(7.0 + frame / 60.0, [&](ImDrawList*) { welcome_slides(kit, content, s, chords, false, 7.0); });
    EXPECT_EQ(h.fonts().generation(), generation);
}

TEST_F(WelcomeSlidesTest, FindingSceneFindsANoteThenReplacesAWord) {
    const Painted palette = slide(SlideKind::Finding, 1.0);
    EXPECT_TRUE(palette.has_text("caer"));
    EXPECT_TRUE(palette.has_text("Travel"));
    EXPECT_TRUE(palette.has_text("Food"));

    const Painted counting = slide(SlideKind::Finding, 3.6);
    EXPECT_TRUE(counting.has_text("2 of 3"));

    const Painted done = slide(SlideKind::Finding, 7.4);
    EXPECT_FALSE(done.has_text("caer"));
    EXPECT_TRUE(done.has_text("3 replaced"));
    EXPECT_EQ(count(done, "Cymru"), 4);  // three lines and the replace field
    EXPECT_EQ(count(done, "Wales"), 1);  // only the find field
}

TEST_F(WelcomeSlidesTest, HintRowsShowTheSlideAndPaletteForUnboundCommands) {
    const Painted finding = slide(SlideKind::Finding, 0.0);
    EXPECT_TRUE(finding.has_text("Find anything"));
    EXPECT_TRUE(finding.has_text("palette"));
    EXPECT_TRUE(finding.has_text("Search all notes"));
    const Painted together = slide(SlideKind::Together, 6.8);
    EXPECT_TRUE(together.has_text("Undo just yours"));
    EXPECT_FALSE(together.has_text("palette"));  // icon rows only
}

}  // namespace
}  // namespace tavrik
