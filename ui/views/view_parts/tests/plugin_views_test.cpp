#include "ui/views/view_parts/plugin_views.h"
#include "ui/views/view_parts/tests/view_outline.h"

#include <gtest/gtest.h>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

PluginViewKey view_key(std::string id, std::optional<std::filesystem::path> path = std::nullopt, std::string plugin = "p") {
    return {std::move(plugin), std::move(id), std::move(path)};
}

ViewPart note_part(std::string text) { return ViewPart{view_part::Note{std::move(text), {}, {}}}; }

TEST(PluginViewStore, OneRequestWhilePending) {
    PluginViews store;
    request_plugin_view(store, view_key("panel"), std::nullopt);
    request_plugin_view(store, view_key("panel"), std::nullopt);
    EXPECT_EQ(store.requests.size(), 1u);
    put_plugin_view(store, view_key("panel"), std::nullopt, note_part("hi"));
    EXPECT_TRUE(store.pending.empty());
    request_plugin_view(store, view_key("panel"), std::nullopt);
    EXPECT_EQ(store.requests.size(), 1u) << "a present view is not asked for again";
}

TEST(PluginViewStore, StampsAskAgainWithoutDroppingTheOldView) {
    PluginViews store;
    put_plugin_view(store, view_key("board/x/card"), 7, note_part("seven"));
    request_plugin_view(store, view_key("board/x/card"), 7);
    EXPECT_TRUE(store.requests.empty());
    request_plugin_view(store, view_key("board/x/card"), 8);
    request_plugin_view(store, view_key("board/x/card"), 8);
    ASSERT_EQ(store.requests.size(), 1u);
    EXPECT_EQ(store.requests[0].stamp, 8u);
    EXPECT_EQ(view_part_outline(*store.views.at(view_key("board/x/card")).part), "note(seven)");

    put_plugin_view(store, view_key("plain"), std::nullopt, note_part("x"));
    request_plugin_view(store, view_key("plain"), 3);
    EXPECT_EQ(store.requests.size(), 2u) << "drawn for no stamp, shown with one";
}

TEST(PluginViewStore, CardViewsAreDroppedTogetherAtSixtyFour) {
    PluginViews store;
    put_plugin_view(store, view_key("panel"), std::nullopt, note_part("panel"));
    for (int i = 0; i < 64; ++i) put_plugin_view(store, view_key("card/" + std::to_string(i)), std::nullopt, note_part("c"));
    EXPECT_EQ(store.views.size(), 65u);
    put_plugin_view(store, view_key("card/3"), std::nullopt, note_part("again"));
    EXPECT_EQ(store.views.size(), 65u) << "a card already stored replaces itself";
    put_plugin_view(store, view_key("card/64"), std::nullopt, note_part("c"));
    EXPECT_EQ(store.views.size(), 2u);
    EXPECT_TRUE(store.views.contains(view_key("panel")));
    EXPECT_TRUE(store.views.contains(view_key("card/64")));
}

TEST(PluginViewStore, AFifthFileDropsTheLeastRecentlyShown) {
    PluginViews store;
    for (int i = 0; i < 4; ++i) {
        store.counter = static_cast<std::uint64_t>(10 * (i + 1));
        put_plugin_view(store, view_key("outline", "n" + std::to_string(i) + ".md"), std::nullopt, note_part("x"));
    }
    store.views.at(view_key("outline", "n0.md")).shown = 100;  // shown lately
    store.counter = 50;
    put_plugin_view(store, view_key("outline", "n4.md"), std::nullopt, note_part("x"));
    EXPECT_EQ(store.views.size(), 4u);
    EXPECT_TRUE(store.views.contains(view_key("outline", "n0.md")));
    EXPECT_FALSE(store.views.contains(view_key("outline", "n1.md")));
    EXPECT_TRUE(store.views.contains(view_key("outline", "n4.md")));
}

