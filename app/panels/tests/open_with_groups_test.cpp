// The groups of file kinds plugins open: named kinds, extensions, "*", switched-off plugins.
#include "app/panels/open_with_groups.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

OpensSpec opens(std::vector<std::string> kinds, std::vector<std::string> extensions,
                std::optional<std::string> label = std::nullopt) {
    OpensSpec spec;
    spec.kinds = std::move(kinds);
    spec.extensions = std::move(extensions);
    spec.view = "view";
    spec.label = std::move(label);
    return spec;
}

InstalledPlugin plugin(std::string id, std::vector<OpensSpec> specs) {
    PluginManifest manifest;
    manifest.id = id;
    manifest.name = "Plugin " + id;
    manifest.opens = std::move(specs);
    return InstalledPlugin{"/plugins/" + id, manifest, std::nullopt, std::nullopt, std::nullopt};
}

std::vector<std::string> labels(const std::vector<KindGroup>& groups) {
    std::vector<std::string> out;
    for (const KindGroup& g : groups) out.push_back(g.label);
    return out;
}

TEST(OpenWithGroups, KindsAndExtensionsMakeGroups) {
    struct Case {
        const char* name;
        std::vector<OpensSpec> specs;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"every kind", {opens({"*"}, {})}, {"Code files", "Shell scripts", "Data files", "Text files"}},
        {"extensions only", {opens({}, {"CSV", "mp3"})}, {"Data files", "Sounds"}},
        {"an extension outside every kind", {opens({}, {"xyz", "XYZ"})}, {".xyz files"}},
        {"named sound kind is not grouped by name", {opens({"sound"}, {})}, {}},
        {"an extension of a covered kind adds nothing", {opens({"Data"}, {"csv", "wav"})}, {"Data files", "Sounds"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(labels(open_with_groups({plugin("p", c.specs)}, Grants{})), c.labels) << c.name;
    }
    const std::vector<KindGroup> groups = open_with_groups({plugin("p", {opens({}, {"xyz"})})}, Grants{});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].key, "xyz");
}

TEST(OpenWithGroups, OneItemPerPluginAndSwitchedOffPluginsLeftOut) {
    const std::vector<InstalledPlugin> plugins = {
        plugin("a", {opens({"code"}, {}, "Code viewer"), opens({"CODE"}, {}, "Second")}),
        plugin("b", {opens({"code"}, {})}),
        plugin("c", {opens({"code"}, {})}),
        InstalledPlugin{"/plugins/broken", std::vector<std::string>{"no manifest"}, {}, {}, {}},
    };
    Grants grants;
    grants.plugins["b"].enabled = true;
    grants.plugins["c"].enabled = false;  // switched off
    const std::vector<KindGroup> groups = open_with_groups(plugins, grants);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].items, (std::vector<KindChoice>{{"a", "Code viewer"}, {"b", "Plugin b"}}));
}

TEST(OpenWithGroups, KindNamesIgnoreCase) {
    EXPECT_EQ(kind_from_name("FILM"), FileKind::Film);
    EXPECT_EQ(kind_from_name("films"), std::nullopt);
    EXPECT_EQ(kind_from_name("*"), std::nullopt);
}

}  // namespace
}  // namespace tavrik
