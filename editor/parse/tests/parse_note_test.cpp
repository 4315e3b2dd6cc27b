#include <gtest/gtest.h>

#include <random>

#include "core/markdown/parse.h"
#include "core/markdown/partial.h"
#include "core/markdown/properties.h"
#include "core/markdown/property_lines.h"
#include "core/markdown/tags.h"
#include "editor/input/editor_commands.h"
#include "editor/parse/parse_note.h"
#include "editor/model/drawn_languages.h"
#include "editor/parse/drawn_blocks.h"
#include "editor/parse/fold_regions.h"
#include "editor/queries/note_queries.h"
#include "editor/queries/note_text.h"
#include "editor/tests/editor_fixture.h"

namespace tavrik {
namespace {

// The note's text from the line its body starts on (after the front matter); none when the
// parse is missing or older than the text. The autosave reads the whole text instead, so the
// front matter's properties and tags count.
std::optional<std::string> note_body_text(const NoteEditor& editor) {
    if (!editor.parse_current || editor.parsed_version != editor.doc.change_counter()) return std::nullopt;
    const Rope& r = editor.doc.rope();
    const std::size_t first = std::min(editor.front_matter_lines, r.len_lines());
    const CharIdx start = first < r.len_lines() ? r.line_to_char(LineIdx(first)) : r.len_chars();
    return r.slice(start, r.len_chars());
}

using test::EditorFixture;

using Renderers = test::TestRenderers;

std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::string>> code_blocks_of(const NoteEditor& e) {
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::string>> out;
    for (const HighlightBlock& b : *e.code_blocks) out.emplace_back(b.first_line, b.line_count, b.key, *b.text);
    return out;
}

std::vector<std::uint64_t> heads(const NoteEditor& e) {
    std::vector<std::uint64_t> out;
    for (const FoldEntry& f : e.lists.folds) out.push_back(f.head);
    return out;
}

void edit(EditorFixture& f, std::size_t from, std::size_t to, std::string_view text) {
    ASSERT_TRUE(f.editor.doc.replace_range(CharIdx(from), CharIdx(to), text).ok());
    parse_note(f.editor, f.params);
}

TEST(ParseNote, HeadingSectionsLeaveTrailingBlanksOut) {
    EditorFixture f("# A\ntext\n\n\n## B\nmore\n# C\n");
    ASSERT_EQ(heads(f.editor), (std::vector<std::uint64_t>{0, 4}));
    const FoldEntry& a = f.editor.lists.folds[0];
    EXPECT_EQ(a.start, 1u);
    EXPECT_EQ(a.end, 6u);  // B's section is inside A; C ends both
    EXPECT_EQ(f.editor.lists.folds[1].end, 6u);
    EditorFixture g("# A\ntext\n\n\n# B\nx");
    EXPECT_EQ(g.editor.lists.folds[0].end, 2u);
}

TEST(ParseNote, SameHeadingTextGetsDistinctKeysThatSurviveEditsAbove) {
    EditorFixture f("intro\n# Same\na\n# Same\nb");
    ASSERT_EQ(f.editor.lists.folds.size(), 2u);
    EXPECT_NE(f.editor.lists.folds[0].key, f.editor.lists.folds[1].key);
    EXPECT_EQ(f.editor.lists.folds[1].key, fold_key(FoldKind::Heading, "# Same", 2));
    f.editor.lists.fold_toggles.insert(f.editor.lists.folds[1].key);
    edit(f, 0, 0, "new line\nanother\n");
    ASSERT_EQ(heads(f.editor), (std::vector<std::uint64_t>{3, 5}));
    EXPECT_EQ(f.editor.lists.folded_sections, (std::vector<std::size_t>{1}));
}

TEST(ParseNote, DetailsBlocks) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<FoldEntry> region;  // start, end, head, folded by default
        std::vector<LineIdx> details_lines;
    };
    auto region = [](std::uint64_t start, std::uint64_t end, std::uint64_t head, bool folded) {
        FoldEntry f;
        f.start = start;
        f.end = end;
        f.head = head;
        f.folded_by_default = folded;
        return std::optional<FoldEntry>(f);
    };
    const std::vector<Case> cases = {
        {"capitals, open attribute, nested pairs", "x\n<DETAILS OPEN>\n<summary>S</summary>\n<details>\nin\n</details>\nbody\n</details>\nafter",
         region(3, 8, 2, false), {LineIdx(1)}},
        {"unclosed makes none", "x\n<details>\n<summary>S</summary>\nbody", std::nullopt, {}},
        {"summary on the details line hides nothing above", "unrelated\n<details><summary>S</summary>\nbody\n</details>",
         region(2, 4, 1, true), {}},
        {"open= counts", "<details open=\"\">\n<summary>S</summary>\nb\n</details>", region(2, 4, 1, false), {LineIdx(0)}},
        {"opening= does not", "<details openly>\n<summary>S</summary>\nb\n</details>", region(2, 4, 1, true), {LineIdx(0)}},
    };
    for (const Case& c : cases) {
        EditorFixture f(c.text);
        std::optional<FoldEntry> got;
        for (const FoldEntry& e : f.editor.lists.folds)
            if (e.kind == static_cast<std::uint8_t>(FoldKind::Details)) got = e;
        ASSERT_EQ(got.has_value(), c.region.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(got->start, c.region->start) << c.name;
            EXPECT_EQ(got->end, c.region->end) << c.name;
            EXPECT_EQ(got->head, c.region->head) << c.name;
            EXPECT_EQ(got->folded_by_default, c.region->folded_by_default) << c.name;
        }
        EXPECT_EQ(f.editor.lists.details_lines, c.details_lines) << c.name;
    }
}

