#include "shared/config_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace tavrik {
namespace {

struct EnvCase {
    const char* name;
    std::optional<std::string> appdata;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::optional<std::string> multi;
    std::string want;
};

void set_or_unset(const char* var, const std::optional<std::string>& value) {
    if (value) ::setenv(var, value->c_str(), 1);
    else ::unsetenv(var);
}

TEST(ConfigDir, FollowsTheEnvironmentInOrder) {
    const EnvCase cases[] = {
        {"appdata wins", "/ad", "/xdg", "/home/u", std::nullopt, "/ad/tavrik"},
        {"absolute xdg", std::nullopt, "/xdg", "/home/u", std::nullopt, "/xdg/tavrik"},
        {"relative xdg is ignored", std::nullopt, "rel/xdg", "/home/u", std::nullopt, "/home/u/.config/tavrik"},
        {"empty xdg is ignored", std::nullopt, "", "/home/u", std::nullopt, "/home/u/.config/tavrik"},
        {"home", std::nullopt, std::nullopt, "/home/u", std::nullopt, "/home/u/.config/tavrik"},
        {"empty appdata is ignored", "", "/xdg", "/home/u", std::nullopt, "/xdg/tavrik"},
        {"named instance", std::nullopt, "/xdg", "/home/u", "x_Y-9", "/xdg/tavrik-x_Y-9"},
    };
    for (const EnvCase& c : cases) {
        set_or_unset("APPDATA", c.appdata);
        set_or_unset("XDG_CONFIG_HOME", c.xdg);
        set_or_unset("HOME", c.home);
        forget_multi_name_for_tests();
        if (c.multi) {
            ASSERT_TRUE(set_multi_name(*c.multi)) << c.name;
        }
        std::optional<std::filesystem::path> dir = config_dir();
        ASSERT_TRUE(dir) << c.name;
        EXPECT_EQ(dir->string(), c.want) << c.name;
    }
    forget_multi_name_for_tests();
}

TEST(ConfigDir, MultiNamesAreCheckedAndKeptOnce) {
    const std::pair<std::string, bool> names[] = {
        {"2", true},
        {"x_Y-9", true},
        {std::string(32, 'a'), true},
        {std::string(33, 'a'), false},
        {"", false},
        {"a.b", false},
        {"../up", false},
        {"sp ace", false},
        {"\xc3\xa9t\xc3\xa9", false},
    };
    for (const auto& [name, ok] : names) {
        forget_multi_name_for_tests();
        EXPECT_EQ(set_multi_name(name), ok) << name;
        EXPECT_EQ(multi_name().has_value(), ok) << name;
    }
    forget_multi_name_for_tests();
    ASSERT_TRUE(set_multi_name("one"));
    EXPECT_FALSE(set_multi_name("two"));
    EXPECT_EQ(multi_name(), "one");
    forget_multi_name_for_tests();
}

TEST(ConfigDir, DefaultVaultIsNotesInTheHome) {
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(default_vault_dir()->string(), "/home/u/Notes");
}

}  // namespace
}  // namespace tavrik
