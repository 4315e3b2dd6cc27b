#include "core/vault/note_scan.h"

#include <gtest/gtest.h>

#include "fs/mem_fs.h"

namespace tavrik {
namespace {

TEST(NoteScan, ReadsNotesOfTheVaultOnly) {
    auto fs = MemFs::empty();
    ASSERT_TRUE(fs->write("a.md", "# Title").ok());
    ASSERT_TRUE(fs->write("bad.md", "\xFF").ok());
    auto scan = scan_note_file(*fs, [](std::string text) { return text.size(); });
    EXPECT_EQ(scan("/in-memory/a.md"), 7u);
    EXPECT_EQ(scan("/in-memory/bad.md"), std::nullopt);      // not UTF-8 text
    EXPECT_EQ(scan("/in-memory/missing.md"), std::nullopt);  // vanished since the tree was read
    EXPECT_EQ(scan("/elsewhere/a.md"), std::nullopt);        // outside the vault
    EXPECT_EQ(scan("/in-memory"), std::nullopt);
}

}  // namespace
}  // namespace tavrik