TEST(ParseNote, FrontMatterAndFootnotes) {
    EditorFixture open_only("---\n---x\n");
    EditorFixture unclosed("---\ntitle: a\n");
    EXPECT_EQ(unclosed.editor.front_matter_lines, 0u);
    EXPECT_TRUE(unclosed.editor.properties.empty());

    EditorFixture f("---\ntitle: Hello\n---\nText[^a].\n\n[^a]: The note.\n");
    EXPECT_EQ(f.editor.front_matter_lines, 3u);
    ASSERT_EQ(f.editor.properties.size(), 1u);
    EXPECT_EQ(f.editor.properties[0].key, "title");
    ASSERT_EQ(f.editor.footnote_defs.size(), 1u);
    EXPECT_EQ(f.editor.footnote_defs[0].line, LineIdx(5));
    // Lines above move the definition; typing "[^" rebuilds the list.
    edit(f, 22, 22, "\nmore\n");
    ASSERT_EQ(f.editor.footnote_defs.size(), 1u);
    EXPECT_EQ(f.editor.footnote_defs[0].line, LineIdx(7));
    edit(f, 0, f.editor.doc.len_chars().value, "[^b]: one\n[^c]: two");
    ASSERT_EQ(f.editor.footnote_defs.size(), 2u);
    EXPECT_EQ(f.editor.footnote_defs[1].line, LineIdx(1));
}

TEST(ParseNote, MathMacrosFromTheFrontMatter) {
    EditorFixture list("---\nmath-macros:\n  - \"RR = \\\\mathbb{R}\"\n---\nx");
    EXPECT_NE(list.editor.note_math_macros.find("\\def\\RR"), std::string::npos) << list.editor.note_math_macros;
    EXPECT_EQ(math_macros_of("---\ntitle: a\n---\n"), "");
    EXPECT_EQ(math_macros_of("---\nmath-macros: \"NN = \\\\mathbb{N}\"\n---\n"), math_macro_preamble({"NN = \\mathbb{N}"}));
}

