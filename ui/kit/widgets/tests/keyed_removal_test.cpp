#include "ui/kit/widgets/keyed_removal.h"

#include <gtest/gtest.h>

#include <optional>

namespace tavrik {
namespace {

struct CommandRecord {
    std::string id;
    int tag = 0;
};

struct DrawerRecord {
    std::string n;
    const std::string& name() const { return n; }
};

struct NoticeRecord {
    int notice_id = 0;
    std::optional<double> expires;
};

struct IconRecord {
    std::string name;
    int order = 0;
};

struct TabRecord {
    bool is_path = true;
    std::string path;
};

std::vector<int> tags(const std::vector<CommandRecord>& list) {
    std::vector<int> out;
    for (const auto& c : list) out.push_back(c.tag);
    return out;
}

TEST(KeyedRemoval, RemovesEveryMatchKeepingOrder) {
    std::vector<CommandRecord> list = {{"a", 1}, {"b", 2}, {"a", 3}, {"c", 4}, {"A", 5}};
    remove_items_with_id(list, "a");
    EXPECT_EQ(tags(list), (std::vector<int>{2, 4, 5}));  // no case folding
    remove_items_with_id(list, "zzz");
    EXPECT_EQ(tags(list), (std::vector<int>{2, 4, 5}));
    std::vector<CommandRecord> empty;
    remove_items_with_id(empty, "a");
    EXPECT_TRUE(empty.empty());
}

TEST(KeyedRemoval, SharedDrawersDropTheirReference) {
    auto math = std::make_shared<DrawerRecord>(DrawerRecord{"math"});
    std::vector<std::shared_ptr<DrawerRecord>> list = {math, std::make_shared<DrawerRecord>(DrawerRecord{"p/chart"}),
                                                 math};
    EXPECT_EQ(math.use_count(), 3);
    remove_entries_named(list, "math");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name(), "p/chart");
    EXPECT_EQ(math.use_count(), 1);
}

TEST(KeyedRemoval, BuiltInSidePanelsStay) {
    std::vector<CommandRecord> panels = {{"links", 1}, {"plugin.x", 2}, {"history", 3}};
    remove_side_panel(panels, "links");
    remove_side_panel(panels, "plugin.x");
    EXPECT_EQ(tags(panels), (std::vector<int>{1, 3}));
}

TEST(KeyedRemoval, NoticesByIdSetAndExpiry) {
    std::vector<NoticeRecord> list = {{1, 5.0}, {2, std::nullopt}, {3, 10.0}, {4, 4.0}};
    forget_notices(list, std::vector<int>{2, 9});
    ASSERT_EQ(list.size(), 3u);
    forget_expired_notices(list, 5.0);  // at or before now
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].notice_id, 3);
    forget_notice(list, 3);
    EXPECT_TRUE(list.empty());
}

TEST(KeyedRemoval, DedupeKeepsFirstOfEachRun) {
    std::vector<IconRecord> icons = {{"a", 1}, {"b", 2}, {"b", 3}, {"b", 4}, {"c", 5}};
    dedupe_by_name(icons);
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_EQ(icons[1].order, 2);
}

TEST(KeyedRemoval, WorkspaceTabsLeavingTheVaultAreDropped) {
    struct Case {
        const char* path;
        bool plain;
    } cases[] = {
        {"Notes/a.md", true},   {"a.md", true},           {"../a.md", false},
        {"Notes/../../x", false}, {"./a.md", false},      {"/etc/passwd", false},
        {"\\\\server\\share\\a", false}, {"C:\\a.md", false}, {"c:a.md", false},
        {"Notes\\..\\x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_plain_relative_path(c.path), c.plain) << c.path;

    std::vector<TabRecord> tabs = {{true, "a.md"}, {true, "../b.md"}, {false, "../graph"}};
    remove_unsafe_path_tabs(tabs, [](const TabRecord& t) { return t.is_path; });
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[1].path, "../graph");  // not a path tab: left alone
}

TEST(KeyedRemoval, PluginItemsByPluginAndKey) {
    struct Item {
        std::string plugin_id, key;
    };
    std::vector<Item> items = {{"p", "a"}, {"p", "b"}, {"q", "a"}};
    remove_plugin_item(items, "p", "a");
    ASSERT_EQ(items.size(), 2u);
    remove_items_of_plugin(items, "p");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].plugin_id, "q");
    retain_if(items, [](const Item& i) { return i.key == "zz"; });
    EXPECT_TRUE(items.empty());
}

}  // namespace
}  // namespace tavrik
