#include <gtest/gtest.h>

#include "ui/views/property_types/property_inference.h"

namespace tavrik {
namespace {

TEST(PropertyInference, ValueTable) {
    struct Case {
        std::string_view text;
        std::string_view word;
    };
    const Case cases[] = {
        {"1", "number"},
        {"1e3", "number"},
        {"-0.5", "number"},
        {"+2", "number"},
        {".5", "number"},
        {"e", "text"},
        {"+-", "text"},
        {"1.2.3", "text"},
        {"1e", "text"},
        {"2024-01-05", "date"},
        {"2024-02-30", "date"},  // no calendar check
        {"2024-13-01", "text"},
        {"2024-1-5", "text"},
        {"+2024-01-05", "text"},
        {"02024-01-05", "text"},
        {"2024-01-05T10:30", "datetime"},
        {"2024-01-05 10:30:15+02:00", "datetime"},
        {"2024-01-05T1:30", "text"},
        {"10:30 2024-01-05", "text"},
        {"TRUE", "checkbox"},
        {"  false ", "checkbox"},
        {"yes", "text"},
        {"http://x", "url"},
        {"https://example.org/a b", "url"},
        {"https:/example.org", "text"},
        {"[[Home]]", "link"},
        {"[[Home", "text"},
        {"x", "text"},
        {"", "text"},
        {"plain words", "text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(infer_property_type(PropertyValue::text(std::string(c.text))), c.word) << c.text;
    EXPECT_EQ(infer_property_type(PropertyValue::list({"a"})), "list");
    EXPECT_EQ(infer_property_type(PropertyValue::list({})), "list");
    EXPECT_EQ(infer_property_type(PropertyValue::unparsed()), "text");
}

TEST(PropertyInference, DateForms) {
    EXPECT_TRUE(looks_like_date("2024-02-31"));
    EXPECT_TRUE(looks_like_date("0000-12-31"));
    EXPECT_FALSE(looks_like_date("2024-00-10"));
    EXPECT_FALSE(looks_like_date("2024-01-32"));
    EXPECT_FALSE(looks_like_date("2024-01-00"));
    EXPECT_FALSE(looks_like_date("2024-01-05-"));
    EXPECT_FALSE(looks_like_date("2024–01–05"));  // en dashes
    EXPECT_FALSE(looks_like_date("٢٠٢٤-01-05"));  // digits outside ASCII
    EXPECT_TRUE(looks_like_datetime("2024-01-05 10:30"));
    EXPECT_TRUE(looks_like_datetime("2024-01-05T99:99"));  // minutes are not checked
    EXPECT_FALSE(looks_like_datetime("2024-01-05T10:3"));
    EXPECT_FALSE(looks_like_datetime("2024-01-05"));
    EXPECT_TRUE(parses_as_number("Inf"));
    EXPECT_TRUE(parses_as_number("-nan"));
    EXPECT_TRUE(parses_as_number("5."));
    EXPECT_FALSE(parses_as_number("."));
    EXPECT_FALSE(parses_as_number("12abc"));
    EXPECT_FALSE(parses_as_number(" 1"));
}

TEST(PropertyInference, SpecThenNameThenValue) {
    const std::vector<PropertySpec> specs = {
        {"Due", "date", {}},
        {"due", "text", {}},  // the first match wins
        {"stage", "choice", {"a", "b"}},
    };
    const PropertyTypeOf due = property_type_of("DUE", PropertyValue::text("soon"), specs);
    EXPECT_EQ(due.word, "date");
    EXPECT_EQ(due.spec, &specs[0]);
    EXPECT_EQ(property_type_of("stage", PropertyValue::text("a"), specs).spec->choices.size(), 2u);
    // No spec: the name, then the value.
    const PropertyTypeOf aliases = property_type_of("Aliases", PropertyValue::text("one"), specs);
    EXPECT_EQ(aliases.word, "list");
    EXPECT_EQ(aliases.spec, nullptr);
    EXPECT_EQ(property_type_of("when", PropertyValue::text("2024-02-30"), {}).word, "date");
    EXPECT_EQ(property_type_of("when", PropertyValue::text("2024-13-01"), {}).word, "text");
    EXPECT_EQ(property_type_of("title", PropertyValue::text("12"), {}).word, "number");
}

}  // namespace
}  // namespace tavrik
