#include <gtest/gtest.h>

#include "ui/shell/commands/plugin_panel.h"
#include "ui/shell/commands/plugin_section.h"

namespace tavrik::commands {
namespace {

SectionItem item(std::string_view key) {
    SectionItem i;
    i.key = key;
    i.label = key;
    return i;
}

TEST(PluginSections, DeclareAndFill) {
    std::vector<PluginSection> sections;
    for (const char* id : {"notes", "favourites", "tags"}) EXPECT_FALSE(declare_section(sections, id, "Mine"));
    EXPECT_TRUE(sections.empty());

    ASSERT_TRUE(declare_section(sections, "todo", "To do"));
    ASSERT_TRUE(declare_section(sections, "later", "Later"));
    ASSERT_TRUE(set_section_items(sections, "todo", {item("a"), item("b")}));
    ASSERT_TRUE(set_section_rules(sections, "todo", {{SectionRule::Kind::Notes, ""}}));
    ASSERT_TRUE(declare_section(sections, "todo", "Tasks"));
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].title, "Tasks");
    EXPECT_EQ(sections[0].items.size(), 2u);
    EXPECT_EQ(sections[0].rules.size(), 1u);

    EXPECT_FALSE(set_section_items(sections, "never", {item("x")}));
    EXPECT_FALSE(set_section_rules(sections, "never", {}));
    EXPECT_FALSE(set_section_items(sections, "Todo", {}));
    ASSERT_TRUE(set_section_items(sections, "todo", {item("c")}));
    ASSERT_EQ(sections[0].items.size(), 1u);
    EXPECT_EQ(sections[0].items[0].key, "c");
}

TEST(PluginSections, DropRules) {
    using K = SectionRule::Kind;
    DraggedItem own_item = DraggedSectionItem{"mine", "k"};
    DraggedItem other_item = DraggedSectionItem{"theirs", "k"};
    DraggedItem folder = DraggedTreeItem{"Projects", true};
    DraggedItem note = DraggedTreeItem{"Projects/plan.md", false};
    DraggedItem picture = DraggedTreeItem{"img/Cat.PNG", false};
    DraggedItem pdf = DraggedTreeItem{"docs/paper.Pdf", false};
    DraggedItem dotfile = DraggedTreeItem{"cfg/.pdf", false};
    struct Case {
        const char* name;
        SectionRule rule;
        DraggedItem dragged;
        bool want;
    };
    const Case cases[] = {
        {"same section item", {K::SameSection, ""}, own_item, true},
        {"other section's item", {K::SameSection, ""}, other_item, false},
        {"item against notes rule", {K::Notes, ""}, own_item, false},
        {"folder", {K::Folders, ""}, folder, true},
        {"folder is no file", {K::Files, ""}, folder, false},
        {"folder is no note", {K::Notes, ""}, folder, false},
        {"note", {K::Notes, ""}, note, true},
        {"note is not a file", {K::Files, ""}, note, false},
        {"picture is a file", {K::Files, ""}, picture, true},
        {"picture", {K::Pictures, ""}, picture, true},
        {"note is no picture", {K::Pictures, ""}, note, false},
        {"extension any case", {K::Extension, "pdf"}, pdf, true},
        {"extension rule upper", {K::Extension, "PDF"}, pdf, true},
        {"other extension", {K::Extension, "pdf"}, note, false},
        {"leading dot is a name", {K::Extension, "pdf"}, dotfile, false},
        {"file against folder rule", {K::Folders, ""}, note, false},
    };
    for (const Case& c : cases) EXPECT_EQ(section_matches_path(c.rule, c.dragged, "mine"), c.want) << c.name;

    PluginSection section{.id = "mine", .title = "Mine", .items = {}, .rules = {}};
    EXPECT_FALSE(section_has_item(section, note));
    section.rules = {{K::Folders, ""}, {K::Extension, "pdf"}};
    EXPECT_TRUE(section_has_item(section, pdf));
    EXPECT_TRUE(section_has_item(section, folder));
    EXPECT_FALSE(section_has_item(section, note));
}

TEST(PluginPanels, RegisterAndBadge) {
    std::vector<PanelKind> panels;
    auto panel = [](std::string id, std::string label, Icon icon, std::string plugin) {
        return PanelKind{std::move(id), std::move(label), icon, "", std::move(plugin), std::nullopt};
    };
    for (const char* id : {"properties", "outline", "history", "links"})
        EXPECT_FALSE(register_panel(panels, panel(id, "Mine", Icon{}, "p")));
    EXPECT_TRUE(panels.empty());

    ASSERT_TRUE(register_panel(panels, panel("p/stats", "Stats", Icon{3, 0}, "p")));
    ASSERT_TRUE(register_panel(panels, panel("q/map", "Map", Icon{}, "q")));
    EXPECT_EQ(panels[0].command, "panel.toggle.p/stats");
    EXPECT_FALSE(panels[0].badge);

    ASSERT_TRUE(set_panel_badge(panels, "p/stats", true, 5));
    EXPECT_EQ(panels[0].badge, 5u);
    // Registered again (a reloaded script): in its place, with its badge.
    ASSERT_TRUE(register_panel(panels, panel("p/stats", "Statistics", Icon{4, 0}, "p")));
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].label, "Statistics");
    EXPECT_EQ(panels[0].badge, 5u);
    EXPECT_EQ(panels[1].plugin, std::optional<std::string>("q"));

    struct Case {
        bool shown;
        std::uint64_t count;
        std::optional<std::uint64_t> want;
    };
    for (const Case& c : {Case{true, 0, std::nullopt}, Case{false, 5, std::nullopt}, Case{true, 5, 5u}}) {
        ASSERT_TRUE(set_panel_badge(panels, "q/map", c.shown, c.count));
        EXPECT_EQ(panels[1].badge, c.want) << c.shown << ' ' << c.count;
    }
    EXPECT_FALSE(set_panel_badge(panels, "none", true, 1));
}

}  // namespace
}  // namespace tavrik::commands
