#include "plugin/looks/looks_check.h"

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

ColorSpec color(std::string name, std::optional<std::string> follows = std::nullopt) {
    ColorSpec c{std::move(name), "Label"};
    if (follows) c.follows = follows;
    else { c.dark = "#000"; c.light = "#fff"; }
    return c;
}

SyntaxSpec syntax(std::string name, std::string open = "==", std::string close = "==") {
    return SyntaxSpec{std::move(name), std::move(open), std::move(close)};
}

}  // namespace

TEST(LooksCheck, Colors) {
    ColorSpec only_dark{"d", "D", "#123"};
    ColorSpec bad_values{"v", "V", "112233", "#1234"};
    ColorSpec ok_values{"ok", "OK", "#123", "#112233aa"};
    std::vector<ColorSpec> colors{color("accent-2"), color("Accent"), color("a b"), color(""), color(std::string(33, 'a')),
                                  only_dark, bad_values, ok_values, color("self", "self"), color("x", "nowhere"),
                                  ColorSpec{"nolabel", " ", "#000", "#000"}, color("accent-2")};
    EXPECT_EQ(check_looks({}, colors),
              (std::vector<std::string>{
                  "color “Accent”: a name is lowercase letters, digits, - and _",
                  "color “a b”: a name is lowercase letters, digits, - and _",
                  "color “”: a name is lowercase letters, digits, - and _",
                  "color “" + std::string(33, 'a') + "”: a name is lowercase letters, digits, - and _",
                  "color “d” needs both dark and light, or follows",
                  "color “v”: “112233” isn't #rrggbb",
                  "color “v”: “#1234” isn't #rrggbb",
                  "color “self” can't follow “self”",
                  "color “nolabel” has no label",
                  "there are two colors called “accent-2”",
              }));
}

TEST(LooksCheck, FollowCirclesAreReportedOnceFromTheSmallestName) {
    EXPECT_EQ(check_looks({}, {color("b", "a"), color("a", "b")}),
              std::vector<std::string>{"colors “a”, “b” follow each other round, and none of them has a color"});
    EXPECT_EQ(check_looks({}, {color("c", "a"), color("b", "c"), color("a", "b")}),
              std::vector<std::string>{"colors “a”, “b”, “c” follow each other round, and none of them has a color"});
    // A tail leading into a circle is not a circle of its own.
    EXPECT_EQ(check_looks({}, {color("z", "m"), color("m", "n"), color("n", "m")}),
              std::vector<std::string>{"colors “m”, “n” follow each other round, and none of them has a color"});
}

TEST(LooksCheck, SyntaxAndLimits) {
    std::vector<SyntaxSpec> s(17, syntax("s"));
    for (std::size_t i = 0; i < s.size(); ++i) s[i].name = "s" + std::to_string(i);
    EXPECT_EQ(check_looks(s, {}), std::vector<std::string>{"it adds 17 kinds of syntax; 16 at most"});
    s.pop_back();
    EXPECT_TRUE(check_looks(s, {}).empty());

    SyntaxSpec colored = syntax("c");
    colored.color = "accent";
    colored.background = "#ff0000";
    SyntaxSpec bad_color = syntax("bc");
    bad_color.color = "red#1";
    EXPECT_EQ(check_looks({colored, syntax("g", "«", "»"), syntax("l", "ab", "=="), syntax("w", "= =", "=="),
                           syntax("e", "", "=="), syntax("n", "=========", "=="), bad_color, syntax("g")},
                          {}),
              (std::vector<std::string>{
                  "syntax “l”: open “ab” must be 1 to 8 characters, no spaces, not only letters and digits",
                  "syntax “w”: open “= =” must be 1 to 8 characters, no spaces, not only letters and digits",
                  "syntax “e”: open “” must be 1 to 8 characters, no spaces, not only letters and digits",
                  "syntax “n”: open “=========” must be 1 to 8 characters, no spaces, not only letters and digits",
                  "syntax “bc”: “red#1” isn't a color",
                  "there are two kinds of syntax called “g”",
              }));
}
