#include <gtest/gtest.h>

#include "plugin/reach/reach_rules.h"

using namespace tavrik;

TEST(PluginPaths, InsideTheFolder) {
    for (std::string inside : {"a/b.png", "a b/ü.txt", "a/.../b", "x"})
        EXPECT_TRUE(is_path_inside_folder(inside)) << inside;
    for (std::string outside : std::vector<std::string>{"", "/a", "a/", "a//b", "./a", "a/./b", "a/../b", "..", ".", "C:/a", "a\\b",
                                std::string("a\0b", 3), "a\nb"})
        EXPECT_FALSE(is_path_inside_folder(outside)) << outside;
}

TEST(PluginPaths, LowercaseExtension) {
    struct Case {
        std::string path;
        std::optional<std::string> ext;
    } cases[] = {
        {"icons/Logo.SVG", "svg"}, {"a.tar.gz", "gz"}, {"a.b/c", std::nullopt},
        {"a/b.", std::nullopt},    {"a/.hidden", "hidden"}, {"plain", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(lowercase_extension(c.path), c.ext) << c.path;
}
