#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/markdown/parse.h"
#include "core/text/rope.h"
#include "editor/code/code_blocks.h"
#include "editor/code/code_highlighter.h"
#include "editor/code/highlight_key.h"
#include "editor/code/line_lists.h"
#include "plugin/manifest_reader/raw_manifest.h"
#include "shared/fault_seam.h"

namespace tavrik {

struct CodeHighlighterTestAccess {
    static std::size_t cache_size(const CodeHighlighter& h) { return h.cache_.size(); }
};

namespace {

// The groups with their lines moved past a re-parse of lines c..d (now c..e); none when any
// line or item can't move. The editor keeps no such list; the carry of marked runs is its twin.
std::optional<std::vector<LineGroup>> carry_line_groups(const std::vector<LineGroup>& groups,
                                                        std::uint64_t c, std::uint64_t d,
                                                        std::uint64_t e) {
    const LineShift s{c, d, e};
    std::vector<LineGroup> out;
    out.reserve(groups.size());
    for (const auto& group : groups) {
        LineGroup moved;
        moved.items.reserve(group.items.size());
        for (const auto& item : group.items) {
            auto m = move_item(item, s);
            if (!m) return std::nullopt;
            moved.items.push_back(*m);
        }
        auto first = move_line(group.first_line, s);
        auto last = move_line(group.last_line, s);
        if (!first || !last) return std::nullopt;
        moved.first_line = *first;
        moved.last_line = *last;
        out.push_back(std::move(moved));
    }
    return out;
}

// A grammar that colours every text whole as a keyword, but only once the test lets it: each
// request waits at the gate, so cancelling and shutting down are tested without timing.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    int permits = 0;
    bool open = false;
    int entered = 0;
    std::vector<std::string> seen;

    void allow(int n) {
        std::lock_guard g(lock);
        permits += n;
        changed.notify_all();
    }
    void open_all() {
        std::lock_guard g(lock);
        open = true;
        changed.notify_all();
    }
    void wait_entered(int n) {
        std::unique_lock g(lock);
        changed.wait(g, [&] { return entered >= n; });
    }
};

class BlockingEngine : public GrammarEngine {
public:
    explicit BlockingEngine(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    std::optional<std::vector<RawSpan>> highlight(Language, std::string_view text) override {
        std::unique_lock g(gate_->lock);
        ++gate_->entered;
        gate_->seen.emplace_back(text);
        gate_->changed.notify_all();
        gate_->changed.wait(g, [&] { return gate_->open || gate_->permits > 0; });
        if (!gate_->open) --gate_->permits;
        if (text == "fail") return std::nullopt;
        return std::vector<RawSpan>{{0, text.size(), SyntaxClass::Keyword}};
    }

private:
    std::shared_ptr<Gate> gate_;
};

struct Fixture {
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::mutex repaint_lock;
    std::condition_variable repainted;
    int repaints = 0;
    std::unique_ptr<CodeHighlighter> h;

