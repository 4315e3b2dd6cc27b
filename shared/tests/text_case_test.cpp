#include "shared/text_case.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <string>
#include <vector>

namespace tavrik {
namespace {

// The user's language must not change how text folds: under a Turkish default locale "I"
// still lower-cases to "i", as it does for names, links and search.
TEST(TextCase, RootLocaleWhateverTheUsersLanguage) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale before = icu::Locale::getDefault();
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    struct Case {
        const char* text;
        const char* lower;
    };
    const Case cases[] = {
        {"TITLE I", "title i"},
        {"\xC4\xB0stanbul", "i\xCC\x87stanbul"},             // İ: i + combining dot above
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // final sigma
        {"Stra\xC3\x9F" "e", "stra\xC3\x9F" "e"},
        {"ASCII Only 123", "ascii only 123"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
    };
    for (const Case& c : cases) EXPECT_EQ(lower_text(c.text), c.lower) << c.text;
    EXPECT_EQ(lower_code_points("I\xCE\xA3"), U"i\u03C3");  // no context: plain sigma
    icu::Locale::setDefault(before, status);
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// Names sort by the UTF-8 key exactly as by the code points: one order for a table of names
// in several scripts, cases, a character that lowers to ASCII and a byte that isn't UTF-8.
TEST(LowerCodePoints, TheUtf8KeyOrdersAsTheCodePointsDo) {
    const std::vector<std::string> names = {
        "Note 10", "note 9", "NOTE 1", "Notes", "\xE2\x84\xAA" "elvin", "kelvin", "Kelvin",
        "\xC4\xB0stanbul", "istanbul", "Stra\xC3\x9F" "e", "strasse", "\xCE\xA3\xCE\x99\xCE\xA3",
        "\xCF\x83\xCE\xB9\xCF\x82", "\xF0\x9F\x93\x9D notes", "\xE6\x97\xA5\xE8\xA8\x98", "bad \xFF byte",
        "bad \xEF\xBF\xBD byte", "", "a", "A", "~tilde", "\x7F"};
    for (const std::string& a : names) {
        for (const std::string& b : names) {
            EXPECT_EQ(lower_code_points_utf8(a) < lower_code_points_utf8(b), lower_code_points(a) < lower_code_points(b))
                << a << " | " << b;
            EXPECT_EQ(lower_code_points_utf8(a) == lower_code_points_utf8(b), lower_code_points(a) == lower_code_points(b))
                << a << " | " << b;
        }
    }
    EXPECT_EQ(lower_code_points_utf8("Note 10.MD"), "note 10.md");
}

TEST(UpperText, FullMappingAndFirstCharacter) {
    EXPECT_EQ(upper_text("straße"), "STRASSE");
    EXPECT_EQ(upper_text("navigation"), "NAVIGATION");
    EXPECT_EQ(capitalize_first("ßeta"), "SSeta");
    EXPECT_EQ(capitalize_first("beta channel"), "Beta channel");
    EXPECT_EQ(capitalize_first(""), "");
    EXPECT_EQ(capitalize_first("éa"), "Éa");
}

}  // namespace
}  // namespace tavrik
