#include "core/waypoints/waypoint.h"

#include <gtest/gtest.h>

#include <map>

namespace tavrik {
namespace {

VaultTreeNode file(const std::string& path, const std::string& name) {
    return {name, path, std::nullopt};
}
VaultTreeNode folder(const std::string& path, const std::string& name,
                     std::vector<VaultTreeNode> children) {
    return {name, path, std::move(children)};
}

TEST(FindWaypoint, Markers) {
    const struct {
        const char* text;
        std::optional<WaypointRange> range;
    } cases[] = {
        {"a\n%% Waypoint %%\nb", WaypointRange{2, 16}},
        {"  %% Waypoint %%  \r\nb", WaypointRange{0, 18}},
        {"%% begin waypoint %%\n%% end waypoint %%", std::nullopt},
        {"x\n%% Begin Waypoint %%\n- [[A]]\n%% End Waypoint %%\ny", WaypointRange{2, 49}},
        {"%% Begin Waypoint %%\n- a", std::nullopt},
        {"%% Begin Waypoint %%\n%% Waypoint %%\n", std::nullopt},
        {"```\n%% Waypoint %%\n```\n", std::nullopt},
        {"```\n~~~\n%% Waypoint %%\n```\n%% Waypoint %%", WaypointRange{27, 41}},
        {"~~~~\n%% Waypoint %%\n~~~\nz\n%% Waypoint %%", WaypointRange{26, 40}},
        {"%% Waypoint %%\n%% Begin Waypoint %%\n%% End Waypoint %%", WaypointRange{0, 14}},
        {"no marker", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(find_waypoint(c.text), c.range) << c.text;
}

class WaypointTree : public testing::Test {
protected:
    WaypointLinkContext context(const std::string& note) {
        WaypointLinkContext ctx;
        ctx.root = "/v";
        ctx.note_path = note;
        ctx.resolve_link = [this](const std::filesystem::path&,
                                  std::string_view name) -> std::optional<std::filesystem::path> {
            for (const auto& [path, stem] : notes) {
                if (stem == name) return std::filesystem::path(path);
            }
            return std::nullopt;
        };
        ctx.note_title = [this](const std::filesystem::path& p) -> std::optional<std::string> {
            auto it = titles.find(p.native());
            if (it == titles.end()) return std::nullopt;
            return it->second;
        };
        return ctx;
    }
    std::vector<std::pair<std::string, std::string>> notes;  // in resolution order
    std::map<std::string, std::string> titles;
};

TEST_F(WaypointTree, FolderListWithFolderNotes) {
    notes = {{"/v/Projects/Old/B.md", "B"},
             {"/v/Projects/A.md", "A"},
             {"/v/Projects/Projects.md", "Projects"}};
    std::vector<VaultTreeNode> tree = {
        folder("/v/Projects", "Projects",
               {folder("/v/Projects/Old", "Old", {file("/v/Projects/Old/B.md", "B")}),
                file("/v/Projects/A.md", "A"), file("/v/Projects/pic.png", "pic.png"),
                file("/v/Projects/Board.canvas", "Board"),
                file("/v/Projects/Projects.md", "Projects")}),
        file("/v/Top.md", "Top"),
    };
    EXPECT_EQ(folder_children(tree, context("/v/Projects/Projects.md")),
              "- **Old**\n\t- [[B]]\n- [[A]]\n");

    auto& old = (*tree[0].children)[0];
    old.children->push_back(file("/v/Projects/Old/old.md", "old"));
    notes.emplace_back("/v/Projects/Old/old.md", "old");
    titles["/v/Projects/A.md"] = "Alpha";
    EXPECT_EQ(folder_children(tree, context("/v/Projects/Projects.md")),
              "- **[[old]]**\n\t- [[B]]\n- [[A|Alpha]]\n");

    // A note at the top lists the top level without itself.
    EXPECT_EQ(folder_children(tree, context("/v/Top.md")),
              "- **[[Projects]]**\n\t- **[[old]]**\n\t\t- [[B]]\n\t- [[A|Alpha]]\n");
    // A folder not in the tree gives an empty list.
    EXPECT_EQ(folder_children(tree, context("/v/Gone/N.md")), "");
}

TEST_F(WaypointTree, LinksFallBackToVaultPaths) {
    notes = {{"/v/One/X.md", "X"}, {"/v/Two/X.md", "X"}};
    WaypointLinkContext ctx = context("/v/Index.md");
    EXPECT_EQ(waypoint_link(ctx, file("/v/One/X.md", "X")), "[[X]]");
    EXPECT_EQ(waypoint_link(ctx, file("/v/Two/X.md", "X")), "[[Two/X|X]]");
    titles["/v/Two/X.md"] = "Two/X";
    EXPECT_EQ(waypoint_link(ctx, file("/v/Two/X.md", "X")), "[[Two/X]]");
    EXPECT_EQ(waypoint_link(ctx, file("/elsewhere/Y.md", "Y")), "[[/elsewhere/Y|Y]]");
}

TEST(WaypointUpdate, ReplacesMarkerAndSkipsUnchanged) {
    const std::string list = "- [[A]]\n";
    const auto first = waypoint_update("Intro\n%% Waypoint %%\nafter", list);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->first, (WaypointRange{6, 20}));
    EXPECT_EQ(first->second, "%% Begin Waypoint %%\n- [[A]]\n%% End Waypoint %%");

    std::string text = "Intro\n%% Waypoint %%\nafter";
    text.replace(first->first.start, first->first.end - first->first.start, first->second);
    EXPECT_EQ(text, "Intro\n%% Begin Waypoint %%\n- [[A]]\n%% End Waypoint %%\nafter");
    EXPECT_FALSE(waypoint_update(text, list));
    const auto changed = waypoint_update(text, "- [[A]]\n- [[B]]\n");
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->second, "%% Begin Waypoint %%\n- [[A]]\n- [[B]]\n%% End Waypoint %%");
    EXPECT_EQ(waypoint_update("%% Waypoint %%", "")->second,
              "%% Begin Waypoint %%\n%% End Waypoint %%");
    EXPECT_FALSE(waypoint_update("nothing", list));
    // Two waypoints: only the first is updated.
    const auto two = waypoint_update("%% Waypoint %%\n%% Waypoint %%", list);
    EXPECT_EQ(two->first, (WaypointRange{0, 14}));
}

}  // namespace
}  // namespace tavrik
