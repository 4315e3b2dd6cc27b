#include <gtest/gtest.h>

#include "ui/paint/icon_names.h"
#include "ui/property_types/property_type.h"

namespace tavrik {
namespace {

TEST(PropertyType, Table) {
    struct Row {
        PropertyType type;
        const char* key;
        const char* label;
        const char* icon;
        const char* group;
        bool list;
        std::uint8_t automatic;
    } rows[] = {
        {PropertyType::Text, "text", "Text", "text", "basic", false, 0},
        {PropertyType::Number, "number", "Number", "number", "basic", false, 0},
        {PropertyType::Checkbox, "checkbox", "Checkbox", "check", "basic", false, 0},
        {PropertyType::Date, "date", "Date", "calendar", "dates", false, 0},
        {PropertyType::DateTime, "datetime", "Date and time", "calendar", "dates", false, 0},
        {PropertyType::List, "list", "List", "list", "lists", true, 0},
        {PropertyType::Tags, "tags", "Tags", "tag", "lists", true, 0},
        {PropertyType::Link, "link", "Link to a note", "link", "links", false, 0},
        {PropertyType::Url, "url", "Web address", "link", "links", false, 0},
        {PropertyType::Color, "color", "Color", "appearance", "other", false, 0},
        {PropertyType::Icon, "icon", "Icon", "bulb", "other", false, 0},
        {PropertyType::Choice, "choice", "Choice", "list", "other", false, 0},
        {PropertyType::Created, "created", "Created", "calendar", "automatic", false, 1},
        {PropertyType::Updated, "updated", "Updated", "clock", "automatic", false, 2},
    };
    auto kinds = builtin_property_kinds();
    ASSERT_EQ(kinds.size(), 14u);
    for (std::size_t i = 0; i < 14; ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(static_cast<std::size_t>(r.type), i);
        const PropertyKind& k = *kinds[i];
        EXPECT_EQ(k.key(), r.key);
        EXPECT_EQ(k.label(), r.label);
        EXPECT_EQ(builtin_icon_name(k.icon()), r.icon) << r.key;
        EXPECT_EQ(k.group(), r.group);
        EXPECT_EQ(k.is_list(), r.list);
        EXPECT_EQ(k.automatic(), r.automatic);
        EXPECT_EQ(property_type_from_key(r.key), r.type);
        EXPECT_EQ(k.automatic_value("%Y").has_value(), r.automatic != 0);
    }
    EXPECT_EQ(property_type_from_key("Text"), std::nullopt);
}

TEST(PropertyType, InitialValues) {
    PropertySpec choice{"status", "choice", {"todo", "done"}};
    PropertySpec none{"x", "text", {}};
    EXPECT_EQ(property_kind(PropertyType::Checkbox)->initial_value(none, "%Y").text, "false");
    EXPECT_TRUE(property_kind(PropertyType::Tags)->initial_value(none, "%Y").list);
    EXPECT_TRUE(property_kind(PropertyType::List)->initial_value(none, "%Y").items.empty());
    EXPECT_FALSE(property_kind(PropertyType::Choice)->initial_value(none, "%Y").list);
    EXPECT_EQ(property_kind(PropertyType::Choice)->initial_value(choice, "%Y").text, "todo");
    EXPECT_EQ(property_kind(PropertyType::Choice)->initial_value(none, "%Y").text, "");
    EXPECT_EQ(property_kind(PropertyType::Url)->initial_value(none, "%Y").text, "");
    std::string year = property_kind(PropertyType::Created)->initial_value(none, "%Y").text;
    ASSERT_EQ(year.size(), 4u);
    EXPECT_GE(std::stoi(year), 2024);
}

TEST(PropertyType, PickerEntryFindsKindByKey) {
    EXPECT_TRUE(kind_matches("datetime", property_kind_entry(PropertyType::DateTime)));
    EXPECT_TRUE(kind_matches("web", property_kind_entry(PropertyType::Url)));
    EXPECT_FALSE(kind_matches("web", property_kind_entry(PropertyType::Link)));
}

}  // namespace
}  // namespace tavrik
