#include "ui/shell/plugin_drop/section_entries.h"

#include <gtest/gtest.h>

#include "ui/kit/paint/icon_names.h"

namespace tavrik {
namespace {

using commands::ItemTarget;
using commands::SectionRule;

PlainData entry(std::initializer_list<std::pair<const std::string, Value>> fields) { return PlainData(ValueMap(fields)); }

TEST(SectionEntries, WhatEachEntryBecomes) {
    const std::filesystem::path base = "/vault/.tavrik/plugins/p";
    const struct {
        const char* name;
        PlainData value;
        std::optional<ItemTarget> target;  // none: the entry is skipped
    } cases[] = {
        {"a note of two parts", entry({{"id", "a"}, {"name", "A"}, {"note", "notes/a.md"}}),
         ItemTarget{ItemTarget::Kind::Path, (base / "notes/a.md").string()}},
        {"a dot part is fine", entry({{"id", "a"}, {"name", "A"}, {"note", "./a.md"}}),
         ItemTarget{ItemTarget::Kind::Path, (base / "./a.md").string()}},
        {"a .. part runs the command", entry({{"id", "a"}, {"name", "A"}, {"note", "../x.md"}, {"command", "p.open"}}),
         ItemTarget{ItemTarget::Kind::Command, "p.open"}},
        {"a trailing slash", entry({{"id", "a"}, {"name", "A"}, {"note", "notes/"}}), ItemTarget{}},
        {"a doubled slash", entry({{"id", "a"}, {"name", "A"}, {"note", "notes//a.md"}, {"command", "c"}}),
         ItemTarget{ItemTarget::Kind::Command, "c"}},
        {"a leading slash", entry({{"id", "a"}, {"name", "A"}, {"note", "/etc/passwd"}}), ItemTarget{}},
        {"no name", entry({{"id", "a"}}), std::nullopt},
        {"an id that is no text", entry({{"id", 1}, {"name", "x"}}), std::nullopt},
        {"a text", PlainData("x"), std::nullopt},
    };
    for (const auto& c : cases) {
        auto item = read_section_item(c.value, base, 0);
        ASSERT_EQ(item.has_value(), c.target.has_value()) << c.name;
        if (!item) continue;
        EXPECT_EQ(item->target.kind, c.target->kind) << c.name;
        EXPECT_EQ(item->target.text, c.target->text) << c.name;
    }
    // Without a base folder a note is never opened.
    auto item = read_section_item(entry({{"id", "a"}, {"name", "A"}, {"note", "a.md"}}), std::nullopt, 0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->target.kind, ItemTarget::Kind::None);
}

TEST(SectionEntries, GroupsNestNineLevels) {
    auto nested = [](int levels) {
        PlainData value = entry({{"id", "leaf"}, {"name", "leaf"}});
        for (int i = 0; i < levels; ++i)
            value = entry({{"id", "g"}, {"name", "g"}, {"note", "a.md"}, {"children", ValueList{value}}});
        return value;
    };
    auto group = read_section_item(nested(9), std::filesystem::path("/b"), 0);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->target.kind, ItemTarget::Kind::None) << "a group has no action";
    int depth = 0;
    const commands::SectionItem* at = &*group;
    while (at->children && !at->children->empty()) {
        at = &at->children->front();
        ++depth;
    }
    EXPECT_EQ(depth, 8) << "children at depth 8 are ignored";
    EXPECT_EQ(at->target.kind, ItemTarget::Kind::Path) << "the deepest keeps its note";
}

TEST(SectionEntries, ListsIconsMenusAndDrops) {
    ValueList many;
    for (int i = 0; i < 600; ++i) many.push_back(entry({{"id", std::to_string(i)}, {"name", "n"}}));
    EXPECT_EQ(read_section_items(PlainData(many), std::nullopt).size(), 500u);
    EXPECT_TRUE(read_section_items(PlainData("x"), std::nullopt).empty());

    auto item = read_section_item(entry({{"id", "a"},
                                         {"name", "A"},
                                         {"icon", "star"},
                                         {"detail", "3"},
                                         {"menu", ValueList{"Rename", 4, "Remove"}},
                                         {"drag", false},
                                         {"drop", ValueList{"notes", "note", ".PNG"}}}),
                                  std::nullopt, 0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->icon, builtin_icon("star").value());
    EXPECT_EQ(item->detail, "3");
    ASSERT_TRUE(item->menu);
    EXPECT_EQ(item->menu->size(), 2u);
    EXPECT_EQ(item->drag_mode, commands::DragMode::Never);
    ASSERT_TRUE(item->drop_rules);
    ASSERT_EQ(item->drop_rules->size(), 2u);
    EXPECT_EQ((*item->drop_rules)[0].kind, SectionRule::Kind::Notes);
    EXPECT_EQ((*item->drop_rules)[1].extension, "png");
    auto single = read_section_item(entry({{"id", "a"}, {"name", "A"}, {"drop", "notes"}, {"icon", "no-such"}}), std::nullopt, 0);
    ASSERT_TRUE(single && single->drop_rules);
    EXPECT_EQ(single->drop_rules->size(), 1u);
    EXPECT_EQ(single->icon, Icon{});
    EXPECT_EQ(single->drag_mode, commands::DragMode::Auto);
}

}  // namespace
}  // namespace tavrik
