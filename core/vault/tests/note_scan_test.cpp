#include "core/vault/note_scan.h"

#include <gtest/gtest.h>

#include "fs/mem_fs.h"

namespace tavrik {
namespace {

TEST(NoteScan, ReadsNotesOfTheVaultOnly) {
    auto fs = MemFs::empty();
    ASSERT_TRUE(fs->write("a.md", "# Title").ok());
    ASSERT_TRUE(fs->write("bad.md", "\xFF").ok());
    EXPECT_EQ(read_scanned_note(*fs, "/in-memory/a.md"), "# Title");
    EXPECT_EQ(read_scanned_note(*fs, "/in-memory/bad.md"), std::nullopt);      // not UTF-8 text
    EXPECT_EQ(read_scanned_note(*fs, "/in-memory/missing.md"), std::nullopt);  // vanished since the tree was read
    EXPECT_EQ(read_scanned_note(*fs, "/elsewhere/a.md"), std::nullopt);        // outside the vault
    EXPECT_EQ(read_scanned_note(*fs, "/in-memory"), std::nullopt);
}

}  // namespace
}  // namespace tavrik
