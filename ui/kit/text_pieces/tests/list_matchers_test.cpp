#include <gtest/gtest.h>

#include "ui/kit/paint/icon_names.h"
#include "ui/kit/text_pieces/list_matchers.h"

namespace tavrik {
namespace {

TEST(ListMatchers, Icons) {
    EXPECT_TRUE(icon_matches("", *builtin_icon("eye")));
    EXPECT_TRUE(icon_matches("", Icon{}));
    EXPECT_TRUE(icon_matches("eye", *builtin_icon("eye")));
    EXPECT_TRUE(icon_matches("eye", *builtin_icon("eye-off")));
    EXPECT_FALSE(icon_matches("eye", *builtin_icon("file")));
    EXPECT_FALSE(icon_matches("EYE", *builtin_icon("eye")));  // the picker lower-cases the query
    EXPECT_FALSE(icon_matches("eye", Icon{}));
}

TEST(ListMatchers, Kinds) {
    const PropertyKindEntry when{"datetime", "Date and Time", Icon{}, "Dates"};
    EXPECT_TRUE(kind_matches("", when));
    EXPECT_TRUE(kind_matches("date and", when));
    EXPECT_TRUE(kind_matches("datetime", when));  // through the key
    EXPECT_FALSE(kind_matches("number", when));
    const PropertyKindEntry greek{"x", "\u0394\u03a3", Icon{}, ""};
    EXPECT_TRUE(kind_matches("\u03b4", greek));
}

TEST(ListMatchers, NewPropertyKeys) {
    const std::string_view present[] = {"tags", "status"};
    const struct {
        const char* key;
        bool ok;
    } cases[] = {
        {"tags", false}, {"a:b", false}, {"#x", false}, {"-x", false},
        {"\"x", false},  {"'x", false},  {"", false},   {"Tags", true},
        {"due", true},   {"x-y", true},  {"x#", true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_new_property_key(c.key, present), c.ok) << c.key;
}

TEST(ListMatchers, LicenceFiles) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"LICENSE", true}, {"license.md", true},   {"Licence.txt", true}, {"COPYING", true},
        {"notice", true},  {"LICENSE-MIT", false}, {"README", false},     {"licenses", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_licence_file(c.name, {}), c.ok) << c.name;
    const std::string_view words[] = {"MIT"};
    EXPECT_TRUE(is_licence_file("LICENSE-MIT", words));
    EXPECT_TRUE(is_licence_file("license-mit.txt", words));
}

}  // namespace
}  // namespace tavrik
