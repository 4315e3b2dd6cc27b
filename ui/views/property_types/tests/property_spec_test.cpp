#include <gtest/gtest.h>

#include "ui/views/property_types/property_spec.h"

namespace tavrik {
namespace {

// The property spec with its choices replaced.
PropertySpec with_choices(PropertySpec spec, std::vector<std::string> choices) {
    spec.choices = std::move(choices);
    return spec;
}

TEST(PropertySpecs, ParseTable) {
    struct Case {
        std::string_view text;
        std::vector<PropertySpec> specs;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"status:text,, ,tags", {{"status", "text", {}}, {"tags", "tags", {}}}},
        {"Status:text, status:number", {{"Status", "text", {}}}},
        {"pick:choice= a | |b |", {{"pick", "choice", {"a", "b"}}}},
        {"pick:Choice=x", {{"pick", "choice", {"x"}}}},
        {"due:two words=x", {{"due", "text", {}}}},
        {"tags: =x", {{"tags", "tags", {}}}},
        {"rating:stars", {{"rating", "stars", {}}}},
        {" :text, aliases", {{"aliases", "list", {}}}},
        {"a=b:text", {{"a=b", "text", {}}}},
        {"Aliases:LIST", {{"Aliases", "list", {}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_property_specs(c.text), c.specs) << c.text;
}

TEST(PropertySpecs, FormatAndFixedPoint) {
    EXPECT_EQ(format_property_specs(parse_property_specs("pick:choice= a | |b |,  x")), "pick:choice=a|b, x:text");
    EXPECT_EQ(format_property_specs(parse_property_specs(kDefaultPropertySpecs)), kDefaultPropertySpecs);
    for (std::string_view text : {"a:b=c=d|e, f", "x:text=, y:choice=|", "weird:ty_pe.1-2=a|b"}) {
        std::string once = format_property_specs(parse_property_specs(text));
        EXPECT_EQ(format_property_specs(parse_property_specs(once)), once) << text;
    }
}

TEST(PropertySpecs, TypeFromName) {
    EXPECT_EQ(property_type_from_name("Tag"), "tags");
    EXPECT_EQ(property_type_from_name("ALIASES"), "list");
    EXPECT_EQ(property_type_from_name("cssclasses"), "list");
    EXPECT_EQ(property_type_from_name("color"), "color");
    EXPECT_EQ(property_type_from_name("title"), std::nullopt);
    EXPECT_EQ(spec_from_name("Icon"), (PropertySpec{"Icon", "icon", {}}));
    EXPECT_EQ(new_property_spec("status"), (PropertySpec{"status", "text", {}}));
    EXPECT_TRUE(same_spec_name("Status", "sTATUS"));
    EXPECT_FALSE(same_spec_name("Ärger", "ärger"));
    EXPECT_EQ(with_choices({"stage", "choice", {"old"}}, {"draft", "done"}),
              (PropertySpec{"stage", "choice", {"draft", "done"}}));
}

}  // namespace
}  // namespace tavrik
