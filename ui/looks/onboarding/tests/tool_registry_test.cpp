#include "ui/looks/onboarding/tool_registry.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

ToolItem item(std::string id, ToolZone zone, std::int32_t order, std::string hint = {}) {
    ToolItem t;
    t.id = std::move(id);
    t.zone = zone;
    t.order = order;
    t.hint = std::move(hint);
    return t;
}

std::vector<std::string> ids(const std::vector<ToolItem>& items) {
    std::vector<std::string> out;
    for (const ToolItem& t : items) out.push_back(t.id);
    return out;
}

TEST(ToolItemRegistry, PluginButtonsAreKeptPerPluginAndName) {
    ToolItemRegistry r;
    put_plugin_tool(r, "alpha", item("sync", ToolZone::Right, 10, "first"));
    put_plugin_tool(r, "beta", item("sync", ToolZone::Right, 10));
    put_plugin_tool(r, "alpha", item("sync", ToolZone::Right, 10, "second"));
    put_plugin_tool(r, "alpha", item("Sync", ToolZone::Right, 10));  // names compare exactly
    ASSERT_EQ(r.plugin_items.size(), 3u);
    EXPECT_EQ(r.plugin_items[0].first, "alpha");
    EXPECT_EQ(r.plugin_items[0].second.hint, "second");  // replaced in place
    EXPECT_EQ(r.plugin_items[1].first, "beta");
    EXPECT_EQ(r.plugin_items[2].second.id, "Sync");
}

TEST(ToolItemRegistry, CollectsInZoneAndOrderKeepingTiesInSourceOrder) {
    ToolItemRegistry r;
    put_plugin_tool(r, "p1", item("plugin-a", ToolZone::Left, 5));
    put_plugin_tool(r, "p2", item("plugin-b", ToolZone::Left, 5));
    put_plugin_tool(r, "p1", item("plugin-right", ToolZone::Right, -100));
    r.providers.push_back([](const FormattingState&) { return std::optional<ToolItem>(item("given", ToolZone::Left, 5)); });
    r.providers.push_back([](const FormattingState&) { return std::optional<ToolItem>(); });  // gives nothing
    r.providers.push_back([](const FormattingState& s) {
        return s.bold ? std::optional<ToolItem>(item("bold-only", ToolZone::Center, 0)) : std::nullopt;
    });
    const std::vector<ToolItem> own = {item("own-late", ToolZone::Left, 9), item("own-tie", ToolZone::Left, 5),
                                       item("own-centre", ToolZone::Center, 1)};
    EXPECT_EQ(ids(collect_tools(r, own, FormattingState{})),
              (std::vector<std::string>{"own-tie", "plugin-a", "plugin-b", "given", "own-late", "own-centre",
                                        "plugin-right"}));
    FormattingState bold;
    bold.bold = true;
    const auto with_bold = ids(collect_tools(r, own, bold));
    EXPECT_EQ(with_bold[5], "bold-only");
    EXPECT_EQ(with_bold.size(), 8u);
}

TEST(ToolItemRegistry, RemovingTakesOutOnlyThatPluginsButtons) {
    ToolItemRegistry r;
    put_plugin_tool(r, "alpha", item("sync", ToolZone::Left, 1));
    put_plugin_tool(r, "alpha", item("send", ToolZone::Left, 2));
    put_plugin_tool(r, "beta", item("sync", ToolZone::Left, 3));
    remove_plugin_tool(r, "alpha", "sync");
    remove_plugin_tool(r, "alpha", "absent");  // changes nothing
    EXPECT_EQ(ids(collect_tools(r, {}, FormattingState{})), (std::vector<std::string>{"send", "sync"}));
    EXPECT_EQ(r.plugin_items[1].first, "beta");
    forget_plugin_tools(r, "alpha");
    ASSERT_EQ(r.plugin_items.size(), 1u);
    EXPECT_EQ(r.plugin_items[0].first, "beta");
}

}  // namespace
}  // namespace tavrik
