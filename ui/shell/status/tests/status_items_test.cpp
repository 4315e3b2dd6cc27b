#include <gtest/gtest.h>

#include <climits>

#include "ui/shell/status/status_items.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

StatusItem item(std::string id, std::int32_t order, std::string text = "") {
    StatusItem i = plain_status_item(std::move(id), std::move(text));
    i.order = order;
    return i;
}

std::vector<std::string> texts(const std::vector<StatusItem>& items) {
    std::vector<std::string> out;
    for (const StatusItem& i : items) out.push_back(i.text);
    return out;
}

TEST(StatusItems, UpsertReplacesInPlaceAndKeysOnPluginAndId) {
    StatusItems store;
    upsert_status_item(store, "a", item("a/x", 1, "first"));
    upsert_status_item(store, "a", item("a/y", 1, "second"));
    upsert_status_item(store, "b", item("a/x", 1, "other plugin"));
    upsert_status_item(store, "a", item("a/x", 1, "first again"));
    ASSERT_EQ(store.plugin_items.size(), 3u);
    EXPECT_EQ(store.plugin_items[0].second.text, "first again");
    EXPECT_EQ(texts(collect_status_items(store, {})),
              (std::vector<std::string>{"first again", "second", "other plugin"}));
    // A new order moves it in the gathered list, not in the store.
    upsert_status_item(store, "a", item("a/x", 9, "moved"));
    EXPECT_EQ(store.plugin_items[0].second.text, "moved");
    EXPECT_EQ(texts(collect_status_items(store, {})).back(), "moved");
    remove_status_item(store, "a", "a/none");
    EXPECT_EQ(store.plugin_items.size(), 3u);
    remove_status_item(store, "a", "a/x");
    EXPECT_EQ(store.plugin_items.size(), 2u);
}

TEST(StatusItems, GatherSortsStablyPluginItemsBeforeProviders) {
    StatusItems store;
    upsert_status_item(store, "p", item("p/a", 5, "five-a"));
    upsert_status_item(store, "p", item("p/b", -1, "minus-plugin"));
    upsert_status_item(store, "p", item("p/c", 5, "five-c"));
    upsert_status_item(store, "p", item("p/min", INT32_MIN, "min"));
    upsert_status_item(store, "p", item("p/max", INT32_MAX, "max"));
    store.providers.push_back({"q", [](const StatusContext& c) -> std::optional<StatusItem> {
                                   StatusItem i = item("q/words", -1, "minus-provider");
                                   i.text += std::to_string(c.words);
                                   return i;
                               }});
    store.providers.push_back({"q", [](const StatusContext&) -> std::optional<StatusItem> { return std::nullopt; }});
    StatusContext context;
    context.words = 7;
    EXPECT_EQ(texts(collect_status_items(store, context)),
              (std::vector<std::string>{"min", "minus-plugin", "minus-provider7", "five-a", "five-c", "max"}));
    forget_status_items(store, "q");
    EXPECT_TRUE(store.providers.empty());
    forget_status_items(store, "p");
    EXPECT_TRUE(collect_status_items(store, context).empty());
}

TEST(StatusItems, ColourTextIsHexOrAThemeKey) {
    const Theme t = midnight_theme();
    EXPECT_EQ(status_item_color(t, "#ff0000"), Color32::rgb(255, 0, 0));
    EXPECT_EQ(status_item_color(t, "accent"), t.accent);
    EXPECT_FALSE(status_item_color(t, "#zz"));
    EXPECT_FALSE(status_item_color(t, "nope"));
}

}  // namespace
}  // namespace tavrik
