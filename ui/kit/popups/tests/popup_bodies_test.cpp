#include <gtest/gtest.h>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/paint/icon_owners.h"
#include "ui/kit/popups/panel_pin_list.h"
#include "ui/kit/popups/popup_body.h"
#include "ui/kit/popups/property_menu.h"
#include "ui/kit/popups/value_pickers.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

class PopupBodiesTest : public ::testing::Test {
protected:
    PopupBodiesTest() : kit{theme, face} { h.gui().log_painted_text = true; }

    template <typename F>
    void frame(F&& body) {
        h.frame([&] {
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
            ImGui::SetCursorScreenPos({10, 10});
            ImGui::BeginChild("popup", ImVec2(300, 580));
            body();
            ImGui::EndChild();
            ImGui::PopStyleVar();
        });
    }
    template <typename F>
    void click_at(ImVec2 at, F&& body) {
        h.pointer_move(at);
        frame(body);
        h.pointer_press(at);
        frame(body);
        h.pointer_release(at);
        frame(body);
    }
    template <typename F>
    void click(std::string_view text, F&& body) {
        // A field that takes the focus when shown settles in over two frames.
        frame(body);
        frame(body);
        const auto r = h.painted_rect(text);
        ASSERT_TRUE(r) << text;
        click_at(r->GetCenter(), body);
    }

