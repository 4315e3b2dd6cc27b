#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/rope.h"
#include "ui/kit/text/galley.h"

namespace tavrik {
namespace {

class GalleyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fonts.rebuild().ok()); }

    GalleyPtr lay(LayoutJob job) { return layout(fonts, std::move(job)); }

    TextFormat mono(float size = 14.0f) {
        TextFormat f;
        f.family = std::string(family_monospace);
        f.size = size;
        return f;
    }

    float mono_advance() { return lay(LayoutJob::simple("x", mono(), INFINITY))->rect.GetWidth(); }

    static std::vector<std::string> row_texts(const Galley& g) {
        std::vector<std::string> out;
        for (const GalleyRow& row : g.rows) {
            std::string s;
            for (std::uint32_t i = row.glyph_begin; i < row.glyph_end; ++i) {
                char32_t cp = g.glyphs[i].codepoint;
                if (cp == '\n') s += "\\n";
                else if (cp == '\r') s += "\\r";
                else if (cp == 0x2026) s += "...";
                else if (cp < 0x80) s += static_cast<char>(cp);
                else s += "?";
            }
            out.push_back(s);
        }
        return out;
    }

    FontRegistry fonts;
};

TEST_F(GalleyTest, WrapsAtWordsOrAnywhere) {
    const float w = mono_advance();
    ASSERT_GT(w, 0.0f);
    struct Case {
        const char* name;
        std::string text;
        float width_in_chars;
        bool break_anywhere;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"fits", "hello", 10, false, {"hello"}},
        {"word boundary keeps the space on the row", "hello world foo", 11.5f, false, {"hello world ", "foo"}},
        {"long word breaks inside", "abcdefghij", 4.5f, false, {"abcd", "efgh", "ij"}},
        {"break anywhere", "hello world", 7.5f, true, {"hello w", "orld"}},
        {"line feed", "a\nb", 10, false, {"a\\n", "b"}},
        {"crlf is one break", "a\r\nb", 10, false, {"a\\r\\n", "b"}},
        {"trailing line feed adds an empty row", "a\n", 10, false, {"a\\n", ""}},
        {"empty text has one row", "", 10, false, {""}},
        {"spaces never start a row", "ab    cd", 3.5f, false, {"ab    ", "cd"}},
    };
    for (const Case& c : cases) {
        LayoutJob job = LayoutJob::simple(c.text, mono(), c.width_in_chars * w);
        job.wrap.break_anywhere = c.break_anywhere;
        GalleyPtr g = lay(job);
        EXPECT_EQ(row_texts(*g), c.rows) << c.name;
        EXPECT_FALSE(g->elided) << c.name;
        for (const GalleyRow& row : g->rows) EXPECT_GT(row.rect.GetHeight(), 0.0f) << c.name;
    }
}

TEST_F(GalleyTest, RowLimitCutsWithOverflowCharacter) {
    const float w = mono_advance();
    struct Case {
        const char* name;
        std::string text;
        float width_in_chars;
        std::size_t max_rows;
        bool break_anywhere;
        std::vector<std::string> rows;
        bool elided;
    };
    const std::vector<Case> cases = {
        {"one row breaking anywhere", "one two three four", 8.5f, 1, true, {"one two..."}, true},
        {"two rows at words", "one two three four", 8.5f, 2, false, {"one two ", "three..."}, true},
        {"text that fits is not cut", "one two", 8.5f, 1, true, {"one two"}, false},
        {"a later line is cut", "abc\ndef", 20, 1, false, {"abc..."}, true},
        {"a final line feed is not a cut", "abc\n", 20, 1, false, {"abc\\n"}, false},
        {"crlf before the cut stays out", "abc\r\ndef", 20, 1, false, {"abc..."}, true},
    };
    for (const Case& c : cases) {
        LayoutJob job = LayoutJob::simple(c.text, mono(), c.width_in_chars * w);
        job.wrap.max_rows = c.max_rows;
        job.wrap.break_anywhere = c.break_anywhere;
        GalleyPtr g = lay(job);
        EXPECT_EQ(row_texts(*g), c.rows) << c.name;
        EXPECT_EQ(g->elided, c.elided) << c.name;
        EXPECT_LE(g->rect.GetWidth(), c.width_in_chars * w + 0.01f) << c.name;
    }

    LayoutJob silent = LayoutJob::simple("one two three", mono(), 5.5f * w);
    silent.wrap.max_rows = 1;
    silent.wrap.break_anywhere = true;
    silent.wrap.overflow_character.reset();
    EXPECT_EQ(row_texts(*lay(silent)), std::vector<std::string>{"one t"});
}

