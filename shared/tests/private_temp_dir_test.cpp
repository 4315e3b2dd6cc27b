#include "shared/private_temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace tavrik {
namespace {

TEST(PrivateTempDir, IsUnguessableAndOnlyForThisUser) {
    ::unsetenv("XDG_RUNTIME_DIR");
    Result<std::filesystem::path> a = private_temp_dir("tavrik-preview-1-data");
    Result<std::filesystem::path> b = private_temp_dir("tavrik-preview-1-data");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(a->parent_path(), "/tmp");
    EXPECT_TRUE(a->filename().string().starts_with("tavrik-preview-1-data-"));
    struct stat st{};
    ASSERT_EQ(::stat(a->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::filesystem::remove(*a);
    std::filesystem::remove(*b);
}

TEST(PrivateTempDir, PrefersTheRuntimeFolderAndRefusesPathPrefixes) {
    std::string runtime = "/tmp/tavrik-runtime-XXXXXX";
    ASSERT_NE(::mkdtemp(runtime.data()), nullptr);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    Result<std::filesystem::path> made = private_temp_dir("x");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->parent_path(), runtime);
    ::setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
    EXPECT_EQ(private_temp_dir("x")->parent_path(), "/tmp");
    EXPECT_FALSE(private_temp_dir("../escape"));
    EXPECT_FALSE(private_temp_dir(""));
    std::filesystem::remove_all(runtime);
    ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace tavrik