TEST(ParseNote, TypingProseReparsesPartiallyAndKeepsLists) {
    EditorFixture f("# H\npara one\n\n- item\n  sub\n\n:::columns\n:::column\na\n:::\n:::\n");
    ASSERT_TRUE(f.editor.partial_parse_allowed);
    const auto folds = f.editor.lists.folds;
    const auto columns = f.editor.lists.column_blocks;
    edit(f, 6, 6, "x");
    EXPECT_EQ(f.editor.lists.folds, folds);
    EXPECT_EQ(f.editor.lists.column_blocks, columns);
    EXPECT_EQ(f.editor.parsed_version, f.editor.doc.change_counter());
    // A link reference definition switches to full parses.
    edit(f, 0, 0, "[ref]: https://example.com\n");
    EXPECT_FALSE(f.editor.partial_parse_allowed);
}

TEST(ParseNote, DrawnBlocks) {
    struct Case {
        const char* name;
        std::string text;
        bool math;
        std::vector<std::tuple<std::string, std::string, std::size_t, std::size_t>> blocks;
    };
    const std::vector<Case> cases = {
        {"unclosed mermaid stays code", "```mermaid\ngraph\n", true, {}},
        {"tildes and four backticks, capital language", "~~~Mermaid\na\n~~~\n````mermaid x\nb\nc\n````\n", true,
         {{"Mermaid", "a", 0, 2}, {"mermaid", "b\nc", 3, 6}}},
        {"no language", "```\na\n```\n", true, {}},
        {"math without a $$ pair has an empty source", "$$\nx\n$$\n\n$$ y $$\n", true, {{"math", "x", 0, 2}, {"math", "y", 4, 4}}},
        {"no math renderer", "$$\nx\n$$\n", false, {}},
    };
    for (const Case& c : cases) {
        Renderers r(c.math);
        EditorFixture f(c.text);
        f.params.diagrams = &r;
        f.editor.parse_current = false;
        parse_note(f.editor, f.params);
        std::vector<std::tuple<std::string, std::string, std::size_t, std::size_t>> got;
        for (const DrawnBlock& b : f.editor.lists.drawn_blocks)
            got.emplace_back(*b.language, *b.source, b.first.value, b.last.value);
        EXPECT_EQ(got, c.blocks) << c.name;
    }
}

TEST(ParseNote, CarryOversMoveOrFail) {
    // Fold entries: before the edit stay, after it move, enclosing stretch, a head inside fails.
    std::vector<FoldEntry> folds{{1, 3, 0, 11, 1, 0}, {6, 9, 5, 12, 1, 0}, {2, 8, 1, 13, 2, 0}};
    auto moved = carry_fold_list(folds, LineShift{4, 5, 7});
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)[0], folds[0]);
    EXPECT_EQ((*moved)[1], (FoldEntry{8, 11, 7, 12, 1, 0}));
    EXPECT_EQ((*moved)[2], (FoldEntry{2, 10, 1, 13, 2, 0}));
    EXPECT_FALSE(carry_fold_list(folds, LineShift{5, 6, 6}));  // a head on a replaced line
    // Drawn blocks never stretch.
    auto block = [](std::size_t a, std::size_t b) {
        return DrawnBlock{std::make_shared<const std::string>("mermaid"),
                          std::make_shared<const std::string>(""), LineIdx(a), LineIdx(b)};
    };
    auto carried = carry_drawn_blocks({block(0, 2), block(5, 7)}, LineShift{3, 4, 6});
    ASSERT_TRUE(carried);
    EXPECT_EQ((*carried)[1].first, LineIdx(7));
    EXPECT_FALSE(carry_drawn_blocks({block(0, 4)}, LineShift{3, 4, 4}));
}

TEST(ParseNote, EditingTheLineAfterADrawnBlockMovesNothing) {
    Renderers r;
    EditorFixture f("```mermaid\ngraph\n```\nafter\n");
    f.params.diagrams = &r;
    f.editor.parse_current = false;
    parse_note(f.editor, f.params);
    ASSERT_EQ(f.editor.lists.drawn_blocks.size(), 1u);
    edit(f, 22, 22, "x");
    ASSERT_EQ(f.editor.lists.drawn_blocks.size(), 1u);
    EXPECT_EQ(f.editor.lists.drawn_blocks[0].last, LineIdx(2));
    edit(f, 16, 16, " LR");
    EXPECT_EQ(*f.editor.lists.drawn_blocks[0].source, "graph LR");
}