TEST(PluginViewStore, PathsCompareByComponents) {
    PluginViews store;
    put_plugin_view(store, view_key("outline", "a/b.md"), std::nullopt, note_part("x"));
    EXPECT_TRUE(store.views.contains(view_key("outline", "a//b.md")));
    EXPECT_FALSE(store.views.contains(view_key("outline", std::nullopt)));
}

TEST(PluginViewStore, RefreshesMarkTheirViews) {
    PluginViews store;
    for (const char* id : {"board/x/1", "board/x/2", "board/xy/1", "panel", "panel2"})
        put_plugin_view(store, view_key(id), std::nullopt, note_part("v"));
    put_plugin_view(store, view_key("board/x/1", std::nullopt, "other"), std::nullopt, note_part("v"));
    refresh_plugin_view(store, "p", "board/x");
    refresh_plugin_view(store, "p", "panel");
    auto stale = [&](const char* id, const char* plugin = "p") { return store.views.at(view_key(id, std::nullopt, plugin)).stale; };
    EXPECT_TRUE(stale("board/x/1"));
    EXPECT_TRUE(stale("board/x/2"));
    EXPECT_FALSE(stale("board/xy/1"));
    EXPECT_TRUE(stale("panel"));
    EXPECT_FALSE(stale("panel2"));
    EXPECT_FALSE(stale("board/x/1", "other"));
    request_plugin_view(store, view_key("panel"), std::nullopt);
    EXPECT_EQ(store.requests.size(), 1u);
}

TEST(PluginViewStore, ForgettingAPluginLeavesTheOthers) {
    PluginViews store;
    put_plugin_view(store, view_key("panel"), std::nullopt, note_part("v"));
    put_plugin_view(store, view_key("panel", std::nullopt, "q"), std::nullopt, note_part("v"));
    request_plugin_view(store, view_key("other"), std::nullopt);
    set_view_suggestions(store, "p", kSettingsViewId, "name", "a", {});
    set_view_suggestions(store, "q", kSettingsViewId, "name", "a", {});
    forget_plugin_views(store, "p");
    EXPECT_EQ(store.views.size(), 1u);
    EXPECT_TRUE(store.pending.empty());
    EXPECT_FALSE(view_suggestions(store, "p", kSettingsViewId, "name"));
    EXPECT_TRUE(view_suggestions(store, "q", kSettingsViewId, "name"));
}

TEST(PluginViewStore, SuggestionsKeepFiftyAndStayWithTheirPlugin) {
    PluginViews store;
    std::vector<ListItem> items(60);
    set_view_suggestions(store, "p", kSettingsViewId, "city", "ber", std::move(items));
    auto answer = view_suggestions(store, "p", kSettingsViewId, "city");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->items.size(), 50u);
    EXPECT_EQ(answer->query, "ber");
    EXPECT_FALSE(view_suggestions(store, "q", kSettingsViewId, "city"));
    take_view_suggestions(store, "p", kSettingsViewId, "city");
    EXPECT_FALSE(view_suggestions(store, "p", kSettingsViewId, "city"));
}

TEST(PluginViewStore, FocusIsReportedForTwoFrames) {
    PluginViews store;
    store.focus = ViewMark{10, "p/panel"};
    EXPECT_EQ(focused_plugin_view(store, 10), "p/panel");
    EXPECT_EQ(focused_plugin_view(store, 11), "p/panel");
    EXPECT_FALSE(focused_plugin_view(store, 12));
}

