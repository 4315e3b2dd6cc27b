#include "app/process/area_state/view_kinds.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

struct StateView final : PluginView {
    explicit StateView(std::string s) : state(std::move(s)) {}
    std::string state;
};

ViewMaker tagged(std::string tag) {
    return [tag](std::string_view state) -> std::unique_ptr<PluginView> {
        return std::make_unique<StateView>(tag + ":" + std::string(state));
    };
}

std::vector<std::string> ids(const std::vector<ViewKind>& kinds) {
    std::vector<std::string> out;
    for (const auto& k : kinds) out.push_back(k.id + "=" + k.title);
    return out;
}

std::string made(const ViewKind* kind, std::string_view state) {
    if (!kind) return "none";
    auto view = kind->maker(state);
    return view ? static_cast<StateView&>(*view).state : "nothing";
}

TEST(ViewKinds, RegisteringAgainReplacesAndMovesToTheEnd) {
    std::vector<ViewKind> kinds;
    register_view_kind(kinds, "tavrik.graph", "Graph", tagged("old graph"));
    EXPECT_EQ(ids(kinds), std::vector<std::string>{"tavrik.graph=Graph"});
    register_view_kind(kinds, "tavrik.sample.dashboard", "Sample dashboard", tagged("dash"));
    register_view_kind(kinds, "tavrik.graph", "Graph view", tagged("new graph"));
    EXPECT_EQ(ids(kinds), (std::vector<std::string>{"tavrik.sample.dashboard=Sample dashboard",
                                                    "tavrik.graph=Graph view"}));
    EXPECT_EQ(made(find_view_kind(kinds, "tavrik.graph"), "zoom=2"), "new graph:zoom=2");
}

TEST(ViewKinds, IdsCompareExactly) {
    std::vector<ViewKind> kinds;
    register_view_kind(kinds, "tavrik.graph", "Graph", tagged("g"));
    register_view_kind(kinds, "Tavrik.Graph", "Other", tagged("o"));
    register_view_kind(kinds, "tavrik.graph ", "Spaced", tagged("s"));
    EXPECT_EQ(kinds.size(), 3u);
    EXPECT_EQ(made(find_view_kind(kinds, "tavrik.graph"), ""), "g:");
    EXPECT_EQ(made(find_view_kind(kinds, "TAVRIK.GRAPH"), ""), "none");
}

}  // namespace
}  // namespace tavrik