// A long-lived editor's parse and lists equal a fresh full parse after random edits.
// Everything the parse derives equals what a fresh editor on the same text derives.
void expect_like_a_fresh_parse(EditorFixture& f, const std::string& where) {
    NoteEditor fresh = new_note_editor(Document(f.text()), 2);
    fresh.lists.fold_toggles = f.editor.lists.fold_toggles;
    parse_note(fresh, f.params);
    ASSERT_EQ(*f.editor.parsed_lines, *fresh.parsed_lines) << where;
    EXPECT_EQ(f.editor.lists.folds, fresh.lists.folds) << where;
    EXPECT_EQ(f.editor.lists.folded_sections, fresh.lists.folded_sections) << where;
    EXPECT_EQ(f.editor.lists.details_lines, fresh.lists.details_lines) << where;
    EXPECT_EQ(f.editor.lists.table_ranges, fresh.lists.table_ranges) << where;
    EXPECT_EQ(f.editor.lists.column_blocks, fresh.lists.column_blocks) << where;
    EXPECT_EQ(f.editor.lists.drawn_blocks, fresh.lists.drawn_blocks) << where;
    EXPECT_EQ(f.editor.lists.marked_runs, fresh.lists.marked_runs) << where;
    EXPECT_EQ(f.editor.footnote_defs, fresh.footnote_defs) << where;
    EXPECT_EQ(f.editor.front_matter_lines, fresh.front_matter_lines) << where;
    EXPECT_EQ(f.editor.properties, fresh.properties) << where;
    EXPECT_EQ(code_blocks_of(f.editor), code_blocks_of(fresh)) << where;
}

TEST(ParseNote, DifferentialAgainstAFreshParse) {
    const std::vector<std::string> pieces = {
        "word ", "\n", "\n\n", "# Head\n", "## Sub\n", "- item\n", "  nested\n", "| a | b |\n|---|---|\n| 1 | 2 |\n",
        "```mermaid\ngraph\n```\n", "```python\nx = 1\n```\n", "$$\nx\n$$\n", "[^n]: note\n", "text[^n]\n", "<details>\n<summary>S</summary>\nbody\n</details>\n",
        ":::columns\n:::column\nleft\n:::\n:::\n", "[ref]: https://example.com\n", "> [!note]- Title\n> body\n", "cell", "|", "é"};
    Renderers r;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        EditorFixture f("# Start\nsome prose\n");
        f.params.diagrams = &r;
        f.editor.parse_current = false;
        parse_note(f.editor, f.params);
        WordCountCache words;
        for (int step = 0; step < 60; ++step) {
            const std::size_t n = f.editor.doc.len_chars().value;
            std::size_t a = rng() % (n + 1);
            std::size_t b = std::min(n, a + (rng() % 4 == 0 ? rng() % 12 : 0));
            const std::string& piece = pieces[rng() % pieces.size()];
            edit(f, a, b, rng() % 5 == 0 ? std::string() : piece);
            if (step % 3 == 0) word_count(words, f.editor.doc);
            if (rng() % 7 == 0 && !f.editor.lists.folds.empty())
                toggle_fold(f.editor, rng() % f.editor.lists.folds.size());
        }
        const std::string where = "seed " + std::to_string(seed) + "\n" + f.text();
        expect_like_a_fresh_parse(f, where);
        if (HasFatalFailure()) return;
        NoteEditor fresh = new_note_editor(Document(f.text()), 2);
        parse_note(fresh, f.params);
        WordCountCache fresh_words;
        EXPECT_EQ(word_count(words, f.editor.doc), word_count(fresh_words, fresh.doc)) << where;
    }
}

