// The window's fonts follow the font settings, and are built again only when they changed.
#include "app/panels/apply_fonts.h"

#include <gtest/gtest.h>

#include "app/record/app.h"
#include "ui/fonts/font_set.h"
#include "ui/harness/harness.h"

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

}  // namespace
}  // namespace tavrik
