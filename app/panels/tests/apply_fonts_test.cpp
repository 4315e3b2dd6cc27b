// The window's fonts follow the font settings, and are built again only when they changed.
#include "app/panels/apply_fonts.h"

#include <gtest/gtest.h>

#include "app/process/record/app.h"
#include "app/tests/app_fixture.h"
#include "ui/kit/fonts/font_set.h"
#include "ui/kit/fonts/tests/fixed_system_fonts.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {

TEST(ApplyFonts, BuildsOnlyWhenTheFontSettingsChanged) {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(std::filesystem::exists(dejavu)) << "fonts-dejavu-core is missing";
    Harness h;
    const FixedSystemFonts system({});
    App app;
    app.settings.text_font = dejavu;

    EXPECT_TRUE(apply_fonts(app, h.fonts(), system));
    ASSERT_TRUE(app.note_fonts);
    EXPECT_EQ(app.note_fonts->regular, "note");
    EXPECT_EQ(app.face.regular, std::string(family_proportional));
    // Unchanged settings: nothing is built, the note's fonts stay.
    const std::shared_ptr<const FontSet> before = app.note_fonts;
    EXPECT_FALSE(apply_fonts(app, h.fonts(), system));
    EXPECT_EQ(app.note_fonts, before);

    struct Change {
        const char* what;
        void (*apply)(Settings&);
    };
    const Change changes[] = {
        {"ligatures off", [](Settings& s) { s.code_ligatures = false; }},
        {"a code font", [](Settings& s) { s.code_font = "DejaVu Sans Mono"; }},
        {"text font back to automatic", [](Settings& s) { s.text_font.clear(); }},
    };
    for (const Change& change : changes) {
        change.apply(app.settings);
        EXPECT_TRUE(apply_fonts(app, h.fonts(), system)) << change.what;
        EXPECT_FALSE(apply_fonts(app, h.fonts(), system)) << change.what;
    }
    EXPECT_FALSE(app.note_fonts);
    // The frame still draws with the fonts the registry holds now.
    h.frame([] { ImGui::TextUnformatted("fonts"); });
}

// The frame applies the font settings: once at the first frame, then only after they change.
TEST_F(AppFixture, TheFrameBuildsTheFontsOnceAndAgainOnlyAfterAChange) {
    build();
    EXPECT_FALSE(app->fonts_applied);
    run_frame();
    ASSERT_TRUE(app->fonts_applied);
    const std::shared_ptr<const FontChoice> first = app->fonts_applied;
    run_frame();  // the atlas takes the new fonts between these frames
    const std::uint64_t generation = h.fonts().generation();
    run_frame();
    run_frame();
    EXPECT_EQ(app->fonts_applied, first) << "a frame without a change built the fonts again";
    EXPECT_EQ(h.fonts().generation(), generation) << "a frame without a change rebuilt the atlas";

    app->settings.code_ligatures = !app->settings.code_ligatures;
    run_frame();
    ASSERT_NE(app->fonts_applied, first);
    EXPECT_EQ(app->fonts_applied->strip_ligatures, !app->settings.code_ligatures);
}

}  // namespace
}  // namespace tavrik
