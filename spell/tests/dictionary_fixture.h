#pragma once
// A private folder for dictionary files written byte for byte, removed with the fixture.

#include "shared/private_temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tavrik::test {

class DictionaryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        auto dir = private_temp_dir("tavrik-spell-test");
        ASSERT_TRUE(dir.ok());
        folder = *dir;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string write(const std::string& name, std::string_view bytes) {
        const auto path = folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    // `<stem>.aff` and `<stem>.dic`; the `.aff`'s path.
    std::string write_pair(const std::string& stem, std::string_view aff, std::string_view dic) {
        write(stem + ".dic", dic);
        return write(stem + ".aff", aff);
    }

    std::filesystem::path folder;
};

}  // namespace tavrik::test