TEST(ViewHighlights, OneRequestPerCodeAndLanguage) {
    PluginViews store;
    ViewRenderState a, b;
    for (ViewRenderState* s : {&a, &b}) {
        s->highlights = &store.highlights;
        s->highlight_pending = &store.highlight_pending;
        s->highlight = true;
        EXPECT_FALSE(highlight_lookup(*s, "rust", "fn main() {}"));
        EXPECT_FALSE(highlight_lookup(*s, "rust", "fn main() {}"));
    }
    EXPECT_EQ(a.highlight_requests.size(), 1u);
    queue_highlight_requests(store, std::move(a.highlight_requests));
    queue_highlight_requests(store, std::move(b.highlight_requests));
    EXPECT_EQ(store.highlight_requests.size(), 1u);
    EXPECT_NE(code_highlight_key("rust", "x"), code_highlight_key("go", "x"));
    EXPECT_NE(code_highlight_key("ab", "c"), code_highlight_key("a", "bc"));

    auto spans = std::make_shared<const CodeSpans>();
    store_view_highlight(store, store.highlight_requests[0].key, spans);
    EXPECT_TRUE(store.highlight_pending.empty());
    ViewRenderState c;
    c.highlights = &store.highlights;
    EXPECT_EQ(highlight_lookup(c, "rust", "fn main() {}"), spans);
}

// Seventy code parts on screen: every one gets its colours and none asks again, where emptying
// the whole cache when full would make them ask forever.
TEST(ViewHighlights, SeventyCodePartsOnScreenSettle) {
    PluginViews store;
    auto spans = std::make_shared<const CodeSpans>();
    std::size_t asked = 0;
    for (std::uint64_t frame = 1; frame <= 6; ++frame) {
        store.frame = frame;
        ViewRenderState state;
        state.highlights = &store.highlights;
        state.highlight_pending = &store.highlight_pending;
        state.highlight = true;
        state.frame = frame;
        for (int i = 0; i < 70; ++i) highlight_lookup(state, "rust", "let x = " + std::to_string(i) + ";");
        queue_highlight_requests(store, std::move(state.highlight_requests));
        asked += store.highlight_requests.size();
        for (const auto& r : store.highlight_requests) store_view_highlight(store, r.key, spans);
        store.highlight_requests.clear();
    }
    EXPECT_EQ(asked, 70u);
    EXPECT_EQ(store.highlights.size(), 70u);
    // Off screen for two frames, they make room for new code.
    store.frame = 10;
    store_view_highlight(store, 1, spans);
    EXPECT_EQ(store.highlights.size(), 1u);
}

