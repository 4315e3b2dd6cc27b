#include "editor/access/access_runs.h"

#include <gtest/gtest.h>

#include "ui/kit/text/galley.h"

namespace tavrik {
namespace {

const Id kEditor = 4242;

// A shaped text of the given characters, 10 points each, broken into rows after the counts.
note_layout::LineLayout laid(const std::u32string& text, std::vector<std::size_t> row_sizes = {}) {
    if (row_sizes.empty()) row_sizes = {text.size()};
    auto g = std::make_shared<Galley>();
    std::size_t at = 0;
    float top = 0.0f;
    for (std::size_t n : row_sizes) {
        GalleyRow row;
        row.glyph_begin = static_cast<std::uint32_t>(at);
        row.char_begin = CharIdx(at);
        for (std::size_t i = 0; i < n; ++i, ++at) {
            Glyph glyph;
            glyph.codepoint = text[at];
            glyph.char_index = CharIdx(at);
            glyph.x = 10.0f * static_cast<float>(i);
            glyph.advance = 10.0f;
            g->glyphs.push_back(glyph);
        }
        row.glyph_end = static_cast<std::uint32_t>(at);
        row.char_end = CharIdx(at);
        row.rect = ImRect(0, top, 10.0f * static_cast<float>(n), top + 20.0f);
        top += 20.0f;
        g->rows.push_back(row);
    }
    g->char_count = text.size();
    note_layout::LineLayout l;
    l.shaped = g;
    return l;
}

std::vector<AccessLine> one(const note_layout::LineLayout& l, std::uint64_t line = 3) {
    return {AccessLine{&l, line, 100.0f, 50.0f}};
}

AccessTree active_tree() {
    AccessTree tree;
    tree.begin_frame(true);
    tree.node(kEditor, AccessRole::TextInput);
    return tree;
}

TEST(AccessRuns, A600CharacterRowGivesThreeLinkedRuns) {
    const auto l = laid(std::u32string(599, U'x'));  // 599 glyphs and the line's line feed
    AccessTree tree = active_tree();
    build_access_nodes(tree, kEditor, one(l), {3, 0}, {3, 0});
    const AccessNode* runs[3];
    for (std::size_t k = 0; k < 3; ++k) {
        runs[k] = tree.find(access_run_id(kEditor, 3, 0, k));
        ASSERT_TRUE(runs[k]) << k;
        EXPECT_EQ(runs[k]->role, AccessRole::TextRun);
        EXPECT_EQ(runs[k]->parent, kEditor);
    }
    EXPECT_FALSE(tree.find(access_run_id(kEditor, 3, 0, 3)));
    EXPECT_EQ(runs[0]->text_run->char_lengths.size(), 255u);
    EXPECT_EQ(runs[1]->text_run->char_lengths.size(), 255u);
    EXPECT_EQ(runs[2]->text_run->char_lengths.size(), 90u);
    EXPECT_FALSE(runs[0]->text_run->previous);
    EXPECT_EQ(runs[0]->text_run->next, access_run_id(kEditor, 3, 0, 1));
    EXPECT_EQ(runs[1]->text_run->previous, access_run_id(kEditor, 3, 0, 0));
    EXPECT_FALSE(runs[2]->text_run->next);
    EXPECT_EQ(runs[2]->value->back(), '\n');
    // Bounds on screen; positions from each run's first character.
    EXPECT_EQ(runs[1]->rect.min_x, 100.0f + 2550.0f);
    EXPECT_EQ(runs[1]->rect.max_x, 100.0f + 5100.0f);
    EXPECT_EQ(runs[1]->text_run->char_positions[1], 10.0f);
}

TEST(AccessRuns, ACaretAtAChunkBoundaryStaysInTheFirstRun) {
    const auto l = laid(std::u32string(599, U'x'));
    struct Case {
        std::size_t column, chunk, index;
    } cases[] = {{0, 0, 0}, {254, 0, 254}, {255, 0, 255}, {256, 1, 1}, {510, 1, 255}, {599, 2, 89}, {900, 2, 89}};
    for (const Case& c : cases) {
        auto at = access_position_of(kEditor, one(l), {3, c.column});
        ASSERT_TRUE(at);
        EXPECT_EQ(at->node, access_run_id(kEditor, 3, 0, c.chunk)) << c.column;
        EXPECT_EQ(at->index, c.index) << c.column;
    }
    EXPECT_FALSE(access_position_of(kEditor, one(l), {4, 0}));
}

TEST(AccessRuns, WrappedRowsAndWordStarts) {
    const auto l = laid(U"one two_2 thr", {8, 5});  // "one two_" and "2 thr"
    AccessTree tree = active_tree();
    build_access_nodes(tree, kEditor, one(l), {3, 0}, {3, 0});
    const AccessNode* first = tree.find(access_run_id(kEditor, 3, 0, 0));
    const AccessNode* second = tree.find(access_run_id(kEditor, 3, 1, 0));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first->value, "one two_");
    EXPECT_EQ(*second->value, "2 thr\n");
    EXPECT_EQ(first->text_run->word_starts, (std::vector<std::uint8_t>{4}));  // never at the line's start
    EXPECT_EQ(second->text_run->word_starts, (std::vector<std::uint8_t>{0, 2}));
    // The end of a wrapped row belongs to the next row's start.
    auto at = access_position_of(kEditor, one(l), {3, 8});
    EXPECT_EQ(at->node, second->id);
    EXPECT_EQ(at->index, 0u);
}

TEST(AccessRuns, ScreenReaderPlacesMapBackPastHiddenMarkers) {
    auto l = laid(U"bold");  // the source is "**bold**"
    l.source_to_shown = {0, 0, 0, 1, 2, 3, 4, 4, 4};
    l.shown_to_source = {2, 3, 4, 5, 8};
    const Id run = access_run_id(kEditor, 3, 0, 0);
    EXPECT_EQ(source_of_access_position(kEditor, one(l), {run, 4}), (AccessCaret{3, 8}));
    EXPECT_EQ(source_of_access_position(kEditor, one(l), {run, 0}), (AccessCaret{3, 2}));
    EXPECT_EQ(source_of_access_position(kEditor, one(l), {run, 99}), (AccessCaret{3, 8}));
    EXPECT_FALSE(source_of_access_position(kEditor, one(l), {run + 1, 0}));
    // As characters of the note: line 3's start plus the column, at most the line's end.
    Rope rope("a\nb\nc\n**bold**\nd");
    const std::size_t line3 = rope.line_to_char(LineIdx(3)).value;
    EXPECT_EQ(access_position_to_char(rope, kEditor, one(l), {run, 0}), CharIdx(line3 + 2));
    EXPECT_EQ(access_position_to_char(rope, kEditor, one(l), {run, 4}), CharIdx(line3 + 8));
    Rope shorter("a\nb\nc\n**b");  // the line lost characters since the runs were built
    EXPECT_EQ(access_position_to_char(shorter, kEditor, one(l), {run, 4}), CharIdx(line3 + 3));
    Rope fewer("a\nbb");  // and lines: the last line's end
    EXPECT_EQ(access_position_to_char(fewer, kEditor, one(l), {run, 4}), CharIdx(4));
    EXPECT_FALSE(access_position_to_char(rope, kEditor, one(l), {run + 1, 0}));
    // And the editor's selection is set as places in the runs.
    AccessTree tree = active_tree();
    build_access_nodes(tree, kEditor, one(l), {3, 2}, {3, 8});
    const AccessTextSelection sel = *tree.find(kEditor)->text_selection;
    EXPECT_EQ(sel.anchor, (AccessTextPosition{run, 0}));
    EXPECT_EQ(sel.focus, (AccessTextPosition{run, 4}));
}

TEST(AccessRuns, NothingWithoutAnAccessibilityClient) {
    const auto l = laid(U"text");
    AccessTree tree;
    tree.begin_frame(false);
    build_access_nodes(tree, kEditor, one(l), {3, 0}, {3, 0});
    EXPECT_EQ(tree.size(), 0u);
}

TEST(AccessRuns, AHeadOffScreenSetsNoSelection) {
    const auto l = laid(U"text");
    AccessTree tree = active_tree();
    build_access_nodes(tree, kEditor, one(l), {3, 0}, {9, 0});
    EXPECT_FALSE(tree.find(kEditor)->text_selection);
    build_access_nodes(tree, kEditor, one(l), {9, 0}, {3, 1});  // anchor off screen: collapsed
    const AccessTextSelection sel = *tree.find(kEditor)->text_selection;
    EXPECT_EQ(sel.anchor, sel.focus);
}

}  // namespace
}  // namespace tavrik
