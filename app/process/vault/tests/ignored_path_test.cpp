#include "app/process/vault/ignored_path.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(IgnoredPath, StateFolderAndWriteTemporaries) {
    const std::filesystem::path root = "/home/u/Notes";
    struct Case {
        const char* path;
        bool ignored;
    };
    const Case cases[] = {
        {"/home/u/Notes/.tavrik", true},
        {"/home/u/Notes/.tavrik/index.tdx", true},
        {"/home/u/Notes//.tavrik/undo/a.json", true},
        {"/home/u/Notes/.tavrik2/x", false},
        {"/home/u/Notes/.tavrik-old", false},
        {"/home/u/Notes/Projects/.tavrik/x.md", false},
        {"/home/u/Notes/Projects/.plan.md.tavrik-tmp", true},
        {"/home/u/Notes/Projects/plan.md.tavrik-tmp", false},
        {"/home/u/Notes/.tavrik-tmp", true},
        {"/home/u/Notes/.avrik-tmp", false},
        {"/elsewhere/.x.tavrik-tmp", true},
        {"/elsewhere/.tavrik/index.tdx", false},
        {"/home/u/Notes/plan.md", false},
        {"/home/u/Notes/sub/.tavrik-tmp-0123456789abcdef", true},
        {"/home/u/Notes/.tavrik-tmp-notes.md", false},
        {"/home/u/Notes/\xff.tavrik-tmp", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_ignored_vault_path(c.path, root), c.ignored) << c.path;
}

}  // namespace
}  // namespace tavrik
