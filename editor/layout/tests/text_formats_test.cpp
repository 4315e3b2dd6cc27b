#include "editor/layout/text_formats.h"

#include <gtest/gtest.h>

#include "editor/layout/tests/layout_fixture.h"

namespace tavrik::note_layout {
namespace {

using test::LayoutFixture;

TEST(TextFormats, SizesWeightsAndFamilies) {
    LayoutFixture fx;
    const std::string bold_family = choose_text_family(*fx.ctx.fonts, 680.0f, false).family;
    const std::string regular = choose_text_family(*fx.ctx.fonts, 400.0f, false).family;
    struct Case {
        std::uint8_t kind, level;
        StyleMask mask;
        float size;
        bool bold;
        bool mono;
    } cases[] = {
        {0, 0, 0, 16.0f, false, false},
        {1, 1, 0, 30.0f, true, false},
        {1, 4, 0, 17.0f, true, false},
        {1, 4, STRONG, 17.0f, true, false},
        {0, 0, STRONG, 16.0f, true, false},
        {0, 0, FOOTNOTE, 16.0f * 0.72f, false, false},
        {1, 2, CODE, 24.0f * 0.88f, false, true},
        {6, 0, CODE, 14.0f, false, true},  // a code line's run is no code in text
        {7, 0, 0, 14.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << "/" << int(c.level) << "/" << c.mask);
        TextFormat f = text_format_for(fx.ctx, c.kind, c.level, c.mask);
        EXPECT_NEAR(f.size, c.size, 0.001f);
        if (c.mono) EXPECT_EQ(f.family, std::string(family_monospace));
        else EXPECT_EQ(f.family, c.bold ? bold_family : regular);
    }
    fx.ctx.zoom = 1.5f;
    EXPECT_NEAR(text_format_for(fx.ctx, 1, 3, 0).size, 30.0f, 0.001f);
}

TEST(TextFormats, ColoursStrokesAndRowHeights) {
    LayoutFixture fx;
    const Theme& th = fx.theme;
    TextFormat code = text_format_for(fx.ctx, 1, 2, CODE);
    EXPECT_EQ(code.color, th.code_text);
    EXPECT_EQ(code.background, Color32::transparent());
    ASSERT_TRUE(code.line_height);  // fitted to the heading's row
    TextFormat mono = text_format_for(fx.ctx, 6, 0, CODE);
    EXPECT_EQ(mono.background, Color32::transparent());
    EXPECT_NEAR(*mono.line_height, 14.0f * 1.6f, 0.001f);

    TextFormat struck_link = text_format_for(fx.ctx, 0, 0, WIKILINK | STRIKE);
    EXPECT_EQ(struck_link.color, th.text_muted);
    EXPECT_EQ(struck_link.strikethrough, (TextStroke{1.0f, th.text_muted}));
    EXPECT_EQ(struck_link.underline.width, 1.0f);
    EXPECT_EQ(struck_link.underline.color.a, static_cast<std::uint8_t>(std::round(th.link.a * 0.35f)));

    TextFormat tag = text_format_for(fx.ctx, 0, 0, TAG);
    EXPECT_EQ(tag.color, th.tag);
    EXPECT_EQ(tag.background, th.tag_bg);
    EXPECT_FALSE(tag.line_height);  // a background keeps the font's own height

    EXPECT_EQ(text_format_for(fx.ctx, 0, 0, DONE).strikethrough.color, th.text_faint);
    EXPECT_EQ(text_format_for(fx.ctx, 0, 0, MARKER).color, th.accent);
    EXPECT_EQ(text_format_for(fx.ctx, 0, 0, SYNTAX | LINK).color, th.text_faint);
    TextFormat under = text_format_for(fx.ctx, 0, 0, UNDERLINE | LINK);
    EXPECT_EQ(under.underline, (TextStroke{1.0f, th.link}));
    EXPECT_FALSE(text_format_for(fx.ctx, 0, 0, UNDERLINE | SYNTAX).underline.visible());
    EXPECT_EQ(text_format_for(fx.ctx, 1, 1, 0).color, th.heading);
    EXPECT_NEAR(*text_format_for(fx.ctx, 1, 1, 0).line_height, 30.0f * 1.35f, 0.001f);
    EXPECT_NEAR(*text_format_for(fx.ctx, 0, 0, 0).line_height, 16.0f * 1.65f, 0.001f);
}

TEST(TextFormats, RunSectionsClipToTheCell) {
    LayoutFixture fx;
    std::string line = "| a <BR> b <span> |";
    RunContext rc{line, &fx.ctx, 2, 17, 30.0f, 0x1};
    auto br = run_section(rc, StyleRun{4, 8, SYNTAX});
    ASSERT_TRUE(br);
    EXPECT_EQ(br->format.color, fx.theme.text_faint);
    EXPECT_FALSE(run_section(rc, StyleRun{11, 17, SYNTAX}));
    auto clipped = run_section(rc, StyleRun{0, 19, 0});
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->start, 2u);
    EXPECT_EQ(clipped->end, 17u);
    EXPECT_EQ(clipped->format.color, fx.theme.heading);  // the header flag makes it bold
    EXPECT_FALSE(run_section(rc, StyleRun{17, 19, 0}));
    for (const char* tag : {"<br>", "<br/>", "<Br />", " <br> "}) {
        std::string t = tag;
        EXPECT_TRUE(run_section(RunContext{t, &fx.ctx, 0, t.size(), 30.0f, 0},
                                StyleRun{0, t.size(), SYNTAX}))
            << tag;
    }
}

TEST(TextFormats, LinkAtOffset) {
    std::string line = "go [x](https://a.b) or https://c.d";
    ParsedLine p;
    p.links = {LinkSpan{LinkTarget::Url("https://a.b"), 3, 19}};
    p.runs = {{0, 3, 0}, {3, 19, LINK}, {19, 23, 0}, {23, 34, URL}};
    EXPECT_EQ(link_at_offset(line, p, 3)->target, "https://a.b");
    EXPECT_FALSE(link_at_offset(line, p, 19));
    auto bare = link_at_offset(line, p, 25);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->kind, 0u);
    EXPECT_EQ(bare->target, "https://c.d");
    EXPECT_FALSE(link_at_offset(line, p, 40));
}

}  // namespace
}  // namespace tavrik::note_layout