    Fixture() {
        h = std::make_unique<CodeHighlighter>(
            [g = gate] { return std::make_unique<BlockingEngine>(g); },
            [this] {
                std::lock_guard l(repaint_lock);
                ++repaints;
                repainted.notify_all();
            });
    }
    ~Fixture() {
        gate->open_all();
        h.reset();
    }
    void wait_results(int n) {
        std::unique_lock l(repaint_lock);
        repainted.wait(l, [&] { return repaints >= n; });
    }
};

SharedText text(std::string s) { return std::make_shared<const std::string>(std::move(s)); }
const Language rust = Language::builtin(LanguageTag::Rust);

TEST(Highlighter, FirstAskSendsOnceThenCacheAnswers) {
    Fixture f;
    const auto code = text("fn a() {}");
    const auto key = highlight_key(rust, *code);
    EXPECT_FALSE(f.h->request_highlight(key, rust, code));
    EXPECT_FALSE(f.h->request_highlight(key, rust, code));  // same frame: nothing more sent
    EXPECT_EQ(f.h->entry(key)->state, HighlightState::Pending);
    f.gate->allow(1);
    f.wait_results(1);
    f.h->take_highlight_results();
    const auto spans = f.h->request_highlight(key, rust, code);
    ASSERT_TRUE(spans);
    ASSERT_EQ(spans->size(), 1u);
    EXPECT_EQ((*spans)[0][0].end, 9u);
    EXPECT_EQ(f.gate->seen.size(), 1u);
}

TEST(Highlighter, LongTextsAndUnknownPluginsGetNone) {
    Fixture f;
    const auto exact = text(std::string(highlight_max_text, 'x'));
    const auto over = text(std::string(highlight_max_text + 1, 'x'));
    f.h->request_highlight(1, rust, exact);
    f.h->request_highlight(2, rust, over);
    f.h->request_highlight(3, Language::plugin_language(9), text("x"));
    EXPECT_EQ(f.h->entry(1)->state, HighlightState::Pending);
    EXPECT_EQ(f.h->entry(2)->state, HighlightState::None);
    EXPECT_EQ(f.h->entry(3)->state, HighlightState::None);
}

TEST(Highlighter, FailedHighlightIsNoneAndNotRetried) {
    Fixture f;
    f.gate->open_all();
    f.h->request_highlight(5, rust, text("fail"));
    f.wait_results(1);
    f.h->take_highlight_results();
    EXPECT_EQ(f.h->entry(5)->state, HighlightState::None);
    EXPECT_FALSE(f.h->request_highlight(5, rust, text("fail")));
    EXPECT_EQ(f.gate->seen.size(), 1u);
}

// No thread for the worker, or no memory for a block's colours: the block is shown plain and
// the editor goes on.
TEST(Highlighter, NoThreadOrNoMemoryLeavesTheBlockPlain) {
    for (const Fault fault : {Fault::no_thread, Fault::out_of_memory}) {
        arm_fault(FaultSite::code_highlight, fault);
        Fixture f;
        f.gate->open_all();
        f.h->request_highlight(5, rust, text("fn a() {}"));
        if (fault == Fault::out_of_memory) {
            f.wait_results(1);
            f.h->take_highlight_results();
        }
        disarm_faults();
        ASSERT_TRUE(f.h->entry(5)) << static_cast<int>(fault);
        EXPECT_EQ(f.h->entry(5)->state, HighlightState::None) << static_cast<int>(fault);
    }
}

TEST(Highlighter, UnaskedRequestsAreCancelledBeforeWork) {
    Fixture f;
    f.h->request_highlight(1, rust, text("one"));
    f.gate->wait_entered(1);  // the worker holds "one"
    f.h->request_highlight(2, rust, text("two"));
    f.h->take_highlight_results();  // frame 1: both were asked in frame 0
    f.h->request_highlight(1, rust, text("one"));
    f.h->take_highlight_results();  // frame 2: "two" was not asked in frame 1
    EXPECT_FALSE(f.h->entry(2));
    f.gate->allow(1);
    f.wait_results(1);
    f.gate->open_all();
    f.h->request_highlight(3, rust, text("three"));
    f.wait_results(2);
    f.h->take_highlight_results();
    EXPECT_EQ(f.gate->seen, (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(f.h->entry(1)->state, HighlightState::Ready);
}

TEST(Highlighter, ResultOfACancelledKeyStillStored) {
    Fixture f;
    f.h->request_highlight(1, rust, text("one"));
    f.gate->wait_entered(1);
    f.h->take_highlight_results();
    f.h->take_highlight_results();  // cancelled while being worked on
    EXPECT_FALSE(f.h->entry(1));
    f.gate->allow(1);
    f.wait_results(1);
    f.h->take_highlight_results();
    ASSERT_TRUE(f.h->entry(1));
    EXPECT_EQ(f.h->entry(1)->state, HighlightState::Ready);
    EXPECT_EQ(f.h->entry(1)->stamp, f.h->frame() - 1);
}

TEST(Highlighter, EvictionKeepsRecentlyUsed) {
    for (const int recent : {300, 100}) {
        Fixture f;
        f.gate->open_all();
        for (int i = 0; i < 300; ++i) f.h->request_highlight(i, rust, text("t" + std::to_string(i)));
        f.wait_results(300);
        f.h->take_highlight_results();  // frame 1: all ready, stamped 0
        f.h->take_highlight_results();  // frame 2 (trim keeps entries asked in frame 1: none yet)
        // Everything above 128 that was not used in the previous frame goes.
        EXPECT_EQ(CodeHighlighterTestAccess::cache_size(*f.h), 128u);
        f.h->take_highlight_results();
        for (int i = 0; i < 300; ++i) f.h->request_highlight(1000 + i, rust, text("u" + std::to_string(i)));
        f.wait_results(600);
        f.h->take_highlight_results();
        for (int i = 0; i < recent; ++i) f.h->cached_highlight(1000 + i);
        f.h->take_highlight_results();
        const std::size_t kept = recent == 300 ? 300u : 128u;
        EXPECT_EQ(CodeHighlighterTestAccess::cache_size(*f.h), kept) << recent;
        for (int i = 0; i < recent; ++i) EXPECT_TRUE(f.h->entry(1000 + i)) << i;
    }
}

TEST(Highlighter, ShutdownWhileWorkerBlocks) {
    Fixture f;
    f.h->request_highlight(1, rust, text("one"));
    f.h->request_highlight(2, rust, text("two"));
    f.gate->wait_entered(1);
    f.gate->open_all();
    f.h.reset();  // closes the channel; the worker finishes "one" and ends
    SUCCEED();
}

TEST(Highlighter, WorkerGoneGivesNone) {
    Fixture f;
    f.h->stop_worker();
    f.h->request_highlight(1, rust, text("one"));
    EXPECT_EQ(f.h->entry(1)->state, HighlightState::None);
}

TEST(Highlighter, PluginLanguagesAreTokenized) {
    Fixture f;
    LanguageSpec s;
    s.names = {"demo"};
    s.keywords = {"let"};
    auto lang = register_plugin_language(f.h->registry(), "demo", s);
    ASSERT_TRUE(lang.ok());
    f.h->request_highlight(7, *lang, text("let x"));
    f.wait_results(1);
    f.h->take_highlight_results();
    const auto spans = f.h->request_highlight(7, *lang, text("let x"));
    ASSERT_TRUE(spans);
    EXPECT_EQ((*spans)[0].size(), 1u);
    EXPECT_TRUE(f.gate->seen.empty());
}

struct Note {
    Rope rope;
    std::vector<ParsedLine> lines;
    explicit Note(std::string_view text) : rope(text), lines(parse_markdown(text, {})) {}
};

TEST(CodeBlocks, CollectSharesTextsAndKeys) {
    LanguageRegistry registry;
    Note note("```rust\nfn a() {}\n```\n\n```rust\nfn a() {}\n```\n```nope\nx\n```\n```\n```\n```py\n```\n");
    const auto blocks = collect_code_blocks(note.lines, note.rope, {}, nullptr, registry);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].first_line, 1u);
    EXPECT_EQ(blocks[0].line_count, 1u);
    EXPECT_EQ(*blocks[0].text, "fn a() {}");
    EXPECT_EQ(blocks[0].key, blocks[1].key);
    EXPECT_EQ(blocks[0].key, highlight_key(rust, "fn a() {}"));
    EXPECT_EQ(blocks[2].line_count, 0u);
    EXPECT_EQ(*blocks[2].text, "");
    EXPECT_EQ(blocks[2].language.tag, LanguageTag::Python);
    // Rebuilt from the previous list, the texts are shared, not made again.
    const auto again = collect_code_blocks(note.lines, note.rope, blocks, nullptr, registry);
    EXPECT_EQ(again[1].text.get(), blocks[1].text.get());
}

TEST(CodeBlocks, EditedBlockKeepsOldColoursUntilNewOnesArrive) {
    Fixture f;
    f.gate->open_all();
    const LanguageRegistry& reg = f.h->registry();
    Note before("```rust\nlet a = 1;\n```\n");
    const auto old = collect_code_blocks(before.lines, before.rope, {}, f.h.get(), reg);
    code_line_spans(old, LineIdx(1), *f.h);
    f.wait_results(1);
    f.h->take_highlight_results();
    ASSERT_TRUE(code_line_spans(old, LineIdx(1), *f.h));

    Note typed("```rust\nlet ab = 1;\n```\n");
    const auto edited = collect_code_blocks(typed.lines, typed.rope, old, f.h.get(), reg);
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_TRUE(edited[0].has_previous);
    EXPECT_EQ(edited[0].previous_key, old[0].key);
    // Before the new result: the old spans.
    const auto shown = code_line_spans(edited, LineIdx(1), *f.h);
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown->line())[0].end, 10u);

