// The sample dashboard drawn headless: its counts, the notes opened lately and what pressing
// its buttons and rows asks of the view pane.
#include "app/area/editors/dashboard.h"

#include <gtest/gtest.h>

#include "app/process/area_state/view_context.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {

using testing_app::OpsVault;

// Status texts as owned texts, in their order.
std::vector<std::string> demo_status_choices(std::span<const std::string_view> texts) {
    return {texts.begin(), texts.end()};
}
using Files = std::map<std::string, std::string>;

struct Board {
    OpsVault v;
    Harness h{{.screen_size = {700, 900}}};
    FontFace face = default_ui_face();
    std::vector<std::filesystem::path> recent;
    std::vector<ViewAction> actions;

    explicit Board(const Files& files) : v(files) {
        h.gui().log_painted_text = true;
        frame();
    }
    void frame() {
        h.frame([&] {
            AreaViewContext ctx;
            ctx.theme = &v.app.theme;
            ctx.face = &face;
            ctx.tree_nodes = &v.app.tree.nodes;
            ctx.note_index = &v.app.index;
            ctx.recent_notes = recent;
            ctx.vault_root = v.root;
            show_dashboard(KitContext{v.app.theme, face}, ctx);
            for (ViewAction& a : ctx.actions) actions.push_back(std::move(a));
        });
    }
    bool painted(std::string_view text) const { return h.painted_rect(text).has_value(); }
    void click_text(std::string_view text) {
        const std::optional<ImRect> at = h.painted_rect(text);
        ASSERT_TRUE(at) << text;
        const ImVec2 c = at->GetCenter();
        h.pointer_move(c);
        h.pointer_press(c);
        frame();
        h.pointer_release(c);
        frame();
    }
};

TEST(Dashboard, AnEmptyVaultShowsZeroCountsAndTheHint) {
    Board b(Files{});
    EXPECT_TRUE(b.painted("Dashboard"));
    EXPECT_TRUE(b.painted("notes"));
    EXPECT_TRUE(b.painted("opened lately"));
    EXPECT_TRUE(b.painted("0"));
    EXPECT_FALSE(b.painted("1"));
    EXPECT_TRUE(b.painted("Notes you open show up here."));
    EXPECT_TRUE(b.actions.empty());
}

TEST(Dashboard, NotesOpenedLatelyGoByTitleElseFileNameAndOpenByVaultPath) {
    Board b(Files{{"Projects/plan.md", "---\ntitle: The plan\n---\n#work #home\n"},
                  {"scratch.md", "no title here #work\n"},
                  {"c.md", "x\n"}});
    b.recent = {b.v.root / "Projects/plan.md", b.v.root / "scratch.md"};
    b.frame();
    EXPECT_TRUE(b.painted("3"));  // notes
    EXPECT_TRUE(b.painted("2"));  // tags, and notes opened lately
    EXPECT_TRUE(b.painted("The plan"));
    EXPECT_TRUE(b.painted("scratch"));
    EXPECT_FALSE(b.painted("Notes you open show up here."));
    EXPECT_TRUE(b.painted("#home"));
    EXPECT_TRUE(b.painted("#work"));

    b.click_text("scratch");
    ASSERT_EQ(b.actions.size(), 1u);
    EXPECT_EQ(b.actions[0], (ViewAction{ViewAction::Kind::Open, "scratch.md"}));
    b.click_text("The plan");
    ASSERT_EQ(b.actions.size(), 2u);
    EXPECT_EQ(b.actions[1], (ViewAction{ViewAction::Kind::Open, "Projects/plan.md"}));
}

TEST(Dashboard, TheTagsRowShowsTheFirstTwentyFourByName) {
    std::string text;
    for (int i = 10; i < 40; ++i) text += "#t" + std::to_string(i) + " ";
    Board b(Files{{"tags.md", text + "\n"}});
    b.frame();
    EXPECT_TRUE(b.painted("#t10"));
    EXPECT_TRUE(b.painted("#t33"));
    EXPECT_FALSE(b.painted("#t34"));
    EXPECT_TRUE(b.painted("30"));  // the count is of every tag
}

TEST(Dashboard, EachPressOfNewNoteRunsTheCommandOnce) {
    Board b(Files{});
    b.click_text("New note");
    b.click_text("New note");
    const ViewAction run{ViewAction::Kind::RunCommand, "new_note"};
    EXPECT_EQ(b.actions, (std::vector<ViewAction>{run, run}));
}

TEST(Dashboard, DemoPieces) {
    const std::shared_ptr<const SyntaxRule> rule = demo_syntax_rule("demo/mention", "@[", "]", "accent_soft");
    EXPECT_EQ(rule->name(), "demo/mention");
    std::vector<SyntaxSpan> spans;
    rule->find_spans("ask @[Ann] today", spans);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].content_start, 6u);
    EXPECT_EQ(spans[0].content_end, 9u);
    const SyntaxStyle style = rule->style();
    EXPECT_EQ(style.color, std::optional<std::string>("accent"));
    EXPECT_EQ(style.background, std::optional<std::string>("accent_soft"));
    EXPECT_TRUE(style.bold);
    EXPECT_FALSE(style.italic || style.underline || style.strike || style.mono);
    const std::string_view texts[] = {"draft", "review", "done"};
    EXPECT_EQ(demo_status_choices(texts), (std::vector<std::string>{"draft", "review", "done"}));
}

}  // namespace
}  // namespace tavrik