TEST_F(GalleyTest, ZeroOrInvalidWrapWidthPutsEachCharacterOnItsOwnRow) {
    for (float width : {0.0f, -5.0f, NAN}) {
        GalleyPtr g = lay(LayoutJob::simple("abc", mono(), width));
        EXPECT_EQ(row_texts(*g), (std::vector<std::string>{"a", "b", "c"})) << width;
    }
}

TEST_F(GalleyTest, MixedFontsShareOneBaselinePerRow) {
    LayoutJob job;
    job.append("small ", 0.0f, TextFormat{});
    job.append("BIG", 0.0f, mono(28.0f));
    TextFormat bold;
    bold.family = std::string(family_proportional_bold);
    job.append(" bold", 0.0f, bold);
    GalleyPtr g = lay(job);
    ASSERT_EQ(g->rows.size(), 1u);
    EXPECT_GE(g->rows[0].rect.GetHeight(), 28.0f);
    float baseline = g->glyphs[0].baseline;
    for (const Glyph& glyph : g->glyphs) EXPECT_EQ(glyph.baseline, baseline);
    EXPECT_EQ(g->glyphs[0].section, 0u);
    EXPECT_EQ(g->glyphs[6].section, 1u);
    EXPECT_EQ(g->glyphs[9].section, 2u);
    // The big glyph is wider than the small one.
    EXPECT_GT(g->glyphs[6].advance, g->glyphs[1].advance);
    // Glyph tops of the big section reach higher than those of the small one.
    EXPECT_LT(g->glyphs[6].quad_min.y, g->glyphs[0].quad_min.y);
}

TEST_F(GalleyTest, CombiningMarksAndCrLfAreSingleCaretUnits) {
    // "e" + combining acute, then "x", CR LF, "y"
    GalleyPtr g = lay(LayoutJob::simple("e\xCC\x81x\r\ny", TextFormat{}, INFINITY));
    ASSERT_EQ(g->char_count, 6u);
    EXPECT_EQ(g->is_boundary, (std::vector<bool>{true, false, true, true, false, true, true}));
    // The mark adds no width.
    EXPECT_FLOAT_EQ(g->pos_from_char(CharIdx(2)).Min.x,
                    lay(LayoutJob::simple("e", TextFormat{}, INFINITY))->rect.GetWidth());
}

// The caret stops on screen are the text model's: both use ICU's grapheme clusters.
TEST_F(GalleyTest, CaretStopsMatchTheRope) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"hangul jamo", "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8 \xE1\x84\x82\xE1\x85\xA1"},
        {"hangul syllable + jamo", "\xEA\xB0\x80\xE1\x86\xA8x"},
        {"emoji zwj family", "a\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7" "b"},
        {"emoji skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!"},
        {"flags", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAF"},
        {"combining marks", "e\xCC\x81\xCC\xA3o\xCC\x88"},
        {"crlf", "x\r\ny\n\rz"},
        {"devanagari", "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF"},
        {"keycap", "1\xEF\xB8\x8F\xE2\x83\xA3#"},
        {"invalid bytes", "a\xFF\xCC\x81" "b"},
    };
    for (const Case& c : cases) {
        GalleyPtr g = lay(LayoutJob::simple(c.text, TextFormat{}, INFINITY));
        const Rope rope(c.text);
        ASSERT_EQ(g->char_count, rope.len_chars().value) << c.name;
        std::vector<bool> rope_stops(g->char_count + 1, false);
        rope_stops[0] = true;
        for (CharIdx at(0); at.value < g->char_count;) {
            at = rope.next_grapheme_boundary(at);
            rope_stops[at.value] = true;
        }
        EXPECT_EQ(g->is_boundary, rope_stops) << c.name;
    }
}

