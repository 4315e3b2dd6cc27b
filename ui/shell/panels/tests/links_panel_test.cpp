#include <gtest/gtest.h>

#include <random>

#include "core/markdown/unicode_text.h"
#include "shared/utf8.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/shell/panels/links_panel.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

struct ContextCase {
    const char* name;
    std::string text;
    std::size_t start, end;
    std::string shown;
    std::string highlighted;
};

TEST(MentionContext, CutsTheLineAndHighlightsWholeLinks) {
    const std::string euro50 = [] {
        std::string s;
        for (int i = 0; i < 50; ++i) s += "\u20ac";
        return s;
    }();
    // hs - 53 falls inside a three-byte character: the window starts two bytes earlier.
    const std::string euro_line = euro50 + " Alpha " + std::string(200, 'z');
    const std::string long_line = std::string(100, 'a') + " Alpha " + std::string(200, 'b');
    const std::vector<ContextCase> cases = {
        {"plain", "see Alpha here", 4, 9, "see Alpha here", "Alpha"},
        {"inside a wiki link", "see [[Alpha]] here", 6, 11, "see [[Alpha]] here", "[[Alpha]]"},
        {"blank after the brackets", "see [[ Alpha]] x", 7, 12, "see [[ Alpha]] x", "[[ Alpha]]"},
        {"inside an embed", "see ![[Alpha]] here", 7, 12, "see ![[Alpha]] here", "![[Alpha]]"},
        {"link at the line start", "[[Alpha]] first", 2, 7, "[[Alpha]] first", "[[Alpha]]"},
        {"unclosed link", "see [[Alpha here", 6, 11, "see [[Alpha here", "[[Alpha"},
        {"closing brackets on the next line only", "see [[Alpha\n]]", 6, 11, "see [[Alpha", "[[Alpha"},
        {"line trimmed", "   Alpha is here   ", 3, 8, "Alpha is here", "Alpha"},
        {"only its own line", "one\nthe Alpha line\nthree", 8, 13, "the Alpha line", "Alpha"},
        {"CR LF line at the start", "Alpha one\r\nnext line", 0, 5, "Alpha one", "Alpha"},
        {"CR LF line after", "zero\r\nAlpha one\r\nnext", 6, 11, "Alpha one", "Alpha"},
        {"exactly 160 bytes", std::string(155, 'x') + "Alpha", 155, 160, std::string(155, 'x') + "Alpha", "Alpha"},
        {"long line cut on both sides", long_line, 101, 106,
         "\u2026" + long_line.substr(48, 160) + "\u2026", "Alpha"},
        {"window never splits a character", euro_line, 151, 156, "\u2026" + euro_line.substr(96, 258 - 96) + "\u2026",
         "Alpha"},
    };
    for (const ContextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MentionLine m = mention_context(c.text, c.start, c.end);
        EXPECT_EQ(m.text, c.shown);
        ASSERT_LE(m.highlight_start, m.highlight_end);
        ASSERT_LE(m.highlight_end, m.text.size());
        EXPECT_EQ(m.text.substr(m.highlight_start, m.highlight_end - m.highlight_start), c.highlighted);
        EXPECT_EQ(m.at, c.start);
    }
}

TEST(MentionContext, LongLineShows53BytesBeforeTheMention) {
    const std::string text = std::string(100, 'a') + "Alpha" + std::string(200, 'b');
    const MentionLine m = mention_context(text, 100, 105);
    EXPECT_EQ(m.highlight_start, 3u + 53u);
    EXPECT_TRUE(m.text.starts_with("\u2026"));
    EXPECT_TRUE(m.text.ends_with("\u2026"));
}

TEST(MentionContext, StaleRangesAreClampedAndSnappedToCharacters) {
    struct Stale {
        const char* name;
        std::string text;
        std::size_t start, end;
        std::string highlighted;
    };
    const std::vector<Stale> cases = {
        {"start past the end", "short", 10, 20, ""},
        {"end past the end", "see Alpha", 4, 50, "Alpha"},
        {"end before start", "see Alpha", 6, 2, ""},
        {"inside a character", "\u00e9t\u00e9 Alpha", 1, 4, "\u00e9t\u00e9"},
        {"empty text", "", 3, 4, ""},
    };
    for (const Stale& c : cases) {
        SCOPED_TRACE(c.name);
        const MentionLine m = mention_context(c.text, c.start, c.end);
        ASSERT_LE(m.highlight_start, m.highlight_end);
        ASSERT_LE(m.highlight_end, m.text.size());
        EXPECT_TRUE(is_utf8(m.text));
        EXPECT_EQ(m.text.substr(m.highlight_start, m.highlight_end - m.highlight_start), c.highlighted);
        EXPECT_LE(m.at, c.text.size());
    }
}