class PluginViewFrames : public ::testing::Test {
protected:
    PluginViewFrames() : kit{theme, face} { h.gui().log_painted_text = true; }
    void frame(const std::function<void()>& body) {
        h.frame([&] {
            store.frame = static_cast<std::uint64_t>(ImGui::GetFrameCount());
            body();
        });
    }
    Harness h{HarnessOptions{.screen_size = {600, 500}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
    PluginViews store;
};

TEST_F(PluginViewFrames, PlaceholderThenTheViewAndOneRequest) {
    frame([&] {
        show_plugin_view(store, kit, view_key("panel"), std::nullopt);
        show_plugin_view(store, kit, view_key("panel"), std::nullopt);
    });
    EXPECT_EQ(store.requests.size(), 1u);
    EXPECT_TRUE(h.painted_rect("\u2026"));
    put_plugin_view(store, view_key("panel"), std::nullopt, note_part("drawn by the plugin"));
    frame([&] { show_plugin_view(store, kit, view_key("panel"), std::nullopt); });
    EXPECT_TRUE(h.painted_rect("drawn by the plugin"));
    EXPECT_FALSE(h.painted_rect("\u2026"));
}

TEST_F(PluginViewFrames, AnEmptyCardDrawsNothing) {
    put_plugin_view(store, view_key("card/x"), std::nullopt, ViewPart{view_part::Column{}});
    frame([&] { show_plugin_card(store, kit, view_key("card/x"), std::nullopt); });
    EXPECT_EQ(h.vertex_count(), 0);
    put_plugin_view(store, view_key("card/y"), std::nullopt, note_part("card text"));
    frame([&] { show_plugin_card(store, kit, view_key("card/y"), std::nullopt); });
    EXPECT_TRUE(h.painted_rect("card text"));
}

TEST_F(PluginViewFrames, ASwitchQueuesAValueAndAsksForARedraw) {
    put_plugin_view(store, view_key("panel"), std::nullopt,
                    ViewPart{view_part::Switch{.label = "Sync on save", .on = false, .target = "sync"}});
    frame([&] { show_plugin_view(store, kit, view_key("panel"), std::nullopt); });
    store.requests.clear();
    ImRect label = h.painted_rect("Sync on save").value_or(ImRect());
    // The switch sits at the row's right edge.
    const ImVec2 toggle(600.0f - 22.0f, label.GetCenter().y);
    for (int i = 0; i < 3; ++i) {
        if (i == 0) h.pointer_move(toggle);
        if (i == 1) h.pointer_press(toggle);
        if (i == 2) h.pointer_release(toggle);
        frame([&] { show_plugin_view(store, kit, view_key("panel"), std::nullopt); });
    }
    ASSERT_EQ(store.values.size(), 1u);
    EXPECT_EQ(store.values[0].change.target, "sync");
    EXPECT_EQ(store.values[0].change.value, PlainData(true));
    EXPECT_TRUE(store.views.at(view_key("panel")).stale);
    frame([&] { show_plugin_view(store, kit, view_key("panel"), std::nullopt); });
    EXPECT_EQ(store.requests.size(), 1u);
}

// Two thousand parts, most of them below the window: what isn't visible paints nothing, so the
// painter's list never passes the 65,536 vertices it can hold.
TEST_F(PluginViewFrames, ALongViewPaintsOnlyWhatShows) {
    ValueList rows;
    for (int i = 0; i < 1999; ++i) rows.push_back(ValueMap{{"kind", "check"}, {"text", "Row " + std::to_string(i)}, {"target", "r"}});
    put_plugin_view(store, view_key("long"), std::nullopt, parse_view(PlainData(std::move(rows))));
    frame([&] { show_plugin_view(store, kit, view_key("long"), std::nullopt); });
    EXPECT_TRUE(h.painted_rect("Row 0"));
    EXPECT_LT(h.vertex_count(), 20000);
}

// Parts below the window paint nothing at all, so the long view's painting is exactly that of
// the parts which show: the same vertices as a view holding only its first sixty parts.
TEST_F(PluginViewFrames, ALongViewPaintsWhatItsVisibleStartPaints) {
    auto parts = [](int count) {
        ValueList items;
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            switch (i % 5) {
                case 0: items.push_back(ValueMap{{"kind", "row"}, {"text", "Row " + n}, {"target", "r" + n}}); break;
                case 1: items.push_back(ValueMap{{"kind", "fact"}, {"name", "Fact " + n}, {"value", 42}}); break;
                case 2: items.push_back(ValueMap{{"kind", "check"}, {"text", "Task " + n}, {"done", i % 2 == 0}}); break;
                case 3: items.push_back(ValueMap{{"kind", "progress"}, {"value", 0.5}}); break;
                default: items.push_back("Note " + n); break;
            }
        }
        return parse_view(ValueMap{{"kind", "column"}, {"items", std::move(items)}});
    };
    auto vertices = [&](std::string_view name, int count) {
        put_plugin_view(store, view_key(std::string(name)), std::nullopt, parts(count));
        for (int i = 0; i < 3; ++i) frame([&] { show_plugin_view(store, kit, view_key(std::string(name)), std::nullopt); });
        return h.vertex_count();
    };
    const int start = vertices("start", 60);
    EXPECT_GT(start, 0);
    EXPECT_EQ(vertices("long", 1999), start);
    EXPECT_FALSE(h.painted_rect("Task 1997")) << "parts below aren't laid out";
    // The window's last few points show part of a part: it is painted, not taken back.
    bool bottom_painted = false;
    for (const ImDrawList* list : h.draw_data().lists)
        for (const ImDrawVert& v : list->VtxBuffer)
            bottom_painted = bottom_painted || (v.pos.x < 500.0f && v.pos.y > 485.0f && v.pos.y < 500.0f);
    EXPECT_TRUE(bottom_painted);
}

// A hundred thousand parts: only those in sight are laid out, the rest move the scroll extent by
// their heights, and scrolling halfway lays out the parts there and no longer the first.
TEST_F(PluginViewFrames, AViewOfAHundredThousandPartsLaysOutOnlyWhatShows) {
    constexpr int kParts = 100'000;
    ValueList items;
    for (int i = 0; i < kParts; ++i) items.push_back("Note " + std::to_string(i));
    const PluginViewKey key = view_key("many");
    put_plugin_view(store, key, std::nullopt, parse_view(ValueMap{{"kind", "column"}, {"items", std::move(items)}}));
    float extent = 0.0f;
    auto show = [&](std::optional<float> scroll) {
        frame([&] {
            ImGui::BeginChild("scroller", ImVec2(500.0f, 400.0f));
            if (scroll) ImGui::SetScrollY(*scroll);
            show_plugin_view(store, kit, key, std::nullopt);
            extent = ImGui::GetScrollMaxY();
            ImGui::EndChild();
        });
    };
    show(std::nullopt);
    show(std::nullopt);
    ASSERT_EQ(store.views.at(key).layouts->size(), 1u);
    const ItemsLayout& layout = store.views.at(key).layouts->begin()->second;
    EXPECT_TRUE(h.painted_rect("Note 0"));
    EXPECT_FALSE(h.painted_rect("Note 500"));
    EXPECT_GT(layout.known, 0u);
    EXPECT_LT(layout.known, 100u) << "only the parts in sight were laid out";
    const float height = layout.heights[0];
    ASSERT_GT(height, 0.0f);
    EXPECT_NEAR(extent + 400.0f, height * kParts, height * 2.0f) << "the parts out of sight keep their room";
    show(height * (kParts / 2));
    show(std::nullopt);
    // The parts laid out now are those halfway down, met at the heights the first ones had.
    std::size_t first_after_top = 0;
    for (std::size_t i = 100; i < layout.heights.size() && first_after_top == 0; ++i)
        if (layout.heights[i] >= 0.0f) first_after_top = i;
    EXPECT_NEAR(static_cast<double>(first_after_top), kParts / 2, 2.0);
    EXPECT_GT(h.vertex_count(), 0);
    EXPECT_FALSE(h.painted_rect("Note 0"));
    EXPECT_LT(layout.known, 200u);
}

// A large view not drawn for two frames is let go, and asked for anew when drawn again; a small
// one is kept for coming back to.
TEST(PluginViewStore, ALargeViewNotDrawnIsLetGoAndASmallOneKept) {
    PluginViews store;
    ValueList many;
    for (std::size_t i = 0; i < kLetGoViewParts; ++i) many.push_back(ValueMap{{"kind", "divider"}});
    const PluginViewKey large = view_key("large"), small = view_key("small");
    store.frame = 10;
    put_plugin_view(store, large, std::nullopt, parse_view(ValueMap{{"kind", "column"}, {"items", std::move(many)}}));
    put_plugin_view(store, small, std::nullopt, note_part("small"));
    EXPECT_EQ(store.views.at(large).parts, kLetGoViewParts + 1);
    EXPECT_EQ(store.views.at(small).parts, 1u);
    store.frame = 11;
    let_go_of_hidden_views(store);
    EXPECT_TRUE(store.views.contains(large)) << "put in the last frame, it waits to be drawn";
    store.frame = 13;
    let_go_of_hidden_views(store);
    EXPECT_FALSE(store.views.contains(large));
    EXPECT_TRUE(store.views.contains(small));
    store.requests.clear();
    request_plugin_view(store, large, std::nullopt);
    EXPECT_EQ(store.requests.size(), 1u) << "drawn again, it is asked for";
}

// A suggesting field asks once the typing has paused for a quarter second, and each new text once.
TEST_F(PluginViewFrames, SuggestionQueriesWaitForAPause) {
    put_plugin_view(store, view_key("find"), std::nullopt,
                    ViewPart{view_part::Input{.hint = "City", .target = "city", .suggest = true}});
    auto show = [&] { frame([&] { show_plugin_view(store, kit, view_key("find"), std::nullopt); }); };
    show();
    const ImVec2 field = h.painted_rect("City").value_or(ImRect()).GetCenter();
    h.pointer_move(field);
    show();
    h.pointer_press(field);
    show();
    h.pointer_release(field);
    show();
    h.type("be");
    show();
    h.advance(0.1);
    show();
    EXPECT_TRUE(store.queries.empty()) << "still typing";
    h.advance(0.2);
    show();
    ASSERT_EQ(store.queries.size(), 1u);
    EXPECT_EQ(store.queries[0].target, "city");
    EXPECT_EQ(store.queries[0].text, "be");
    h.advance(1.0);
    show();
    EXPECT_EQ(store.queries.size(), 1u) << "the same text is asked once";
    h.type("r");
    show();
    h.advance(0.3);
    show();
    ASSERT_EQ(store.queries.size(), 2u);
    EXPECT_EQ(store.queries[1].text, "ber");

    // The script's answer for that text shows under the field; picking sends its value.
    set_view_suggestions(store, "p", "find", "city", "ber", parse_list_items(PlainData(ValueList{"Berlin", "Bern"})));
    show();
    show();
    const auto bern = h.painted_rect("Bern");
    ASSERT_TRUE(bern) << "the answer is listed";
    h.pointer_move(bern->GetCenter());
    show();
    h.pointer_press(bern->GetCenter());
    show();
    h.pointer_release(bern->GetCenter());
    show();
    show();
    ASSERT_EQ(store.values.size(), 1u);
    EXPECT_EQ(store.values[0].change.value, PlainData("Bern"));
    EXPECT_FALSE(view_suggestions(store, "p", "find", "city")) << "a used answer is dropped";
}

// A lanes board's click reaches the script as a value of the view under the part's target; a
// board without a target has nobody to hear it.
TEST_F(PluginViewFrames, ALanesClickIsAValueUnderItsTarget) {
    for (const std::optional<std::string>& target : {std::optional<std::string>("tasks"), std::optional<std::string>()}) {
        store.values.clear();
        put_plugin_view(store, view_key("lanes"), std::nullopt,
                        ViewPart{view_part::Lanes{.lanes = {Lane{"Doing", {LaneCard{"write the plan"}}}},
                                                  .adds = std::nullopt, .target = target}});
        frame([&] { show_plugin_view(store, kit, view_key("lanes"), std::nullopt); });
        const ImVec2 card = h.painted_rect("write the plan").value_or(ImRect()).GetCenter();
        h.pointer_move(card);
        frame([&] { show_plugin_view(store, kit, view_key("lanes"), std::nullopt); });
        h.pointer_press(card);
        frame([&] { show_plugin_view(store, kit, view_key("lanes"), std::nullopt); });
        h.pointer_release(card);
        frame([&] { show_plugin_view(store, kit, view_key("lanes"), std::nullopt); });
        if (!target) {
            EXPECT_TRUE(store.values.empty());
            continue;
        }
        ASSERT_EQ(store.values.size(), 1u);
        EXPECT_EQ(store.values[0].change.target, "tasks");
        const ValueMap click = {{"action", "click"}, {"lane", PlainData(std::int64_t{0})}, {"card", PlainData(std::int64_t{0})}};
        EXPECT_EQ(store.values[0].change.value, PlainData(click));
    }
}

// What is typed into a field reaches the script before the click of the button that took the
// focus from it, whether the button is below the field or above it, and once.
TEST_F(PluginViewFrames, AFieldsTypedTextIsGivenBeforeTheClickThatEndsItsEditing) {
    for (bool button_first : {false, true}) {
        SCOPED_TRACE(button_first ? "button above" : "button below");
        PluginViews fresh;
        std::swap(store, fresh);
        std::vector<ViewPart> items;
        items.push_back(ViewPart{view_part::Input{.hint = "New habit", .target = "habit"}});
        items.push_back(ViewPart{view_part::Button{.label = "Add habit", .target = "add"}});
        if (button_first) std::swap(items[0], items[1]);
        const PluginViewKey key = view_key(button_first ? "above" : "below");
        put_plugin_view(store, key, std::nullopt, ViewPart{view_part::Column{std::move(items)}});
        auto show = [&] { frame([&] { show_plugin_view(store, kit, key, std::nullopt); }); };
        show();
        const ImVec2 field = h.painted_rect("New habit").value_or(ImRect()).GetCenter();
        const ImVec2 button = h.painted_rect("Add habit").value_or(ImRect()).GetCenter();
        h.pointer_move(field);
        show();
        h.pointer_press(field);
        show();
        h.pointer_release(field);
        show();
        h.type("Run");
        show();
        ASSERT_TRUE(store.values.empty()) << "typing alone gives nothing";
        // Each click's pump hands the values to the script before the clicks.
        std::vector<std::string> seen;
        auto pump = [&] {
            for (const PluginViewValue& v : store.values)
                if (const std::string* text = v.change.value.as_text()) seen.push_back(v.change.target + "=" + *text);
            for (const PluginViewAction& a : store.actions) seen.push_back("click " + a.target);
            store.values.clear();
            store.actions.clear();
        };
        for (int click = 0; click < 2; ++click) {
            h.pointer_move(button);
            show();
            pump();
            h.pointer_press(button);
            show();
            pump();
            h.pointer_release(button);
            show();
            pump();
            show();
            pump();
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"habit=Run", "click add", "click add"}));
    }
}

