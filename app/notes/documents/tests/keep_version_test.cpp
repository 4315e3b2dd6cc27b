// When a written note becomes a kept version.
#include "app/notes/documents/keep_version.h"

#include <gtest/gtest.h>

#include "core/history/history_object.h"
#include "fs/mem_fs.h"

namespace tavrik {
namespace {

struct KeepVersionTest : ::testing::Test {
    std::shared_ptr<MemFs> fs = std::make_shared<MemFs>("/vault");
    HistoryStore store = HistoryStore::open(fs, "desk");
    const std::vector<std::string> keys{"updated"};

    KeptVersion keep(std::string_view text, std::uint64_t now, bool force = false) {
        Result<KeptVersion> kept = keep_version(store, "a.md", text, now, force, keys);
        EXPECT_TRUE(kept) << kept.error();
        return kept ? *kept : KeptVersion::NotKept;
    }
};

TEST_F(KeepVersionTest, AtMostOneVersionPerFiveMinutesUnlessForced) {
    struct Case {
        std::uint64_t after;
        bool force;
        KeptVersion expected;
    };
    const Case cases[] = {
        {200, false, KeptVersion::NotKept},
        {299, false, KeptVersion::NotKept},
        {300, false, KeptVersion::Kept},
        {200, true, KeptVersion::Kept},
        {0, true, KeptVersion::Kept},
    };
    int n = 0;
    for (const Case& c : cases) {
        fs = std::make_shared<MemFs>("/vault");
        store = HistoryStore::open(fs, "desk");
        ASSERT_EQ(keep("one\n", 1000), KeptVersion::Kept);
        EXPECT_EQ(keep("two " + std::to_string(++n) + "\n", 1000 + c.after, c.force), c.expected)
            << c.after << " " << c.force;
    }
}

TEST_F(KeepVersionTest, OnlyTheAutomaticPropertiesChangingKeepsNothing) {
    ASSERT_EQ(keep("---\nupdated: 1\ntitle: T\n---\nbody\n", 1000), KeptVersion::Kept);
    EXPECT_EQ(keep("---\nupdated: 2\ntitle: T\n---\nbody\n", 5000), KeptVersion::NotKept);
    EXPECT_EQ(keep("---\nupdated: 2\ntitle: U\n---\nbody\n", 5000), KeptVersion::Kept);
    // Over 4 MiB nothing is kept, forced or not.
    EXPECT_EQ(keep(std::string(4 * 1024 * 1024 + 1, 'x'), 9000, true), KeptVersion::NotKept);
    EXPECT_EQ(store.list_versions("a.md").size(), 2u);
}

TEST_F(KeepVersionTest, PatchesChainAtMostNineteenDeepAndTheFirstHasNoParent) {
    std::string text;
    for (int i = 0; i < 41; ++i) {
        text += "line " + std::to_string(i) + "\n";
        ASSERT_EQ(keep(text, 1000 + 300 * static_cast<std::uint64_t>(i)), KeptVersion::Kept) << i;
    }
    const std::vector<VersionEntry> versions = store.list_versions("a.md");
    ASSERT_EQ(versions.size(), 41u);
    EXPECT_FALSE(versions[0].parent);
    for (std::size_t i = 0; i < versions.size(); ++i) {
        std::optional<HistoryObject> object = store.read_object(versions[i].object);
        ASSERT_TRUE(object) << i;
        // Whole at 0, 20 and 40; patches 1 to 19 deep between them.
        EXPECT_EQ(object->whole() != nullptr, i % 20 == 0) << i;
        if (const HistoryObject::Patch* patch = object->patch()) {
            EXPECT_EQ(patch->depth, i % 20) << i;
        }
        TextCache cache;
        EXPECT_TRUE(store.read_version_text(versions[i], cache)) << i;
    }
}

}  // namespace
}  // namespace tavrik
