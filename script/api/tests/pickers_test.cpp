// Reading inside what the user picked: never out of it, through ".." or a link.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "script/api/pickers.h"
#include "shared/private_temp_dir.h"

namespace tavrik::script::api {
namespace {

namespace fs = std::filesystem;

TEST(Pickers, FilterExtensionsLoseTheirLeadingDots) {
    ValueList list{PlainData(".md"), PlainData("txt"), PlainData("..png"), PlainData(3), PlainData(true),
                   PlainData("."), PlainData(""), PlainData(".tar.gz"), PlainData(".MD")};
    EXPECT_EQ(filter_extensions(list), (std::vector<std::string>{"md", "txt", "png", "tar.gz", "MD"}));
}

TEST(Pickers, ALinkInsideAPickNeverLeadsOut) {
    auto dir = private_temp_dir("picked");
    ASSERT_TRUE(dir);
    fs::create_directories(*dir / "pick" / "inner");
    std::ofstream(*dir / "secret.txt") << "secret";
    std::ofstream(*dir / "pick" / "inner" / "mine.txt") << "mine";
    fs::create_symlink(*dir / "secret.txt", *dir / "pick" / "leak.txt");
    fs::create_directory_symlink(*dir, *dir / "pick" / "up");
    const fs::path pick = *dir / "pick";
    EXPECT_EQ(read_picked_file(pick, "leak.txt").error(), "“leak.txt” leads out of what was picked");
    EXPECT_EQ(read_picked_file(pick, "up/secret.txt").error(), "“up/secret.txt” leads out of what was picked");
    EXPECT_EQ(read_picked_file(pick, "inner/../../secret.txt").error(),
              "“inner/../../secret.txt” isn't a path in what was picked");
    EXPECT_EQ(read_picked_file(pick, "/etc/passwd").error(), "“/etc/passwd” isn't a path in what was picked");
    EXPECT_EQ(**read_picked_file(pick, "inner//mine.txt"), "mine");
    // Links are left out of the listing and not followed.
    EXPECT_EQ(list_picked_paths(pick), std::vector<std::string>{"inner/mine.txt"});
    fs::remove_all(*dir);
}

}  // namespace
}  // namespace tavrik::script::api