    Harness h{{.screen_size = {400, 620}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
};

const std::vector<PropertyKindEntry> kinds = {
    {"text", "Text", Icon{}, "Basic"},         {"number", "Number", Icon{}, "Basic"},
    {"date", "Date", Icon{}, "Dates"},         {"datetime", "Date and time", Icon{}, "Dates"},
    {"checkbox", "Checkbox", Icon{}, "Other"},
};

TEST(PropertyMenuFilter, TrimmedLowerCasedQuery) {
    EXPECT_EQ(matching_kinds(kinds, ""), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(matching_kinds(kinds, "  DATE "), (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(matching_kinds(kinds, "datetime"), (std::vector<std::size_t>{3}));
    EXPECT_EQ(matching_kinds(kinds, "zzz"), std::vector<std::size_t>{});
}

TEST_F(PopupBodiesTest, PropertyMenuActions) {
    std::string query;
    PropertyMenuAction answer;
    auto body = [&] {
        property_menu_body(kit,
                           {.property = "status",
                            .popup = make_id("pm"),
                            .query = query,
                            .kinds = kinds,
                            .current = "date"},
                           answer);
    };
    click("Remove status", body);
    EXPECT_EQ(answer, PropertyMenuAction(property_menu::Remove{}));
    answer = {};
    click("Number", body);
    EXPECT_EQ(answer, PropertyMenuAction(property_menu::SetType{"number"}));
    answer = {};
    click("Date", body);  // the current type: nothing
    EXPECT_EQ(answer, PropertyMenuAction{});

    // Enter on a query whose first match is the current type leaves nothing.
    const Id field = id_with(make_id("pm"), "field");
    auto type_and_enter = [&](const char* text) {
        h.gui().request_focus(field);
        frame(body);
        frame(body);
        h.type(text);
        frame(body);
        h.key(Key::Enter);
        frame(body);
    };
    type_and_enter("date");
    EXPECT_EQ(query, "date");
    EXPECT_EQ(answer, PropertyMenuAction{});
    query.clear();
    frame(body);
    type_and_enter("check");
    EXPECT_EQ(answer, PropertyMenuAction(property_menu::SetType{"checkbox"}));

    query = "nothing like it";
    frame(body);
    EXPECT_TRUE(h.painted_rect("No type by that name."));
}

TEST_F(PopupBodiesTest, PropertyMenuFocusesItsFieldOnce) {
    std::string query;
    PropertyMenuAction answer;
    const Id field = id_with(make_id("pm2"), "field");
    auto body = [&] {
        property_menu_body(
            kit, {.property = "x", .popup = make_id("pm2"), .query = query, .kinds = kinds},
            answer);
    };
    frame(body);
    frame(body);
    frame(body);
    EXPECT_TRUE(h.gui().has_focus(field));
    h.gui().surrender_focus(field);
    frame(body);
    frame(body);
    EXPECT_FALSE(h.gui().has_focus(field));
}

TEST(IconPicker, FeaturedAndGroups) {
    EXPECT_EQ(featured_icons("").size(), 35u);
    std::vector<std::string> names;
    for (const NamedIcon& i : featured_icons("EYE")) names.push_back(i.name);
    EXPECT_EQ(names, (std::vector<std::string>{"eye"}));
    std::vector<NamedIcon> all = builtin_named_icons();
    ASSERT_EQ(all.size(), 109u);
    all.push_back({Icon{icon_custom, 0}, "kanban.board"});
    all.push_back({Icon{icon_custom, 1}, "kanban.card"});
    const std::vector<IconGroup> groups = icon_groups(all, "", "Built-in");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, "Built-in");
    EXPECT_EQ(groups[1].name, "kanban");
    EXPECT_EQ(groups[1].icons.size(), 2u);
    EXPECT_TRUE(icon_groups(all, "no such icon", "Built-in").empty());
    EXPECT_TRUE(featured_icons("no such icon").empty());
}

TEST_F(PopupBodiesTest, IconPickerAnswersAName) {
    std::string query = "eye-off";
    std::optional<std::string> answer;
    const std::vector<NamedIcon> all = builtin_named_icons();
    auto body = [&] {
        icon_picker_body(kit,
                         {.popup = make_id("ip"),
                          .query = query,
                          .icons = all,
                          .default_group = "Icons",
                          .allow_clear = true},
                         answer);
    };
    click("None", body);
    EXPECT_EQ(answer, std::string());
    query = "nothing";
    frame(body);
    EXPECT_TRUE(h.painted_rect("No icon by that name."));
}

// A plugin's icon says whose it is when hovered; the longest plugin id before a "." wins.
TEST_F(PopupBodiesTest, IconPickerNamesThePluginAnIconComesFrom) {
    note_icon_owner("acme", "Acme");
    note_icon_owner("acme.tools", "Acme tools");
    EXPECT_EQ(icon_hover_text("acme.tools.card"), "acme.tools.card\nFrom Acme tools");
    EXPECT_EQ(icon_hover_text("acme.board"), "acme.board\nFrom Acme");
    EXPECT_EQ(icon_hover_text("eye-off"), "eye-off");

    std::string query = "acme.tools";
    std::optional<std::string> answer;
    const std::vector<NamedIcon> icons{{Icon{icon_custom, 0}, "acme.tools.card"}};
    auto body = [&] {
        icon_picker_body(kit, {.popup = make_id("ip"), .query = query, .icons = icons, .default_group = "Icons"},
                         answer);
    };
    frame(body);
    frame(body);
    const std::optional<ImRect> heading = h.painted_rect("ACME");
    ASSERT_TRUE(heading);
    // The group's one cell lies under its heading.
    bool shown = false;
    for (float y = heading->Max.y + 4.0f; y < heading->Max.y + 40.0f && !shown; y += 6.0f) {
        h.pointer_move({heading->Min.x + 15.0f, y});
        for (int i = 0; i < 4 && !shown; ++i) {
            h.advance(0.5);
            frame(body);
            shown = h.painted_rect("From Acme tools").has_value();
        }
    }
    EXPECT_TRUE(shown);
}

TEST_F(PopupBodiesTest, ColourPickerNamesInLowerCase) {
    std::optional<std::string> answer;
    auto body = [&] { colour_picker_body(kit, make_id("cp"), "Blue", answer); };
    frame(body);
    // Blue is the sixth colour: second row, first column.
    click_at({10 + 14, 10 + 28 + 14}, body);
    EXPECT_EQ(answer, "blue");
}

TEST_F(PopupBodiesTest, PanelPinList) {
    const std::vector<PanelEntry> entries = {{"outline", "Outline", Icon{}, std::nullopt},
                                             {"links", "Links", Icon{}, std::nullopt},
                                             {"kanban", "Kanban", Icon{}, "kanban-plugin"},
                                             {"graph", "Graph", Icon{}, "graph-plugin"}};
    const std::vector<std::string> details = {"", "3", "", ""};
    const std::vector<std::string> pinned = {"links"};
    PanelPickAnswer answer;
    auto body = [&] { panel_pin_list(kit, entries, details, pinned, "outline", answer); };
    frame(body);
    EXPECT_TRUE(h.painted_rect("FROM PLUGINS"));
    click("Kanban", body);
    EXPECT_EQ(answer, PanelPickAnswer(panel_pick::Open{"kanban"}));

    const std::vector<PanelEntry> own = {entries[0], entries[1]};
    answer = {};
    frame([&] { panel_pin_list(kit, own, details, pinned, std::nullopt, answer); });
    EXPECT_FALSE(h.painted_rect("FROM PLUGINS"));
    // The pin sits at the row's right end.
    const auto links = h.painted_rect("Links");
    ASSERT_TRUE(links);
    click_at({10 + 300 - 18, links->GetCenter().y},
             [&] { panel_pin_list(kit, own, details, pinned, std::nullopt, answer); });
    EXPECT_EQ(answer, PanelPickAnswer(panel_pick::SetPinned{"links", false}));
}

TEST_F(PopupBodiesTest, PopupBodyScrollsInsideItsMaximumHeight) {
    float bottom = 0.0f;
    auto body = [&] {
        popup_body(
            {.width = 200.0f, .max_height = 100.0f, .row_spacing = 4.0f, .popup = make_id("pb")},
            [&] {
                for (int i = 0; i < 20; ++i) ImGui::Dummy(ImVec2(50, 20));
                return 0;
            });
        bottom = ImGui::GetCursorScreenPos().y;
    };
    frame(body);
    frame(body);
    EXPECT_NEAR(bottom - 10.0f, 100.0f, 0.5f);
    auto short_body = [&] {
        popup_body({.max_height = 100.0f, .row_spacing = 4.0f, .popup = make_id("pb2")}, [&] {
            ImGui::Dummy(ImVec2(50, 20));
            return 0;
        });
        bottom = ImGui::GetCursorScreenPos().y;
    };
    frame(short_body);
    frame(short_body);
    EXPECT_LT(bottom - 10.0f, 40.0f);
}

// A popup that sizes itself to its content takes the body's width even when every row fills
// the width it is given (the panel picker's rows do): it isn't left a strip as wide as its margins.
TEST_F(PopupBodiesTest, AnAutoSizedPopupTakesTheBodysWidth) {
    float width = 0.0f;
    const auto popup = [&] {
        h.frame([&] {
            ImGui::SetNextWindowPos({20, 20});
            ImGui::Begin("##auto-popup", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
            popup_body({.width = 252.0f, .popup = make_id("auto")}, [&] {
                for (int i = 0; i < 3; ++i) ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x, 30));
                return 0;
            });
            width = ImGui::GetWindowWidth();
            ImGui::End();
        });
    };
    for (int i = 0; i < 3; ++i) popup();
    EXPECT_GE(width, 252.0f);
}

}  // namespace
}  // namespace tavrik
