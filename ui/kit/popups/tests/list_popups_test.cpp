#include <gtest/gtest.h>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/popups/list_popups.h"
#include "ui/kit/widgets/option_lists.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

class ListPopupsTest : public ::testing::Test {
protected:
    ListPopupsTest() : kit{theme, face} { h.gui().log_painted_text = true; }

    template <typename F>
    void frame(F&& body) {
        h.frame([&] {
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
            ImGui::SetCursorScreenPos({10, 10});
            ImGui::BeginChild("popup", ImVec2(300, 560));
            body();
            ImGui::EndChild();
            ImGui::PopStyleVar();
        });
    }
    template <typename F>
    std::optional<std::size_t> click(std::string_view text, F&& body) {
        std::optional<std::size_t> answer;
        auto run = [&] {
            frame([&] {
                if (auto a = body()) answer = a;
            });
        };
        run();
        const auto r = h.painted_rect(text);
        EXPECT_TRUE(r) << text;
        if (!r) return answer;
        h.pointer_move(r->GetCenter());
        run();
        h.pointer_press(r->GetCenter());
        run();
        h.pointer_release(r->GetCenter());
        run();
        return answer;
    }

    Harness h{{.screen_size = {400, 600}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
};

std::vector<DropdownOption> fonts(int n) {
    std::vector<DropdownOption> out;
    for (int i = 0; i < n; ++i)
        out.push_back({Icon{}, "Font " + std::to_string(i), std::nullopt, std::nullopt, false});
    return out;
}

TEST(ListPopupFilter, LowerCasedTrimmedContains) {
    std::vector<DropdownOption> o = {{{}, "Inter", {}, {}, false},
                                     {{}, "JetBrains Mono", {}, {}, false},
                                     {{}, "\u00c9cole", {}, {}, false}};
    EXPECT_EQ(filter_options(o, ""), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(filter_options(o, "  MONO "), (std::vector<std::size_t>{1}));
    EXPECT_EQ(filter_options(o, "\u00e9c"), (std::vector<std::size_t>{2}));
    EXPECT_EQ(filter_options(o, "zz"), std::vector<std::size_t>{});
    EXPECT_EQ(search_list_first_scroll(19), 13 * 30.0f);
    EXPECT_EQ(search_list_first_scroll(3), 0.0f);
    EXPECT_EQ(search_list_first_scroll(std::nullopt), 0.0f);
}

TEST_F(ListPopupsTest, DropdownClicksAndDividers) {
    std::vector<DropdownOption> options = {{{}, "Small", "12", {}, true},
                                           {{}, "Large", {}, "Bigger text", true}};
    auto body = [&] { return dropdown_list_body(kit, options, 0, false); };
    EXPECT_EQ(click("Large", body), 1u);
    frame([&] { body(); });
    const auto small = h.painted_rect("Small");
    const auto large = h.painted_rect("Large");
    ASSERT_TRUE(small && large);
    // No divider above the first row; a divider (9 points) and the first row (30) before the
    // second.
    EXPECT_LT(small->Min.y - 10.0f, 30.0f);
    EXPECT_GT(large->Min.y - small->Min.y, 30.0f);
}

TEST_F(ListPopupsTest, SearchListOpensScrolledToTheCurrentValue) {
    const std::vector<DropdownOption> options = fonts(40);
    std::string query;
    const std::vector<std::size_t> matches = filter_options(options, query);
    bool first = true;
    auto body = [&] {
        auto a = search_list_body(kit, {.field_id = make_id("font-popup"),
                                        .query = query,
                                        .hint = "Search fonts",
                                        .focus_request = first,
                                        .options = options,
                                        .matches = matches,
                                        .list_height = 360.0f,
                                        .current = 19});
        first = false;
        return a;
    };
    frame(body);
    frame(body);
    const auto row19 = h.painted_rect("Font 19");
    const auto row13 = h.painted_rect("Font 13");
    ASSERT_TRUE(row19 && row13);
    EXPECT_NEAR(row19->Min.y - row13->Min.y, 6 * 30.0f, 0.5f);
    EXPECT_FALSE(h.painted_rect("Font 5"));
}

TEST_F(ListPopupsTest, SearchListWithNoMatchKeepsItsHeight) {
    const std::vector<DropdownOption> options = fonts(5);
    std::string query = "nothing";
    std::optional<std::size_t> answer;
    float bottom = 0.0f;
    auto body = [&](std::span<const std::size_t> matches) {
        answer = search_list_body(kit, {.field_id = make_id("p"),
                                        .query = query,
                                        .hint = "Search",
                                        .options = options,
                                        .matches = matches,
                                        .list_height = 150.0f});
        bottom = ImGui::GetCursorScreenPos().y;
    };
    const std::vector<std::size_t> all = {0, 1, 2, 3, 4};
    frame([&] { body(all); });
    const float full = bottom;
    frame([&] { body({}); });
    EXPECT_EQ(bottom, full);
    EXPECT_TRUE(h.painted_rect("None has that name."));
    h.key(Key::Enter);
    frame([&] { body({}); });
    EXPECT_FALSE(answer);
}

TEST_F(ListPopupsTest, SearchListFiltersTextTypedInThePassItself) {
    std::vector<DropdownOption> options = fonts(5);
    options[3].label = "Mono";
    std::string query;
    // The opener filtered before the field saw this pass's typing.
    const std::vector<std::size_t> stale = filter_options(options, query);
    bool first = true;
    auto body = [&] {
        search_list_body(kit, {.field_id = make_id("p"),
                               .query = query,
                               .hint = "Search",
                               .focus_request = first,
                               .options = options,
                               .matches = stale,
                               .list_height = 150.0f});
        first = false;
    };
    frame(body);
    frame(body);
    h.type("mon");
    frame(body);
    EXPECT_EQ(query, "mon");
    EXPECT_TRUE(h.painted_rect("Mono"));
    EXPECT_FALSE(h.painted_rect("Font 0"));
}

TEST_F(ListPopupsTest, Suggestions) {
    std::vector<Suggestion> s = {PlainSuggestion{"alpha", "a", "star"}, CardSuggestion{},
                                 PlainSuggestion{"beta", {}, {}}};
    int cards = 0;
    SuggestionHooks hooks{.card = [&](const KitContext&, Id, std::size_t, bool) {
        ++cards;
        return false;
    }};
    auto body = [&] { return suggestion_rows(kit, s, "plug", std::nullopt, hooks); };
    EXPECT_EQ(click("beta", body), 2u);
    EXPECT_GT(cards, 0);
}

}  // namespace
}  // namespace tavrik
