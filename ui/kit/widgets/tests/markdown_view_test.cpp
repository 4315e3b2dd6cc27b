#include "ui/kit/widgets/markdown_view.h"

#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

class MarkdownViewTest : public KitTest {
protected:
    void show(std::string_view text, float width = 800) {
        frame([&] {
            ImGui::BeginChild("md", ImVec2(width, 600), false, ImGuiWindowFlags_NoScrollbar);
            markdown_view(kit, text);
            ImGui::EndChild();
        });
    }
    const PaintedText* find(std::string_view text) {
        for (const auto& p : h.painted_text())
            if (p.text == text) return &p;
        return nullptr;
    }
};

TEST_F(MarkdownViewTest, ParsesOncePerText) {
    const std::size_t before = parsed_text_cache_misses();
    show("# Title\n\nSome *text*.");
    show("# Title\n\nSome *text*.");
    EXPECT_EQ(parsed_text_cache_misses(), before + 1);
    ASSERT_NE(find("Title"), nullptr);
    for (int i = 0; i < 20; ++i) show("note " + std::to_string(i));
    EXPECT_EQ(parsed_text_cache_size(), 16u);
}

TEST_F(MarkdownViewTest, TasksAndMarkers) {
    show("- [x] done\n- [ ] open\n1. first\n  - nested");
    EXPECT_NE(find("done"), nullptr);
    EXPECT_NE(find("open"), nullptr);
    EXPECT_EQ(find("[x]"), nullptr);
    const PaintedText* number = find("1.");
    ASSERT_NE(number, nullptr);
    const PaintedText* bullet = find("\u2022");
    ASSERT_NE(bullet, nullptr);
    EXPECT_NEAR(bullet->rect.Min.x, 16.0f, 0.5);  // two blanks before the marker indent by 16
    const PaintedText* nested = find("nested");
    ASSERT_NE(nested, nullptr);
    EXPECT_NEAR(nested->rect.Min.x, 36.0f, 0.5);
}

TEST_F(MarkdownViewTest, FencedCodeIsOneBlockAndFrontMatterIsHidden) {
    show("---\ntitle: x\n---\n```\nlet a = 1;\nlet b = 2;\n```\nafter");
    EXPECT_EQ(find("title: x"), nullptr);
    EXPECT_NE(find("let a = 1;\nlet b = 2;"), nullptr);
    EXPECT_NE(find("after"), nullptr);
}

TEST_F(MarkdownViewTest, ColumnsStackWhenNarrow) {
    const std::string text = ":::columns\n:::column\nleft side\n:::\n:::column\nright side\n:::\n:::";
    show(text, 400);
    const PaintedText* l = find("left side");
    const PaintedText* r = find("right side");
    ASSERT_NE(l, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_GT(r->rect.Min.x, l->rect.Min.x + 100);  // side by side
    EXPECT_NEAR(r->rect.Min.y, l->rect.Min.y, 0.5);
    show(text, 250);
    l = find("left side");
    r = find("right side");
    ASSERT_NE(l, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->rect.Min.x, l->rect.Min.x, 0.5);  // stacked
    EXPECT_GT(r->rect.Min.y, l->rect.Min.y + 13);
}

TEST_F(MarkdownViewTest, LongTextsAreCut) {
    std::string many;
    for (int i = 0; i < 700; ++i) many += "line " + std::to_string(i) + "\n";
    show(many);
    EXPECT_NE(find("line 499"), nullptr);
    EXPECT_EQ(find("line 500"), nullptr);
}

}  // namespace
}  // namespace tavrik
