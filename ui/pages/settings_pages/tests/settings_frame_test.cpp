#include "ui/pages/settings_pages/settings_frame.h"

#include <gtest/gtest.h>

#include "ui/kit/harness/harness.h"
#include "ui/kit/paint/icon_names.h"

namespace tavrik {
namespace {

using Log = std::vector<std::string>;

class FakePage final : public SettingsPage {
public:
    FakePage(std::string id, std::string title, Log& log, bool pinned = false)
        : id_(std::move(id)), title_(std::move(title)), log_(log), pinned_(pinned) {}
    std::string id() const override { return id_; }
    std::string title() const override { return title_; }
    Icon icon() const override { return builtin_icon("general").value_or(Icon{}); }
    bool pinned() const override { return pinned_; }
    void ui(PageContext& context) override {
        log_.push_back(id_ + ":ui");
        ImGui::Dummy(ImVec2(10, height));
        if (scroll_to) {
            ImGui::SetScrollY(*scroll_to);
            scroll_to.reset();
        }
        if (ask) {
            context.open_path = *ask;
            ask.reset();
        }
    }
    void leave() override { log_.push_back(id_ + ":leave"); }
    void back() override {
        log_.push_back(id_ + ":back");
        sub.reset();
    }
    void open_sub(std::string_view path) override {
        log_.push_back(id_ + ":sub " + std::string(path));
        sub = std::string(path);
    }
    std::optional<std::string> sub_title() const override { return sub; }

    std::optional<std::string> sub;
    std::optional<std::string> ask;
    std::optional<float> scroll_to;
    float height = 20.0f;

private:
    std::string id_, title_;
    Log& log_;
    bool pinned_;
};

class SettingsFrameTest : public ::testing::Test {
protected:
    SettingsFrameTest() {
        h.gui().log_painted_text = true;
        add("general", "General");
        add("plugins", "Plugins");
        add("logs", "Logs");
        add("open-source", "Open source", true);
        window.builtin_count = 4;
        h.frame({});
    }
    FakePage& add(std::string id, std::string title, bool pinned = false) {
        auto page = std::make_unique<FakePage>(std::move(id), std::move(title), log, pinned);
        FakePage& ref = *page;
        window.pages.push_back(std::move(page));
        return ref;
    }
    FakePage& page(std::size_t i) { return static_cast<FakePage&>(*window.pages[i]); }
    void frame() {
        h.frame([&] {
            ImGui::SetCursorScreenPos(origin);
            PageContext context{settings, actions, theme, face};
            settings_frame(window, context, inputs);
        });
    }
    void click(ImVec2 at) {
        h.pointer_move(at);
        frame();
        h.pointer_press(at);
        frame();
        h.pointer_release(at);
        frame();
    }
    std::string hint_of(std::string_view id) {
        const AccessNode* node = h.gui().access_tree().find(make_id(id));
        return node ? node->description.value_or("") : "(no node)";
    }
    ImRect text_rect(std::string_view text) {
        auto r = h.painted_rect(text);
        EXPECT_TRUE(r) << text;
        return r.value_or(ImRect());
    }

