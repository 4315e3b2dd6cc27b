#include <gtest/gtest.h>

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

TEST(PluginSections, FindsSectionsAndItemsInsideGroups) {
    std::vector<PluginSection> sections;
    ASSERT_TRUE(declare_section(sections, "todo", "To do"));
    SectionItem group = item("group");
    SectionItem inner = item("inner");
    inner.children = std::vector<SectionItem>{item("deep")};
    group.children = std::vector<SectionItem>{item("first"), inner};
    ASSERT_TRUE(set_section_items(sections, "todo", {item("top"), group, item("last")}));

    ASSERT_EQ(find_section(sections, "todo"), &sections[0]);
    EXPECT_EQ(find_section(sections, "Todo"), nullptr);
    const std::vector<SectionItem>& rows = sections[0].items;
    for (std::string_view key : {"top", "group", "first", "inner", "deep", "last"}) {
        const SectionItem* found = find_section_item(rows, key);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(found->key, key);
    }
    EXPECT_EQ(find_section_item(rows, "missing"), nullptr);
    EXPECT_EQ(find_section_item({}, "top"), nullptr);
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

}  // namespace
}  // namespace tavrik::commands