// A typed secret leaves the field's memory when it is sent, and a forgotten view leaves none.
TEST_F(PluginViewFrames, SecretsAreTakenOutOfTheFieldAndForgotten) {
    put_plugin_view(store, view_key("login"), std::nullopt,
                    ViewPart{view_part::Input{.hint = "Token", .target = "token", .secret = true}});
    frame([&] { show_plugin_view(store, kit, view_key("login"), std::nullopt); });
    const ImVec2 field = h.painted_rect("Token").value_or(ImRect()).GetCenter();
    h.pointer_move(field);
    frame([&] { show_plugin_view(store, kit, view_key("login"), std::nullopt); });
    h.pointer_press(field);
    frame([&] { show_plugin_view(store, kit, view_key("login"), std::nullopt); });
    h.pointer_release(field);
    frame([&] { show_plugin_view(store, kit, view_key("login"), std::nullopt); });
    h.type("hunter2");
    frame([&] { show_plugin_view(store, kit, view_key("login"), std::nullopt); });
    ViewFieldTexts& texts = *store.field_texts.at({"p", "login"});
    ASSERT_EQ(texts.fields.size(), 1u);
    EXPECT_EQ(texts.fields.begin()->second.text, "hunter2");
    EXPECT_EQ(focused_plugin_view(store, store.frame), "p/login");
    h.key(Key::Enter);
    frame([&] { show_plugin_view(store, kit, view_key("login"), std::nullopt); });
    frame([&] { show_plugin_view(store, kit, view_key("login"), std::nullopt); });
    ASSERT_EQ(store.values.size(), 1u);
    EXPECT_EQ(store.values[0].change.value, PlainData("hunter2"));
    EXPECT_EQ(texts.fields.begin()->second.text, "") << "taken out of the field";

    h.type("half typed");
    frame([&] { show_plugin_view(store, kit, view_key("login"), std::nullopt); });
    forget_plugin_views(store, "p");
    EXPECT_TRUE(store.field_texts.empty()) << "the view's typed texts go with it";
}

}  // namespace
}  // namespace tavrik
