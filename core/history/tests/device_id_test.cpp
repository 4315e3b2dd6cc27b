#include "core/history/device_id.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tavrik {
namespace {

TEST(DeviceId, OnlySixteenHexDigitsAreAccepted) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"0123abcd0123abcd", "0123abcd0123abcd"},
        {"  0123abcd0123abcd\n", "0123abcd0123abcd"},
        {"0123ABCD0123abcd", "0123ABCD0123abcd"},
        {"0123abcd0123abc", std::nullopt},
        {"0123abcd0123abcde", std::nullopt},
        {"../../../etc/pas", std::nullopt},
        {"0123abcd.123abcd", std::nullopt},
        {"0123abcd/123abcd", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, id] : cases) EXPECT_EQ(parse_device_id(text), id) << text;
}

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(DeviceId, MadeWhenMissingOrInvalidAndKeptAfterwards) {
    const auto home = std::filesystem::temp_directory_path() /
                      ("device_id_" + std::to_string(::getpid())) / "config";
    std::filesystem::remove_all(home.parent_path());
    const auto file = home / "device";

    const std::string made = load_device_id(file);
    EXPECT_TRUE(parse_device_id(made).has_value());
    EXPECT_EQ(slurp(file), made);
    EXPECT_EQ(load_device_id(file), made);

    std::ofstream(file) << "not/a device\n";
    const std::string replaced = load_device_id(file);
    EXPECT_TRUE(parse_device_id(replaced).has_value());
    EXPECT_EQ(slurp(file), replaced);

    std::ofstream(file) << "ffffeeeeddddcccc\r\n";
    EXPECT_EQ(load_device_id(file), "ffffeeeeddddcccc");
    std::filesystem::remove_all(home.parent_path());
}

}  // namespace
}  // namespace tavrik
