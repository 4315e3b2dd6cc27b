#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/views/property_types/property_spec.h"

namespace tavrik {
namespace {

// Property specs declared by others than the settings, each with the name of who declared it;
// `generation` grows with every change.
struct PropertySchema {
    std::vector<PropertySpec> specs;
    std::vector<std::string> sources;  // one per spec, at the same index
    std::uint64_t generation = 0;
};

struct SchemaGroup {
    std::string source;
    std::vector<PropertySpec> specs;
    friend bool operator==(const SchemaGroup&, const SchemaGroup&) = default;
};

// Replaces the property spec of the same name (A-Z folded) and its source, else appends both.
void schema_upsert(PropertySchema& schema, std::string_view source, PropertySpec spec) {
    ++schema.generation;
    for (std::size_t i = 0; i < schema.specs.size(); ++i) {
        if (!same_spec_name(schema.specs[i].name, spec.name)) continue;
        schema.specs[i] = std::move(spec);
        if (i < schema.sources.size()) schema.sources[i] = std::string(source);
        return;
    }
    schema.specs.push_back(std::move(spec));
    schema.sources.emplace_back(source);
}

// The specs grouped by their exact source, groups in order of first appearance.
std::vector<SchemaGroup> schema_groups(const PropertySchema& schema) {
    std::vector<SchemaGroup> groups;
    const std::size_t n = std::min(schema.specs.size(), schema.sources.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const SchemaGroup& g) { return g.source == schema.sources[i]; });
        if (group == groups.end()) {
            groups.push_back({schema.sources[i], {}});
            group = groups.end() - 1;
        }
        group->specs.push_back(schema.specs[i]);
    }
    return groups;
}

TEST(PropertySchema, UpsertReplacesByFoldedNameAndCountsChanges) {
    PropertySchema schema;
    schema_upsert(schema, "demo", {"stage", "choice", {"draft", "review", "done"}});
    schema_upsert(schema, "demo", {"reviewed", "date", {}});
    EXPECT_EQ(schema.generation, 2u);
    schema_upsert(schema, "plugin:x", {"Stage", "text", {}});
    EXPECT_EQ(schema.generation, 3u);
    ASSERT_EQ(schema.specs.size(), 2u);
    EXPECT_EQ(schema.specs[0], (PropertySpec{"Stage", "text", {}}));
    EXPECT_EQ(schema.sources, (std::vector<std::string>{"plugin:x", "demo"}));
}

TEST(PropertySchema, GroupsKeepFirstAppearanceOrder) {
    PropertySchema schema;
    schema_upsert(schema, "b", {"one", "text", {}});
    schema_upsert(schema, "a", {"two", "date", {}});
    schema_upsert(schema, "b", {"three", "tags", {}});
    schema_upsert(schema, "B", {"four", "text", {}});  // sources compare exactly
    const std::vector<SchemaGroup> groups = schema_groups(schema);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].source, "b");
    ASSERT_EQ(groups[0].specs.size(), 2u);
    EXPECT_EQ(groups[0].specs[1].name, "three");
    EXPECT_EQ(groups[1].source, "a");
    EXPECT_EQ(groups[2].source, "B");
    // A spec without a source is not listed.
    schema.specs.push_back({"orphan", "text", {}});
    EXPECT_EQ(schema_groups(schema).size(), 3u);
    EXPECT_TRUE(schema_groups(PropertySchema{}).empty());
}

}  // namespace
}  // namespace tavrik