// Edits that change blocks beyond the edited lines (a fence that stops closing, a table's
// delimiter row, the front matter's close) re-parse those blocks alone; every list derived
// from the records follows them at every step.
TEST(ParseNote, BlockEditsKeepDerivedListsLikeAFreshParse) {
    std::string note = "---\ntitle: A note\ntags: [one, two]\n---\n";
    for (int i = 0; i < 6; ++i) {
        note += "## Section " + std::to_string(i) + "\nSome **bold** text[^n] and #tag.\n- item\n  more\n";
        note += "> [!note]- Title\n> body\n| Name | Amount |\n| --- | ---: |\n| apples | 12 |\n\n";
        note += i % 2 ? "```mermaid\ngraph\n```\n" : "```python\nx = 1\n```\n";
    }
    const std::vector<std::string> pieces = {"```", "```python\ny = 2\n```\n", "~~~\n", "| a | b |\n", "| - | - |\n",
                                             "---\n", "...\n", "## Head\n", "\n", "x", "|", "`", "- "};
    Renderers r;
    int partial_steps = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        EditorFixture f(note);
        f.params.diagrams = &r;
        f.editor.parse_current = false;
        parse_note(f.editor, f.params);
        for (int step = 0; step < 25; ++step) {
            const std::size_t n = f.editor.doc.len_chars().value;
            const std::size_t a = rng() % (n + 1);
            const std::size_t b = std::min(n, a + (rng() % 4 == 0 ? 1 + rng() % 6 : 0));
            edit(f, a, b, rng() % 6 == 0 ? std::string() : pieces[rng() % pieces.size()]);
            if (f.editor.partial_parse_allowed) ++partial_steps;
            expect_like_a_fresh_parse(f, "seed " + std::to_string(seed) + " step " + std::to_string(step) + "\n" + f.text());
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(partial_steps, 150);
}

// Typing on a long paragraph line re-parses a window of it; the lists derived from the records
// (sections, footnotes, blocks) stay as a fresh parse makes them, whether the window took the
// edit or the line was parsed whole.
TEST(ParseNote, TypingOnALongLineKeepsDerivedListsLikeAFreshParse) {
    std::string line;
    while (line.size() < 80000) line += "some **bold** words and `code` with [a link](x) and #tag and more ";
    // (A footnote's definition would have every edit parse the whole note.)
    const std::string note = "# Head\n\n" + line + "\n\n## Sub\n\ntext\n";
    const std::vector<std::string> pieces = {"x", " ", "**new** ", "[^n]", "[^m]: ", "$$", "`", "#more ", "- ", "\n\n"};
    int windowed = 0;
    std::mt19937 rng(5);
    EditorFixture f(note);
    f.editor.parse_current = false;
    parse_note(f.editor, f.params);
    // Each edit is undone by the edit back, so every step starts from the settled line.
    for (int step = 0; step < 30; ++step) {
        const std::size_t length = f.editor.doc.rope().line(LineIdx(2)).size() - 1;
        // Somewhere on the long line, now and then at its start.
        const std::size_t a = 8 + (step % 5 == 0 ? rng() % 8 : rng() % length);
        const std::size_t b = a + (rng() % 4 == 0 ? 1 : 0);
        const std::string& piece = pieces[rng() % pieces.size()];
        const std::string before = f.editor.doc.rope().slice(CharIdx(a), CharIdx(b));
        for (int way = 0; way < 2; ++way) {
            if (way == 0) edit(f, a, b, piece);
            else edit(f, a, a + piece.size(), before);
            if (f.editor.long_line.taken) ++windowed;
            expect_like_a_fresh_parse(f, "step " + std::to_string(step) + "." + std::to_string(way) + " at " +
                                             std::to_string(a) + ": " + piece);
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(windowed, 10);
}

// A fence left open runs to the note's end: typing in it, above it or closing it collects the
// blocks around the edit again, as a fresh parse does.
TEST(ParseNote, CodeBlocksOfAFenceLeftOpenAtTheEnd) {
    const std::string note = "# Notes\n\n```python\na = 1\n```\n\nText.\n\n```python\nx = 1\ny = 2";
    const struct {
        std::string_view after;  // the edit types at the end of this text
        std::string_view typed;
    } cases[] = {{"y = 2", "3"}, {"x = 1", "0"}, {"y = 2", "\n```"}, {"Text.", "\n```python\nz"}, {"a = 1", "\n"}};
    for (const auto& c : cases) {
        EditorFixture f(note);
        f.editor.parse_current = false;
        parse_note(f.editor, f.params);
        const std::size_t at = note.find(c.after) + c.after.size();
        edit(f, at, at, c.typed);
        expect_like_a_fresh_parse(f, std::string(c.typed) + " after " + std::string(c.after));
        EXPECT_FALSE(f.editor.code_blocks->empty());
    }
}

// Blank lines typed under many heading sections: the check looks at the blank run above the
// edit only, and decides as the section shapes require.
TEST(ParseNote, BlankEditLooksAtTheBlankRunAboveItOnly) {
    auto fold = [](FoldKind kind, std::uint64_t start, std::uint64_t end) {
        FoldEntry f;
        f.kind = static_cast<std::uint8_t>(kind);
        f.head = start == 0 ? 0 : start - 1;
        f.start = start;
        f.end = end;
        return f;
    };
    // 5,000 heading sections of 4 lines each: text on lines 0..2 of each, line 3 blank.
    std::vector<FoldEntry> folds;
    for (std::uint64_t h = 0; h < 5000; ++h) folds.push_back(fold(FoldKind::Heading, h * 4 + 1, h * 4 + 3));
    auto blank_of = [](std::uint64_t k) { return k % 4 == 3 || k >= 20000; };
    struct Case {
        const char* name;
        std::vector<FoldEntry> extra;
        std::uint64_t line;
        bool reaches;
    };
    const Case cases[] = {
        {"on the blank line right below a section", {}, 15003, true},
        {"on a section's text line", {}, 15002, false},
        {"past the note's end, blank lines between", {}, 20005, true},
        {"in a list item", {fold(FoldKind::ListItem, 15001, 15003)}, 15002, true},
        {"below a list item that ended", {fold(FoldKind::ListItem, 15000, 15001)}, 15002, false},
    };
    for (const Case& c : cases) {
        std::vector<FoldEntry> all = folds;
        all.insert(all.end(), c.extra.begin(), c.extra.end());
        std::size_t asked = 0;
        const bool reaches = blank_edit_reaches_region(all, LineShift{c.line, c.line + 1, c.line + 1}, [&](std::uint64_t k) {
            ++asked;
            return blank_of(k);
        });
        EXPECT_EQ(reaches, c.reaches) << c.name;
        EXPECT_LE(asked, 8u) << c.name;
    }
}

// Typing on blank lines of a note with many headings (three quarters down, and at its end)
// gives the parse a whole parse gives.
TEST(ParseNote, TypingOnBlankLinesUnderManyHeadingsParsesLikeAWholeParse) {
    std::string note;
    for (int i = 0; i < 400; ++i) note += "## Section " + std::to_string(i) + "\nSome text here.\n- item\n\n";
    const std::size_t three_quarters = note.find("## Section 300\n") - 1;  // the blank line above it
    for (const std::size_t at : {three_quarters, note.size()}) {
        EditorFixture f(note);
        f.editor.parse_current = false;
        parse_note(f.editor, f.params);
        const std::size_t chars = f.editor.doc.rope().byte_to_char(ByteIdx{at}).value;
        edit(f, chars, chars, "\n");
        expect_like_a_fresh_parse(f, "a blank line at " + std::to_string(at));
        edit(f, chars, chars, "w");
        expect_like_a_fresh_parse(f, "a word at " + std::to_string(at));
        edit(f, chars, chars + 1, "");
        expect_like_a_fresh_parse(f, "the word removed at " + std::to_string(at));
        if (HasFailure()) return;
    }
}

TEST(ParseNote, BodyTextAndTagsComeFromACurrentParseOnly) {
    const std::string notes[] = {
        "---\ntags: [alpha, beta]\ntitle: T\n---\n# Head #gamma\n\ntext #delta and `#not` #Gamma\n",
        "no front matter #one #two/three\n",
        "---\ntags: solo\n---\n",
        "```\n#in-code\n```\n#after\n",
        "",
    };
    for (const std::string& text : notes) {
        EditorFixture f(text);
        EXPECT_EQ(editor_parse_tags(text, f.editor), extract_tags(text)) << text;
        EXPECT_EQ(editor_current_tags(f.editor, front_matter_head(f.editor.doc.rope())), extract_tags(text)) << text;
        const std::size_t body = std::min(body_start(text), text.size());
        EXPECT_EQ(note_body_text(f.editor), text.substr(body)) << text;
    }
    EditorFixture f("#one\n");
    ASSERT_TRUE(f.editor.doc.replace_range(CharIdx(0), CharIdx(0), "x ").ok());
    EXPECT_FALSE(editor_parse_tags("x #one\n", f.editor)) << "the parse is older than the text";
    EXPECT_FALSE(editor_current_tags(f.editor, ""));
    EXPECT_FALSE(note_body_text(f.editor));
    parse_note(f.editor, f.params);
    EXPECT_EQ(editor_parse_tags("x #one\n", f.editor), (std::vector<std::string>{"one"}));
}

// Blank lines and prose typed or removed anywhere in a note of nested sections, repeated
// heading texts, list items with deeper lines past blanks, callouts, tables and a fence: the
// fold list refitted over the partial parse is the one a whole build makes, keys included.
TEST(ParseNote, RefittedFoldListEqualsAWholeBuild) {
    std::string note = "# Top\n\n";
    for (int i = 0; i < 12; ++i) {
        note += "## Notes\n\ntext " + std::to_string(i) + "\n\n- item\n\n  deeper\n\n- last\n";
        note += i % 3 == 0 ? "### Empty\n## Empty\n\n" : "### Deep\nbody\n\n\n";
        if (i % 4 == 1) note += "> [!note]- Title\n> body\nlazy\n\n";
        if (i % 4 == 2) note += "| a | b |\n| - | - |\n| 1 | 2 |\n\n";
        if (i % 4 == 3) note += "```\n## not a heading\n\n```\n\n";
    }
    const std::vector<std::string> pieces = {"\n", "\n\n", "x", "word ", "  indented\n", "\n  deeper", "\nprose\n"};
    const ParseOptions& options = default_parse_options();
    int refits = 0;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::mt19937 rng(seed);
        std::string text = note;
        for (int step = 0; step < 120; ++step) {
            const Rope old_rope(text);
            std::vector<ParsedLine> lines = parse_markdown(text, options);
            const std::vector<FoldEntry> folds = build_fold_regions(lines, old_rope);
            // At a line's start or end most of the time, else anywhere.
            std::size_t at = rng() % (text.size() + 1);
            if (rng() % 4 != 0) {
                const std::size_t nl = text.find('\n', at);
                at = nl == std::string::npos ? text.size() : nl + (rng() % 2);
            }
            at = std::min(at, text.size());
            if (rng() % 4 == 0) {
                text.erase(at, std::min<std::size_t>(text.size() - at, 1 + rng() % 3));
            } else {
                text.insert(at, pieces[rng() % pieces.size()]);
            }
            const Rope rope(text);
            ChangedLines replaced;
            std::vector<ParsedLine> before;
            if (!can_reparse_partially(old_rope.to_string()) ||
                !reparse_changed_lines(old_rope, lines, rope, options, &replaced, &before))
                continue;
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + "\n" + text;
            ASSERT_EQ(lines, parse_markdown(text, options)) << where;
            const auto refit = refit_fold_list(folds, LineShift{replaced.start, replaced.old_end, replaced.new_end},
                                               before, old_rope, lines, rope);
            if (!refit) continue;
            ++refits;
            ASSERT_EQ(*refit, build_fold_regions(lines, rope)) << where;
        }
    }
    EXPECT_GT(refits, 300);
}

}  // namespace
}  // namespace tavrik
