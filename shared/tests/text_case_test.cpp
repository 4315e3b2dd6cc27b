#include "shared/text_case.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <string>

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