    Note other("```go\nlet ab = 1;\n```\n");
    const auto changed = collect_code_blocks(other.lines, other.rope, edited, f.h.get(), reg);
    EXPECT_FALSE(changed[0].has_previous);
}

TEST(CodeBlocks, BlockAddedInFrontOfMultiByteLinesDrawsSafely) {
    Fixture f;
    f.gate->open_all();
    const LanguageRegistry& reg = f.h->registry();
    Note before("```rust\nabcdef\n```\n");
    const auto old = collect_code_blocks(before.lines, before.rope, {}, f.h.get(), reg);
    code_line_spans(old, LineIdx(1), *f.h);
    f.wait_results(1);
    f.h->take_highlight_results();
    // A new block in front: the block at position 0 now holds "é" lines and, for a moment, the
    // previous block's spans (0..6), which reach past "é" and end inside a character.
    Note after("```rust\né\n```\n```rust\nabcdef\n```\n");
    const auto blocks = collect_code_blocks(after.lines, after.rope, old, f.h.get(), reg);
    ASSERT_EQ(blocks.size(), 2u);
    ASSERT_TRUE(blocks[0].has_previous);
    const auto shown = code_line_spans(blocks, LineIdx(1), *f.h);
    ASSERT_TRUE(shown);
    const auto pieces = code_line_pieces("é", shown->line());
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], (CodePiece{0, 2, std::nullopt}));
    // The second block's own key is already known: same text as before.
    EXPECT_EQ(blocks[1].key, old[0].key);
}