    Harness h{HarnessOptions{.screen_size = {1000, 700}}};
    Log log;
    SettingsPages window;
    Settings settings;
    std::vector<SettingsAction> actions;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    ImVec2 origin{100, 60};
    SettingsFrameInputs inputs{ImVec2(800, 580), false, ImVec2(960, 660), ImVec2(640, 420)};
};

TEST_F(SettingsFrameTest, PinnedBlockSitsAtTheBottomAndTheListStopsAboveIt) {
    EXPECT_EQ(settings_pinned_block_height(0), 0.0f);
    EXPECT_EQ(settings_pinned_block_height(1), 43.0f);
    EXPECT_EQ(settings_pinned_block_height(2), 77.0f);
    frame();
    const float bottom = origin.y + inputs.size.y;
    const ImRect pinned = text_rect("Open source");
    // The block runs from bottom - 14 - 43 to bottom - 14: separator (9) then the entry.
    EXPECT_GT(pinned.Min.y, bottom - 14.0f - 43.0f + 9.0f);
    EXPECT_LT(pinned.Max.y, bottom - 14.0f);
    EXPECT_LT(text_rect("Logs").Max.y, bottom - 14.0f - 43.0f);
    EXPECT_TRUE(h.painted_rect("Settings"));
    EXPECT_FALSE(h.painted_rect("PLUGINS"));
}

TEST_F(SettingsFrameTest, PluginPagesGetTheirOwnHeading) {
    add("plugin:x", "Some Plugin");
    frame();
    EXPECT_TRUE(h.painted_rect("PLUGINS"));
    EXPECT_GT(text_rect("Some Plugin").Min.y, text_rect("PLUGINS").Min.y);
    EXPECT_GT(text_rect("PLUGINS").Min.y, text_rect("Logs").Min.y);
}

TEST_F(SettingsFrameTest, ChoosingAnotherPageLeavesTheOldOneFirst) {
    frame();
    ASSERT_EQ(window.current, 0u);
    log.clear();
    click(text_rect("Logs").GetCenter());
    EXPECT_EQ(window.current, 2u);
    ASSERT_GE(log.size(), 2u);
    const auto leave = std::find(log.begin(), log.end(), "general:leave");
    const auto shown = std::find(log.begin(), log.end(), "logs:ui");
    ASSERT_NE(leave, log.end());
    ASSERT_NE(shown, log.end());
    EXPECT_LT(leave, shown);
    EXPECT_EQ(std::count(log.begin(), log.end(), "logs:leave"), 0);
}

TEST_F(SettingsFrameTest, OwnEntryAndBackButtonReturnFromTheSubView) {
    window.current = 1;
    page(1).sub = "Some Plugin";
    frame();
    // The heading names the sub-view; the back button offers the page.
    EXPECT_TRUE(h.painted_rect("Some Plugin"));
    EXPECT_FALSE(h.painted_rect("Plugins") && text_rect("Plugins").Min.x > origin.x + 200.0f);
    log.clear();
    click(text_rect("Plugins").GetCenter());
    EXPECT_EQ(window.current, 1u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "plugins:back"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "plugins:leave"), 0);

    page(1).sub = "Some Plugin";
    log.clear();
    const ImVec2 back(origin.x + 232.0f - 5.0f + 12.0f, origin.y + 24.0f - 1.0f + 12.0f);
    frame();
    EXPECT_EQ(hint_of("settings-back"), "Back to Plugins");
    click(back);
    EXPECT_EQ(std::count(log.begin(), log.end(), "plugins:back"), 1);
    EXPECT_FALSE(page(1).sub);
}

TEST_F(SettingsFrameTest, OpenPathLeavesOpensAndHandsTheSubPath) {
    page(0).ask = "logs/some.plugin";
    frame();
    EXPECT_EQ(window.current, 2u);
    EXPECT_EQ(log, (Log{"general:ui", "general:leave", "logs:sub some.plugin"}));
    page(2).ask = "nowhere";
    frame();
    EXPECT_EQ(window.current, 2u);
}

TEST_F(SettingsFrameTest, CloseAndZoomButtons) {
    frame();
    const ImVec2 close(origin.x + inputs.size.x - 26.0f, origin.y + 26.0f);
    click(close);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<settings_action::Close>(actions[0]));
    actions.clear();

    const ImVec2 zoom(close.x - 30.0f, close.y);
    EXPECT_EQ(hint_of("settings-close"), "Close");
    EXPECT_EQ(hint_of("settings-zoom"), "Maximize");
    click(zoom);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<settings_action::Changed>(actions[0]));
    ASSERT_TRUE(settings.settings_size);
    EXPECT_GT(settings.settings_size->width, 10000.0f);  // asks for the largest size

    inputs.maximised = true;
    frame();
    EXPECT_EQ(hint_of("settings-zoom"), "Restore");
}

ImGuiWindow* body_of(std::size_t page) {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
        if (w->ChildId == id_with(make_id("settings-body"), static_cast<std::uint64_t>(page))) return w;
    }
    return nullptr;
}

TEST_F(SettingsFrameTest, EachPageKeepsItsOwnScroll) {
    page(0).height = 3000.0f;
    page(2).height = 3000.0f;
    page(0).scroll_to = 500.0f;
    frame();
    frame();
    window.current = 2;
    frame();
    ASSERT_NE(body_of(2), nullptr);
    EXPECT_EQ(body_of(2)->Scroll.y, 0.0f);
    window.current = 0;
    frame();
    ASSERT_NE(body_of(0), nullptr);
    EXPECT_EQ(body_of(0)->Scroll.y, 500.0f);
}

}  // namespace
}  // namespace tavrik