TEST(MentionContext, RandomLinesGiveValidTextWithTheMentionInside) {
    const std::vector<std::string> pieces = {"a", "b", " ", "\t", "[[", "]]", "!", "\u00e9", "\u20ac",
                                             "\U0001F600", "\n", "\r\n", "\u00a0", "|"};
    std::mt19937 rng(26);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int count = std::uniform_int_distribution<int>(0, 120)(rng);
        for (int i = 0; i < count; ++i) text += pieces[rng() % pieces.size()];
        // Random byte positions: valid ranges most of the time, stale or split ones too.
        std::size_t start = rng() % (text.size() + 3);
        std::size_t end = start + rng() % 12;
        const MentionLine m = mention_context(text, start, end);
        ASSERT_TRUE(is_utf8(m.text)) << text;
        ASSERT_LE(m.highlight_start, m.highlight_end);
        ASSERT_LE(m.highlight_end, m.text.size());
        ASSERT_TRUE(mdtext::is_char_boundary(m.text, m.highlight_start));
        ASSERT_TRUE(mdtext::is_char_boundary(m.text, m.highlight_end));
        if (end <= text.size() && start <= end && mdtext::is_char_boundary(text, start) &&
            mdtext::is_char_boundary(text, end) && text.substr(start, end - start).find_first_of("\r\n") ==
                                                       std::string::npos) {
            const std::string mention = text.substr(start, end - start);
            const std::string shown = m.text.substr(m.highlight_start, m.highlight_end - m.highlight_start);
            ASSERT_NE(shown.find(mention), std::string::npos) << text;
            ASSERT_EQ(m.at, start);
        }
    }
}

class LinksPanelTest : public ::testing::Test {
protected:
    LinksPanelTest() : kit{theme, face} { h.gui().log_painted_text = true; }

    std::vector<LinksPanelAction> frame() {
        std::vector<LinksPanelAction> out;
        h.frame([&] { backlinks_panel(kit, data, out); });
        return out;
    }
    std::vector<LinksPanelAction> click(ImVec2 at) {
        std::vector<LinksPanelAction> all;
        h.pointer_move(at);
        for (auto& a : frame()) all.push_back(a);
        h.pointer_press(at);
        for (auto& a : frame()) all.push_back(a);
        h.pointer_release(at);
        for (auto& a : frame()) all.push_back(a);
        return all;
    }
    ImRect painted(std::string_view text) {
        auto r = h.painted_rect(text);
        EXPECT_TRUE(r) << text;
        return r.value_or(ImRect());
    }

    Harness h;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
    LinksPanelData data;
};

TEST_F(LinksPanelTest, EmptyListsSayWhy) {
    data.reading = true;
    frame();
    for (const char* text : {"LINKED MENTIONS  \u00b7  0", "UNLINKED MENTIONS  \u00b7  0", "OUTGOING LINKS  \u00b7  0",
                             "No notes link here yet. Link to this note with [[its name]] and it shows up here.",
                             "Reading your notes\u2026", "This note doesn't link anywhere yet."})
        EXPECT_TRUE(h.painted_rect(text)) << text;
    data.reading = false;
    frame();
    EXPECT_TRUE(h.painted_rect("No other note names this one without linking to it."));
    EXPECT_FALSE(h.painted_rect("Reading your notes\u2026"));
}

TEST_F(LinksPanelTest, BacklinkLineOpensAtTheMentionAndTheRowAtTheTop) {
    data.backlinks.push_back({"notes/b.md", "Bee", "notes/b.md", {mention_context("see [[Alpha]] there", 6, 11)}, {}});
    data.backlinks[0].lines[0].at = 42;
    frame();
    EXPECT_TRUE(h.painted_rect("LINKED MENTIONS  \u00b7  1"));
    const auto line = click(painted("see [[Alpha]] there").GetCenter());
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0], LinksPanelAction(links_panel_action::Open{"notes/b.md", 42}));
    const auto row = click(painted("Bee").GetCenter());
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0], LinksPanelAction(links_panel_action::Open{"notes/b.md", std::nullopt}));
}

TEST_F(LinksPanelTest, LinkItAsksForTheMentionsOwnRange) {
    // The shown line is cut ("…" in front), so its highlight is not the mention's range.
    const std::string text = std::string(120, 'x') + " Alpha " + std::string(120, 'y');
    data.unlinked.push_back({"c.md", "Sea", "", {mention_context(text, 121, 126)}, {}});
    ASSERT_TRUE(data.unlinked[0].lines[0].text.starts_with("\u2026"));
    EXPECT_EQ(link_it_for("c.md", data.unlinked[0].lines[0]), (links_panel_action::LinkIt{"c.md", 121, 126}));
    frame();
    const ImRect line = painted(data.unlinked[0].lines[0].text);
    const auto open = click(line.GetCenter() - ImVec2(200, 0));
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0], LinksPanelAction(links_panel_action::Open{"c.md", 121}));
}

TEST_F(LinksPanelTest, OutgoingRowsOpenCreateOrStayInert) {
    data.outgoing.push_back({"Known", "known", std::string("known.md"), {}, false});
    data.outgoing.push_back({"Missing", "Missing note", std::nullopt, {}, false});
    data.outgoing.push_back({"pic.png", "pic.png", std::nullopt, {}, true});
    frame();
    EXPECT_TRUE(h.painted_rect("OUTGOING LINKS  \u00b7  3"));
    EXPECT_TRUE(h.painted_rect("Not created"));
    EXPECT_TRUE(h.painted_rect("Not found"));
    const auto known = click(painted("Known").GetCenter());
    ASSERT_EQ(known.size(), 1u);
    EXPECT_EQ(known[0], LinksPanelAction(links_panel_action::Open{"known.md", std::nullopt}));
    const auto missing = click(painted("Missing").GetCenter());
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], LinksPanelAction(links_panel_action::Create{"Missing note"}));
    // Hovered, the missing note's row offers to create it.
    EXPECT_TRUE(h.painted_rect("Create"));
    EXPECT_TRUE(click(painted("pic.png").GetCenter()).empty());
}

}  // namespace
}  // namespace tavrik
