#include "editor/layout/layout_blocks.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "editor/code/code_blocks.h"
#include "editor/code/code_highlighter.h"
#include "editor/layout/tests/layout_fixture.h"

namespace tavrik::note_layout {
namespace {

struct Highlighting {
    std::mutex lock;
    std::condition_variable repainted;
    int repaints = 0;
    CodeHighlighter highlighter{[] { return make_tree_sitter_engine(); }, [this] {
                                    std::lock_guard l(lock);
                                    ++repaints;
                                    repainted.notify_all();
                                }};
    void wait_result() {
        std::unique_lock l(lock);
        repainted.wait(l, [&] { return repaints >= 1; });
    }
};

Color32 colour_of(const LineLayout& l, std::string_view word) {
    const LayoutJob& job = *l.shaped->job;
    std::size_t at = job.text.find(word);
    for (const LayoutSection& s : job.sections)
        if (s.byte_start <= at && at < s.byte_end) return s.format.color;
    return Color32::transparent();
}

TEST(CodeLines, TakeTheHighlightersColoursWhenReady) {
    test::LayoutFixture fx;
    Highlighting hl;
    std::string note = "```rust\nfn main() {}\n```\n";
    auto lines = parse_markdown(note, default_parse_options());
    Rope rope(note);
    HighlightBlocks blocks =
        collect_code_blocks(lines, rope, {}, &hl.highlighter, hl.highlighter.registry());
    ASSERT_EQ(blocks.size(), 1u);
    fx.ctx.code_blocks = &blocks;
    fx.ctx.highlighter = &hl.highlighter;

    // Asked for, not ready yet: the line is drawn plain and never waits.
    LineLayout first = layout_blocks(fx.ctx, rope, lines, 1, true, {});
    EXPECT_EQ(first.shaped->job->text, "fn main() {}");
    EXPECT_NE(colour_of(first, "fn"), fx.theme.syntax_keyword);

    hl.wait_result();
    hl.highlighter.take_highlight_results();
    LineLayout ready = layout_blocks(fx.ctx, rope, lines, 1, true, {});
    EXPECT_EQ(ready.shaped->job->text, "fn main() {}");
    EXPECT_EQ(colour_of(ready, "fn"), fx.theme.syntax_keyword);
    EXPECT_TRUE(ready.source_to_shown.empty());
}

}  // namespace
}  // namespace tavrik::note_layout
