#include <gtest/gtest.h>

#include "ui/kit/paint/icon_names.h"
#include "ui/views/property_types/property_type.h"

namespace tavrik {
namespace {

TEST(PropertyType, RegistryTable) {
    struct Row {
        const char* name;
        const char* label;
        const char* icon;
        const char* group;
        bool list;
        AutoKind automatic;
    } rows[] = {
        {"text", "Text", "text", "basic", false, AutoKind::None},
        {"number", "Number", "number", "basic", false, AutoKind::None},
        {"checkbox", "Checkbox", "check", "basic", false, AutoKind::None},
        {"date", "Date", "calendar", "dates", false, AutoKind::None},
        {"datetime", "Date and time", "calendar", "dates", false, AutoKind::None},
        {"list", "List", "list", "lists", true, AutoKind::None},
        {"tags", "Tags", "tag", "lists", true, AutoKind::None},
        {"link", "Link to a note", "link", "links", false, AutoKind::None},
        {"url", "Web address", "link", "links", false, AutoKind::None},
        {"color", "Color", "appearance", "other", false, AutoKind::None},
        {"icon", "Icon", "bulb", "other", false, AutoKind::None},
        {"choice", "Choice", "list", "other", false, AutoKind::None},
        {"created", "Created", "calendar", "automatic", false, AutoKind::Created},
        {"updated", "Updated", "clock", "automatic", false, AutoKind::Updated},
    };
    const PropertyTypes types = property_types();
    ASSERT_EQ(types.size(), 14u);
    for (std::size_t i = 0; i < 14; ++i) {
        const Row& r = rows[i];
        const PropertyType& t = *types[i];
        EXPECT_EQ(t.name(), r.name);
        EXPECT_EQ(t.label(), r.label);
        EXPECT_EQ(builtin_icon_name(t.icon()), r.icon) << r.name;
        EXPECT_EQ(t.group(), r.group);
        EXPECT_EQ(t.is_list(), r.list);
        EXPECT_EQ(t.auto_kind(), r.automatic);
        EXPECT_EQ(t.auto_value("%Y").has_value(), r.automatic != AutoKind::None);
        EXPECT_EQ(&find_property_type(types, r.name), &t);
    }
    // A word no type has, or one in other letter case, falls back to text.
    EXPECT_EQ(find_property_type(types, "Text").name(), "text");
    EXPECT_EQ(find_property_type(types, "stars").name(), "text");
    EXPECT_EQ(find_property_type(types, "").name(), "text");
}

TEST(PropertyType, InitialValues) {
    const PropertySpec choice{"status", "choice", {"todo", "done"}};
    const PropertySpec none{"x", "text", {}};
    const PropertyTypes& types = builtin_property_types();
    auto initial = [&](std::string_view word, const PropertySpec* spec) {
        return find_property_type(types, word).initial_value(spec, "%Y");
    };
    EXPECT_EQ(initial("checkbox", &none), PropertyValue::text("false"));
    EXPECT_EQ(initial("tags", &none), PropertyValue::list({}));
    EXPECT_EQ(initial("list", nullptr), PropertyValue::list({}));
    EXPECT_EQ(initial("choice", &choice), PropertyValue::text("todo"));
    EXPECT_EQ(initial("choice", &none), PropertyValue::text(""));
    EXPECT_EQ(initial("choice", nullptr), PropertyValue::text(""));
    EXPECT_EQ(initial("url", &none), PropertyValue::text(""));
    EXPECT_EQ(initial("number", &none), PropertyValue::text(""));
    // The automatic types stamp the current time at once, through the pattern.
    for (std::string_view word : {"created", "updated"}) {
        const PropertyValue v = initial(word, nullptr);
        const auto* text = std::get_if<PropertyValue::Text>(&v.value);
        ASSERT_TRUE(text);
        ASSERT_EQ(text->text.size(), 4u);
        EXPECT_GE(std::stoi(text->text), 2024);
    }
    EXPECT_EQ(automatic_property_value(AutoKind::None, "%Y"), std::nullopt);
    EXPECT_EQ(automatic_property_value(AutoKind::Updated, "%Y")->size(), 4u);
}

TEST(PropertyType, PickerEntryFindsTypeByWordOrLabel) {
    const PropertyTypes& types = builtin_property_types();
    EXPECT_TRUE(kind_matches("datetime", property_kind_entry(find_property_type(types, "datetime"))));
    EXPECT_TRUE(kind_matches("web", property_kind_entry(find_property_type(types, "url"))));
    EXPECT_FALSE(kind_matches("web", property_kind_entry(find_property_type(types, "link"))));
}

}  // namespace
}  // namespace tavrik