TEST_F(GalleyTest, CharacterPositionRoundTrips) {
    const float w = mono_advance();
    const std::vector<std::pair<std::string, float>> texts = {
        {"plain text", INFINITY},
        {"wrapped words in a narrow column of text", 9.5f * w},
        {"lines\r\nwith crlf\nand lf\n", INFINITY},
        {"cafe\xCC\x81 na\xC3\xAFve \xE2\x80\x94 \xCE\xB1\xCE\xB2", 6.5f * w},
        {"", INFINITY},
        {"\n\n", INFINITY},
    };
    for (const auto& [text, width] : texts) {
        GalleyPtr g = lay(LayoutJob::simple(text, mono(), width));
        for (std::size_t c = 0; c <= g->char_count; ++c) {
            if (!g->is_boundary[c]) continue;
            ImRect caret = g->pos_from_char(CharIdx(c));
            EXPECT_EQ(g->char_at(caret.GetCenter()), CharIdx(c)) << '"' << text << "\" char " << c;
        }
        // Every point answers a boundary.
        for (float y = -5.0f; y < g->rect.Max.y + 5.0f; y += 3.0f) {
            for (float x = -5.0f; x < g->rect.Max.x + 10.0f; x += 2.5f) {
                CharIdx c = g->char_at(ImVec2(x, y));
                ASSERT_LE(c.value, g->char_count);
                EXPECT_TRUE(g->is_boundary[c.value]);
            }
        }
    }
}

TEST_F(GalleyTest, GlyphsMapToCharacters) {
    GalleyPtr g = lay(LayoutJob::simple("ab\ncd", mono(), INFINITY));
    ASSERT_EQ(g->glyphs.size(), 5u);
    for (std::size_t i = 0; i < g->glyphs.size(); ++i) {
        EXPECT_EQ(g->glyphs[i].char_index, CharIdx(i));
        EXPECT_EQ(g->glyph_of_char(CharIdx(i)), i);
    }
    EXPECT_EQ(g->row_of(CharIdx(2)), 0u);  // the line feed ends row 0
    EXPECT_EQ(g->row_of(CharIdx(3)), 1u);
    EXPECT_EQ(g->row_of(CharIdx(5)), 1u);

    // Characters cut by the row limit have no glyph; the ellipsis carries the first cut index.
    LayoutJob job = LayoutJob::single_row("abcdefgh", mono(), 4.5f * mono_advance());
    GalleyPtr cut = lay(job);
    ASSERT_TRUE(cut->elided);
    EXPECT_FALSE(cut->glyph_of_char(CharIdx(7)).has_value());
    EXPECT_EQ(cut->glyphs.back().codepoint, U'\u2026');
    EXPECT_EQ(cut->glyphs.back().char_index, cut->rows[0].char_end);
}

TEST_F(GalleyTest, InvalidUtf8CountsEachBadByteAsOneReplacement) {
    GalleyPtr g = lay(LayoutJob::simple(std::string("a\xFF\xC3z"), TextFormat{}, INFINITY));
    ASSERT_EQ(g->char_count, 4u);
    EXPECT_EQ(g->glyphs[1].codepoint, U'\uFFFD');
    EXPECT_EQ(g->glyphs[2].codepoint, U'\uFFFD');
    EXPECT_EQ(g->glyphs[3].codepoint, U'z');
}

TEST_F(GalleyTest, AlignmentShiftsRowsWithinTheWrapWidth) {
    LayoutJob job = LayoutJob::simple("ab", mono(), 100.0f);
    job.halign = TextAlign::Right;
    GalleyPtr right = lay(job);
    EXPECT_NEAR(right->rows[0].rect.Max.x, 100.0f, 0.01f);
    job.halign = TextAlign::Center;
    GalleyPtr center = lay(job);
    EXPECT_NEAR(center->rows[0].rect.GetCenter().x, 50.0f, 0.01f);
    EXPECT_EQ(center->char_at(ImVec2(0.0f, 5.0f)), CharIdx(0));
}

TEST_F(GalleyTest, NewSizesAndCharactersAreDrawnInTheFirstLayout) {
    LayoutJob job = LayoutJob::simple("\xE4\xB8\xAD x", mono(31.0f), INFINITY);  // a CJK character
    const std::uint64_t generation = fonts.generation();
    GalleyPtr g = layout(fonts, job);
    EXPECT_EQ(g->char_count, 3u);
    EXPECT_TRUE(g->glyphs[2].visible);
    EXPECT_NEAR(g->rows[0].rect.GetHeight(), 31.0f, 1.0f);
    // Nothing waits for a rebuild, unless the atlas grew and moved its glyphs.
    if (fonts.generation() == generation && !fonts.needs_rebuild()) {
        EXPECT_EQ(layout(fonts, job)->glyphs[2].uv_min.x, g->glyphs[2].uv_min.x);
    }
}

}  // namespace
}  // namespace tavrik
