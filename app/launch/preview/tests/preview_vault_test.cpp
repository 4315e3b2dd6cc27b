// A preview's own folder: removed once the window is gone, and what a killed preview left is
// swept by the next one, never anything else.
#include "app/launch/preview/preview_vault.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "shared/private_temp_dir.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended.
pid_t ended_pid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(PreviewVault, SweepTakesOnlyFoldersOfEndedPreviews) {
    Result<fs::path> made = private_temp_dir("preview-sweep");
    ASSERT_TRUE(made.ok());
    const fs::path root = *made;
    const std::string dead = std::to_string(ended_pid());
    const std::string alive = std::to_string(::getpid());
    const fs::path left = root / ("tavrik-preview-" + dead + "-00ff00ff00ff00ff-Ab12Cd");
    fs::create_directories(left / "Notes");
    std::ofstream(left / "Notes" / "Reading log.md") << "# Reading log\n";
    const fs::path running = root / ("tavrik-preview-" + alive + "-00ff00ff00ff00ff-Xy34Zw");
    fs::create_directories(running);
    const fs::path unnamed = root / "tavrik-preview-notapid-1";
    fs::create_directories(unnamed);
    const fs::path other = root / ("other-" + dead + "-1");
    fs::create_directories(other);
    // A link with a preview's name is never followed nor removed with its target.
    const fs::path target = root / "target";
    fs::create_directories(target);
    std::ofstream(target / "keep.md") << "keep\n";
    const fs::path link = root / ("tavrik-preview-" + dead + "-link");
    fs::create_directory_symlink(target, link);
    const fs::path file = root / ("tavrik-preview-" + dead + "-file");
    std::ofstream(file) << "x";

    EXPECT_EQ(sweep_stale_preview_folders(root), 1u);
    EXPECT_FALSE(fs::exists(left));
    for (const fs::path& kept : {running, unnamed, other, target / "keep.md", file}) {
        EXPECT_TRUE(fs::exists(kept)) << kept;
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(sweep_stale_preview_folders(root / "missing"), 0u);
    fs::remove_all(root);
}

TEST(PreviewVault, TheFolderGoesWhenThePreviewEnds) {
    PreviewScene scene;
    scene.kind = SceneKind::Markdown;
    Result<PreviewVault> made = make_preview_vault(scene, false, 1'800'000'000);
    ASSERT_TRUE(made.ok());
    EXPECT_TRUE(made->folder.filename().string().starts_with("tavrik-preview-" + std::to_string(::getpid()) + "-"));
    EXPECT_EQ(made->folder.parent_path(), private_temp_root());
    ASSERT_FALSE(made->written.empty());
    EXPECT_TRUE(fs::exists(made->written.front()));
    remove_preview_folder();
    EXPECT_FALSE(fs::exists(made->folder));
    remove_preview_folder();  // nothing left to remove
}

}  // namespace
}  // namespace tavrik
