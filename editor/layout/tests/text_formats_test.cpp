#include "editor/layout/text_formats.h"

#include <gtest/gtest.h>

#include <cmath>

#include "editor/layout/tests/layout_fixture.h"
#include "ui/kit/theme/color_words.h"

namespace tavrik::note_layout {
namespace {

using test::LayoutFixture;

// The link under a byte offset of a parsed line: a link's target, or a bare address run.
struct LinkAt {
    std::uint64_t kind = 0;  // 0 an address, 1 a note
    std::string target;
};

std::optional<LinkAt> link_at_offset(std::string_view line, const ParsedLine& parsed,
                                     std::size_t offset) {
    for (const LineLink& l : parsed.links)
        if (l.start <= offset && offset < l.end)
            return LinkAt{l.target.is_url() ? 0u : 1u, l.target.text};
    for (const StyleRun& r : parsed.runs) {
        if (r.start <= offset && offset < r.end) {
            if (!(r.mask & URL)) return std::nullopt;
            std::size_t end = std::min(r.end, line.size());
            return LinkAt{0, std::string(line.substr(r.start, end - std::min(r.start, end)))};
        }
    }
    return std::nullopt;
}

TEST(TextFormats, SizesWeightsAndFamilies) {
    LayoutFixture fx;
    const std::string bold_family = choose_text_family(*fx.ctx.fonts, 680.0f, false).family;
    const std::string regular = choose_text_family(*fx.ctx.fonts, 400.0f, false).family;
    struct Case {
        LineKind kind;
        std::uint8_t level;
        StyleMask mask;
        float size;
        bool bold;
        bool mono;
    } cases[] = {
        {LineKind::Plain, 0, 0, 16.0f, false, false},
        {LineKind::Heading, 1, 0, 30.0f, true, false},
        {LineKind::Heading, 4, 0, 17.0f, true, false},
        {LineKind::Heading, 4, STRONG, 17.0f, true, false},
        {LineKind::Plain, 0, STRONG, 16.0f, true, false},
        {LineKind::Plain, 0, FOOTNOTE, 16.0f * 0.72f, false, false},
        {LineKind::Heading, 2, CODE, 24.0f * 0.88f, false, true},
        {LineKind::Code, 0, CODE, 14.0f, false, true},  // a code line's run is no code in text
        {LineKind::FrontMatterLine, 0, 0, 14.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(static_cast<std::uint8_t>(c.kind)) << "/" << int(c.level) << "/" << c.mask);
        TextFormat f = text_format_for(fx.ctx, c.kind, c.level, c.mask);
        EXPECT_NEAR(f.size, c.size, 0.001f);
        if (c.mono) EXPECT_EQ(f.family, std::string(family_monospace));
        else EXPECT_EQ(f.family, c.bold ? bold_family : regular);
    }
    fx.ctx.zoom = 1.5f;
    EXPECT_NEAR(text_format_for(fx.ctx, LineKind::Heading, 3, 0).size, 30.0f, 0.001f);
}

TEST(TextFormats, ColoursStrokesAndRowHeights) {
    LayoutFixture fx;
    const Theme& th = fx.theme;
    TextFormat code = text_format_for(fx.ctx, LineKind::Heading, 2, CODE);
    EXPECT_EQ(code.color, th.code_text);
    EXPECT_EQ(code.background, Color32::transparent());
    ASSERT_TRUE(code.line_height);  // fitted to the heading's row
    TextFormat mono = text_format_for(fx.ctx, LineKind::Code, 0, CODE);
    EXPECT_EQ(mono.background, Color32::transparent());
    EXPECT_NEAR(*mono.line_height, 14.0f * 1.6f, 0.001f);

    TextFormat struck_link = text_format_for(fx.ctx, LineKind::Plain, 0, WIKILINK | STRIKE);
    EXPECT_EQ(struck_link.color, th.text_muted);
    EXPECT_EQ(struck_link.strikethrough, (TextStroke{1.0f, th.text_muted}));
    EXPECT_EQ(struck_link.underline.width, 1.0f);
    EXPECT_EQ(struck_link.underline.color.a, static_cast<std::uint8_t>(std::round(th.link.a * 0.35f)));

    TextFormat tag = text_format_for(fx.ctx, LineKind::Plain, 0, TAG);
    EXPECT_EQ(tag.color, th.tag);
    EXPECT_EQ(tag.background, th.tag_bg);
    EXPECT_FALSE(tag.line_height);  // a background keeps the font's own height

    EXPECT_EQ(text_format_for(fx.ctx, LineKind::Plain, 0, DONE).strikethrough.color, th.text_faint);
    EXPECT_EQ(text_format_for(fx.ctx, LineKind::Plain, 0, MARKER).color, th.accent);
    EXPECT_EQ(text_format_for(fx.ctx, LineKind::Plain, 0, SYNTAX | LINK).color, th.text_faint);
    TextFormat under = text_format_for(fx.ctx, LineKind::Plain, 0, UNDERLINE | LINK);
    EXPECT_EQ(under.underline, (TextStroke{1.0f, th.link}));
    EXPECT_FALSE(text_format_for(fx.ctx, LineKind::Plain, 0, UNDERLINE | SYNTAX).underline.visible());
    EXPECT_EQ(text_format_for(fx.ctx, LineKind::Heading, 1, 0).color, th.heading);
    EXPECT_NEAR(*text_format_for(fx.ctx, LineKind::Heading, 1, 0).line_height, 30.0f * 1.35f, 0.001f);
    EXPECT_NEAR(*text_format_for(fx.ctx, LineKind::Plain, 0, 0).line_height, 16.0f * 1.65f, 0.001f);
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

InlineMark style_span(SyntaxStyle style) {
    InlineMark m;
    m.style = std::make_shared<const SyntaxStyle>(std::move(style));
    m.start = 0;
    m.end = 10;
    return m;
}

TEST(TextFormats, StyleSpanColoursFollowTheTheme) {
    LayoutFixture light;
    LayoutFixture dark;
    dark.theme = Theme::base_dark();
    const Color32 red = *color_from_name("red");
    auto colour_of = [](LayoutFixture& fx, SyntaxStyle st) {
        return span_text_format(fx.ctx, LineKind::Plain, 0, 0, style_span(std::move(st))).color;
    };
    auto background_of = [](LayoutFixture& fx, SyntaxStyle st) {
        return span_text_format(fx.ctx, LineKind::Plain, 0, 0, style_span(std::move(st))).background;
    };
    SyntaxStyle word;
    word.color = "red";
    SyntaxStyle hex;
    hex.color = "#ff0000";
    SyntaxStyle key;
    key.color = "accent";
    SyntaxStyle bare;
    bare.color = "00ff00";
    SyntaxStyle unreadable;
    unreadable.color = "notacolour";

    // A colour word is darker on a light theme; hex looks the same on both.
    EXPECT_EQ(colour_of(dark, word), red);
    const Color32 darker = colour_of(light, word);
    EXPECT_EQ(darker.r, static_cast<std::uint8_t>(std::round(red.r * 0.72f)));
    EXPECT_EQ(darker.a, red.a);
    EXPECT_EQ(colour_of(light, hex), colour_of(dark, hex));
    EXPECT_EQ(colour_of(light, hex), Color32::rgb(255, 0, 0));
    EXPECT_EQ(colour_of(light, key), light.theme.accent);
    EXPECT_EQ(colour_of(light, bare), Color32::rgb(0, 255, 0));
    EXPECT_EQ(colour_of(light, unreadable), text_format_for(light.ctx, LineKind::Plain, 0, 0).color);

    // Backgrounds: hex and theme keys as they are, words and bare hex as a see-through tint.
    SyntaxStyle bg_hex;
    bg_hex.background = "#00ff00";
    SyntaxStyle bg_word;
    bg_word.background = "yellow";
    SyntaxStyle bg_key;
    bg_key.background = "highlight_bg";
    EXPECT_EQ(background_of(light, bg_hex), Color32::rgb(0, 255, 0));
    EXPECT_EQ(background_of(light, bg_word), color_from_name("yellow")->scaled(0.32f));
    EXPECT_EQ(background_of(light, bg_key), light.theme.highlight_bg);
}

TEST(TextFormats, StyleSpanSwitchesJoinTheMask) {
    LayoutFixture fx;
    SyntaxStyle st;
    st.bold = true;
    st.italic = true;
    st.strike = true;
    st.underline = true;
    TextFormat f = span_text_format(fx.ctx, LineKind::Plain, 0, 0, style_span(st));
    TextFormat same = text_format_for(fx.ctx, LineKind::Plain, 0, STRONG | EMPHASIS | STRIKE | UNDERLINE);
    EXPECT_EQ(f, same);

    SyntaxStyle code;
    code.mono = true;
    code.background = "#102030";
    TextFormat c = span_text_format(fx.ctx, LineKind::Plain, 0, 0, style_span(code));
    EXPECT_EQ(c.family, std::string(family_monospace));
    EXPECT_EQ(span_code_background(fx.theme, style_span(code)), Color32::rgb(0x10, 0x20, 0x30));
    code.background = "red";  // a box reads only hex and theme keys
    EXPECT_FALSE(span_code_background(fx.theme, style_span(code)));
    code.background = "#102030";
    code.mono = false;
    EXPECT_FALSE(span_code_background(fx.theme, style_span(code)));
}

TEST(TextFormats, LinkAtOffset) {
    std::string line = "go [x](https://a.b) or https://c.d";
    ParsedLine p;
    p.links = {LineLink{LinkTarget::Url("https://a.b"), 3, 19}};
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
