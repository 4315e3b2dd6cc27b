#include "editor/queries/note_queries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

#include "shared/tests/outside_tools.h"

#include "core/document/edit_text.h"
#include "core/markdown/parse.h"
#include "editor/queries/text_utils.h"

namespace tavrik {
namespace {

std::uint64_t words(std::string_view text) {
    Rope r(text);
    return words_in_lines(r, LineIdx(0), LineIdx(r.len_lines()));
}

TEST(WordCount, WhiteSpaceSplitsWords) {
    EXPECT_EQ(words("- two words"), 3u);
    EXPECT_EQ(words("a\tb\u00a0c"), 3u);
    EXPECT_EQ(words(""), 0u);
    EXPECT_EQ(words("  \n\u3000 "), 0u);
    EXPECT_EQ(words("x\u2028y\u205fz\u0085w"), 4u);
    EXPECT_EQ(words("a\u200bb"), 1u);  // zero width space is not White_Space
    Rope r("one two\nthree\nfour five six");
    EXPECT_EQ(words_in_lines(r, LineIdx(1), LineIdx(2)), 1u);
    EXPECT_EQ(words_in_lines(r, LineIdx(1), LineIdx(99)), 4u);
    EXPECT_EQ(words_in_lines(r, LineIdx(5), LineIdx(9)), 0u);
}

TEST(WordCount, TheFrontMatterIsNotTheNotesWords) {
    const struct {
        const char* text;
        std::uint64_t words;
    } cases[] = {
        // A new note: its stamps only.
        {"---\ncreated: 2026-12-30T18:00:00Z\nupdated: 2026-12-30T18:00:00Z\n---\n", 0},
        {"---\ncreated: 2026-12-30\n---\n\nTwo words\n", 2},
        {"---\nnot closed\nthree more words", 6},  // no closing fence: all text
        {"Text first\n---\nkey: value\n---\n", 6},  // a rule later is no front matter
        {"---", 1},
    };
    for (const auto& c : cases) {
        Document doc(c.text);
        WordCountCache cache;
        EXPECT_EQ(word_count(cache, doc), c.words) << c.text;
    }
    // Typing below the stamps counts from 0 up.
    Document doc("---\ncreated: x\n---\n");
    WordCountCache cache;
    EXPECT_EQ(word_count(cache, doc), 0u);
    doc.apply_edit({TextChange{"hello", CharIdx(doc.len_chars()), CharIdx(doc.len_chars())}}, {Selection::caret(CharIdx(0))},
                   StepKind::other);
    EXPECT_EQ(word_count(cache, doc), 1u);
}

TEST(WordCount, IncrementalCountEqualsAFullCount) {
    Document doc("alpha beta\ngamma");
    WordCountCache cache;
    EXPECT_EQ(word_count(cache, doc), 3u);
    auto edit = [&](std::size_t from, std::size_t to, std::string text) {
        doc.apply_edit({TextChange{std::move(text), CharIdx(from), CharIdx(to)}}, {Selection::caret(CharIdx(0))},
                       StepKind::other);
    };
    edit(2, 2, "x");  // inside a word
    EXPECT_EQ(word_count(cache, doc), 3u);
    edit(2, 2, " ");  // a space inside it
    EXPECT_EQ(word_count(cache, doc), 4u);

    std::mt19937 rng(7);
    const char* pieces[] = {" ", "\n", "w", "é", "\t", "ab cd", "\u00a0", "\r\n", ""};
    for (int i = 0; i < 300; ++i) {
        const std::size_t len = doc.len_chars().value;
        std::size_t a = rng() % (len + 1), b = std::min(len, a + rng() % 4);
        edit(a, b, pieces[rng() % std::size(pieces)]);
        ASSERT_EQ(word_count(cache, doc), words(doc.rope().to_string())) << doc.rope().to_string();
    }
}

// On a long line the count is taken around the edit, from white space to white space; a run
// with no white space near the edit is counted with its lines.
TEST(WordCount, ALongLineIsCountedAroundTheEdit) {
    std::string line;
    while (line.size() < 40000) line += "lorem ipsum ";
    line += std::string(9000, 'x') + " tail";
    Document doc(line + "\nnext line");
    WordCountCache cache;
    ASSERT_EQ(word_count(cache, doc), words(doc.rope().to_string()));
    struct Edit {
        std::size_t from, to;
        const char* text;
    } edits[] = {
        {20000, 20000, "x"}, {20000, 20000, " "}, {20003, 20009, ""}, {0, 0, "a "}, {0, 3, ""},
        {44000, 44000, " "}, {44000, 44001, "y y"}, {line.size() - 2, line.size() + 3, ""},
    };
    for (const Edit& e : edits) {
        doc.apply_edit({TextChange{e.text, CharIdx(e.from), CharIdx(e.to)}}, {Selection::caret(CharIdx(0))},
                       StepKind::other);
        ASSERT_EQ(word_count(cache, doc), words(doc.rope().to_string())) << e.from << " " << e.text;
    }
}

// Node's split(/\p{White_Space}+/u), empty pieces left out, over random texts.
TEST(WordCount, AgreesWithNode) {
    if (std::system("node -e 0 >/dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("node is not installed");
    const char* pieces[] = {"a", "\u00e9t\u00e9", " ", "\t", "\n", "\r\n", "\u00a0", "\u1680", "\u2003",
                            "\u200b", "\u2028", "\u3000", "\u0085", "\v", "\f", "x-y", "\U0001F600", "\u180e"};
    std::mt19937 rng(11);
    std::vector<std::string> texts;
    for (int i = 0; i < 200; ++i) {
        std::string t;
        for (int k = rng() % 30; k > 0; --k) t += pieces[rng() % std::size(pieces)];
        texts.push_back(t);
    }
    const auto dir = std::filesystem::temp_directory_path() / ("wc" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (std::size_t i = 0; i < texts.size(); ++i) std::ofstream(dir / std::to_string(i), std::ios::binary) << texts[i];
    const std::string script =
        "const fs=require('fs');const d=process.argv[1];"
        "for(let i=0;i<" + std::to_string(texts.size()) + ";i++){"
        "const t=fs.readFileSync(d+'/'+i,'utf8');"
        "console.log(t.split(/\\p{White_Space}+/u).filter(s=>s.length>0).length);}";
    std::string out;
    if (FILE* pipe = popen(("node -e \"" + script + "\" " + dir.string()).c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
        pclose(pipe);
    }
    std::filesystem::remove_all(dir);
    std::istringstream lines(out);
    std::string line;
    std::size_t i = 0;
    for (; std::getline(lines, line) && i < texts.size(); ++i) EXPECT_EQ(std::to_string(words(texts[i])), line) << i;
    EXPECT_EQ(i, texts.size());
}

TEST(CaretLineColumn, CountsCharacters) {
    Document doc("éa\nxyz");
    EXPECT_EQ(caret_line_column(doc), std::make_pair(std::uint64_t{1}, std::uint64_t{1}));
    doc.set_selection(Selection::caret(CharIdx(1)));
    EXPECT_EQ(caret_line_column(doc), std::make_pair(std::uint64_t{1}, std::uint64_t{2}));
    doc.set_selection(Selection::caret(CharIdx(5)));
    EXPECT_EQ(caret_line_column(doc), std::make_pair(std::uint64_t{2}, std::uint64_t{3}));
}

struct Parsed {
    Rope rope;
    std::vector<ParsedLine> lines;
    explicit Parsed(std::string_view text) : rope(text), lines(parse_markdown(text, ParseOptions{})) {}
    NoteParse note(bool current = true) const { return {rope, lines, current}; }
};

TEST(BareLinks, OnlyAddressesOutsideWrittenLinks) {
    Parsed p("é https://a.example/x and [t](https://b.example)\n\nsee <https://c.example>");
    auto links = bare_links_of_line(p.note(), LineIdx(0));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], (BareLink{CharIdx(2), "https://a.example/x"}));
    // Right after its last character still counts; one before its first does not.
    EXPECT_EQ(bare_link_at(p.note(), CharIdx(20)), links[0]);
    EXPECT_FALSE(bare_link_at(p.note(), CharIdx(1)));
    EXPECT_FALSE(bare_link_at(p.note(), CharIdx(30)));
    EXPECT_EQ(bare_links_of_note(p.note()).size(), bare_links_of_line(p.note(), LineIdx(2)).size() + 1);
    // A stale parse answers nothing.
    EXPECT_TRUE(bare_links_of_line(p.note(false), LineIdx(0)).empty());
    EXPECT_TRUE(bare_links_of_note(p.note(false)).empty());
    EXPECT_FALSE(bare_link_at(p.note(false), CharIdx(5)));
    EXPECT_TRUE(bare_links_of_line(p.note(), LineIdx(9)).empty());
}

TEST(BareLinks, RunsOffCharacterBoundariesAreSkipped) {
    Rope rope("éx");
    std::vector<ParsedLine> lines(1);
    lines[0].runs = {{1, 3, URL}, {2, 3, URL}};
    auto links = bare_links_of_line({rope, lines, true}, LineIdx(0));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], (BareLink{CharIdx(1), "x"}));
}

TEST(Outline, HeadingsInLineOrder) {
    Parsed p("# One\ntext\n\n| a |\n| - |\n\n## Two");
    auto headings = outline_headings(p.lines, 0, p.lines);
    EXPECT_EQ(headings, (std::vector<OutlineEntry>{{LineIdx(0), 1}, {LineIdx(6), 2}}));
    std::span<const ParsedLine> tail(p.lines.begin() + 3, p.lines.end());
    EXPECT_EQ(outline_headings(tail, 3, p.lines), (std::vector<OutlineEntry>{{LineIdx(6), 2}}));
}

// The position one visible character on across a line's hidden style tags, in live preview on
// a line that is not code and holds style tags; none otherwise.
std::optional<CharIdx> step_over_style_tags(const NoteParse& note, bool live_preview,
                                            CharIdx position, bool backwards) {
    if (!live_preview) return std::nullopt;
    const LineIdx line = note.text.char_to_line(position);
    if (line.value < note.lines.size()) {
        const LineKind kind = note.lines[line.value].kind;
        if (kind == LineKind::Fence || kind == LineKind::Code || kind == LineKind::FrontMatterLine)
            return std::nullopt;
    }
    const std::string text = line_text(note.text, line);
    const auto ranges = hidden_tag_ranges(text);
    if (ranges.empty()) return std::nullopt;
    const CharIdx start = note.text.line_to_char(line);
    return start + step_over_hidden(text, ranges, position - start, !backwards);
}

TEST(StyleTagStep, MovesAcrossHiddenTagsInLivePreview) {
    const std::string tagged = "a<span style=\"color:red\">b</span>";
    Parsed p(tagged + "c\n```\n" + tagged + "\n```\nplain");
    EXPECT_EQ(step_over_style_tags(p.note(), true, CharIdx(1), false), CharIdx(26));
    EXPECT_EQ(step_over_style_tags(p.note(), true, CharIdx(26), true), CharIdx(25));
    EXPECT_EQ(step_over_style_tags(p.note(), true, CharIdx(25), true), CharIdx(0));
    EXPECT_FALSE(step_over_style_tags(p.note(), false, CharIdx(1), false));
    EXPECT_FALSE(step_over_style_tags(p.note(), true, CharIdx(40), false));  // code line
    EXPECT_FALSE(step_over_style_tags(p.note(), true, CharIdx(78), false));  // no tags
}

TEST(DrawnBlocks, ViewerListLeavesOutMath) {
    const std::vector<std::pair<std::string_view, LineIdx>> blocks{
        {"mermaid", LineIdx(1)}, {"MaTh", LineIdx(5)}, {"mermaid", LineIdx(9)}, {"typst", LineIdx(20)}};
    std::optional<DrawnBlockPick> pick = pick_drawn_blocks(blocks, LineIdx(9));
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->blocks, (std::vector<std::size_t>{0, 2, 3}));
    EXPECT_EQ(pick->start, 1u);
    // A math block, or a line no block starts on, is shown alone.
    EXPECT_FALSE(pick_drawn_blocks(blocks, LineIdx(5)));
    EXPECT_FALSE(pick_drawn_blocks(blocks, LineIdx(2)));
}

}  // namespace
}  // namespace tavrik
