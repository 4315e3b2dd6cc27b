#include <gtest/gtest.h>

#include "ui/views/schema/property_schema.h"

namespace tavrik {
namespace {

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