TEST(CodeBlocks, CodeFileIsOneBlock) {
    LanguageRegistry registry;
    const auto empty = code_file_block(Rope(""), "rs", {}, nullptr, registry);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].line_count, 1u);
    EXPECT_EQ(empty[0].first_line, 0u);
    const auto file = code_file_block(Rope("a\r\nb\n"), "py", {}, nullptr, registry);
    EXPECT_EQ(file[0].line_count, 3u);
    EXPECT_EQ(*file[0].text, "a\nb\n");
    EXPECT_TRUE(code_file_block(Rope("x"), "cobol", {}, nullptr, registry).empty());
}

TEST(CarryOver, CodeBlocksTable) {
    HighlightBlocks blocks(2);
    blocks[0].first_line = 3;  // fence on 2, lines 3..4, closing fence on 5
    blocks[0].line_count = 2;
    blocks[1].first_line = 10;
    blocks[1].line_count = 1;
    struct Case {
        const char* name;
        std::uint64_t c, d, e;
        std::optional<std::vector<std::uint64_t>> want;
    };
    const Case cases[] = {
        {"edit above adds two lines", 0, 1, 3, std::vector<std::uint64_t>{5, 12}},
        {"edit between blocks", 7, 8, 8, std::vector<std::uint64_t>{3, 10}},
        {"edit on a fence line", 2, 3, 3, std::nullopt},
        {"edit on the closing fence", 5, 6, 6, std::nullopt},
        {"lines removed above", 0, 2, 0, std::vector<std::uint64_t>{1, 8}},
        {"append at the end", 12, 12, 20, std::vector<std::uint64_t>{3, 10}},
    };
    for (const auto& c : cases) {
        const auto got = carry_code_blocks(blocks, c.c, c.d, c.e);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
        if (!got) continue;
        EXPECT_EQ((std::vector<std::uint64_t>{(*got)[0].first_line, (*got)[1].first_line}), *c.want)
            << c.name;
    }
    HighlightBlocks far(1);
    far[0].first_line = UINT64_MAX - 1;
    EXPECT_FALSE(carry_code_blocks(far, 0, 1, 5));
}

TEST(CarryOver, LineGroupsAndMarkedRuns) {
    const std::vector<LineGroup> groups = {
        {{{2, 3, 1, 0}, {4, 9, 1, 1}, {10, 11, 1, 0}}, 2, 11},
    };
    // Lines 5..6 became 5..8: the enclosing item and the group's last line stretch.
    const auto moved = carry_line_groups(groups, 5, 6, 8);
    ASSERT_TRUE(moved);
    const std::vector<LineGroup> want = {{{{2, 3, 1, 0}, {4, 11, 1, 1}, {12, 13, 1, 0}}, 2, 13}};
    EXPECT_EQ(*moved, want);
    EXPECT_FALSE(carry_line_groups(groups, 3, 5, 5));  // an item starts inside... ends inside
    EXPECT_EQ(carry_line_groups(groups, 20, 20, 25), groups);  // appending at the end
    EXPECT_FALSE(carry_line_groups(groups, 1, 3, 3));         // the group's first line replaced

    const std::vector<MarkedRun> runs = {{"a", 1}, {"b", 7}};
    EXPECT_EQ(carry_marked_runs(runs, 3, 4, 6), (std::vector<MarkedRun>{{"a", 1}, {"b", 9}}));
    EXPECT_FALSE(carry_marked_runs(runs, 7, 8, 8));
    EXPECT_FALSE(carry_marked_runs({{"x", UINT64_MAX}}, 0, 1, 3));
}

}  // namespace
}  // namespace tavrik
