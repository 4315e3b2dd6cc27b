#include "core/history/history_tidy.h"

#include <gtest/gtest.h>

#include "core/history/tests/history_fixture.h"
#include "core/history/version_list.h"

namespace tavrik {
namespace {

constexpr std::uint64_t kGrace = 30 * kDayS;

class TidyTest : public HistoryFixture {
protected:
    std::string object(const HistoryObject& o) {
        auto id = store.write_object(o);
        EXPECT_TRUE(id.ok());
        return id.ok() ? *id : std::string();
    }
    bool present(const std::string& id) {
        return fs->exists(*store.vault_path(object_path(store.history_root, id)));
    }
    std::string record() { return read(".tavrik/history/unused.dev1"); }
};

TEST_F(TidyTest, EmptyStoreWritesOnlyTheTidiedLineAndWaitsADay) {
    EXPECT_EQ(*maybe_tidy(store, 1000), 0u);
    EXPECT_EQ(record(), "tidied\t1000\n");
    EXPECT_EQ(*maybe_tidy(store, 1000 + kDayS - 1), 0u);
    EXPECT_EQ(record(), "tidied\t1000\n");  // skipped within the day
    EXPECT_EQ(*maybe_tidy(store, 1000 + kDayS), 0u);
    EXPECT_EQ(record(), "tidied\t" + std::to_string(1000 + kDayS) + "\n");
}

TEST_F(TidyTest, UnreachableObjectGoesAfterThirtyDaysNotASecondEarlier) {
    const std::string lost = object({HistoryObject::Whole{"lost\n"}});
    const std::uint64_t t0 = 5'000'000;
    struct Step {
        std::uint64_t now;
        std::uint64_t removed;
        bool still_there;
    };
    const std::vector<Step> steps = {
        {t0, 0, true},
        {t0 + kGrace - 1, 0, true},
        {t0 + kGrace, 1, false},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(*tidy_history(store, step.now), step.removed) << step.now - t0;
        EXPECT_EQ(present(lost), step.still_there) << step.now - t0;
    }
    EXPECT_EQ(record(), "tidied\t" + std::to_string(t0 + kGrace) + "\n");
}

TEST_F(TidyTest, FirstSeenTimeIsKeptAcrossTidies) {
    const std::string lost = object({HistoryObject::Whole{"lost\n"}});
    ASSERT_TRUE(tidy_history(store, 100).ok());
    EXPECT_EQ(record(), "tidied\t100\n" + lost + "\t100\n");
    ASSERT_TRUE(tidy_history(store, 200).ok());
    EXPECT_EQ(record(), "tidied\t200\n" + lost + "\t100\n");
}

TEST_F(TidyTest, ReachablePatchKeepsItsWholeChainAlive) {
    const std::string whole = object({HistoryObject::Whole{"a\n"}});
    std::string id = whole;
    std::vector<std::string> chain{whole};
    std::string text = "a\n";
    for (int i = 1; i <= 25; ++i) {
        const std::string next = text + std::to_string(i) + "\n";
        id = object({HistoryObject::Patch{id, static_cast<std::uint64_t>(i), make_patch(text, next)}});
        chain.push_back(id);
        text = next;
    }
    write(".tavrik/history/notes/deep/n.md.other.log",
          "10\t" + id + "\t" + object_id(text) + "\t-\n");
    EXPECT_EQ(*tidy_history(store, 100 * kGrace), 0u);
    EXPECT_EQ(*tidy_history(store, 200 * kGrace), 0u);
    for (const auto& c : chain) EXPECT_TRUE(present(c));
}

TEST_F(TidyTest, ObjectBecomingReachableAgainLeavesTheRecord) {
    const std::string id = object({HistoryObject::Whole{"back\n"}});
    ASSERT_TRUE(tidy_history(store, 100).ok());
    write(".tavrik/history/notes/n.md.dev2.log", "50\t" + id + "\td\t-\n");
    ASSERT_TRUE(tidy_history(store, 200).ok());
    EXPECT_EQ(record(), "tidied\t200\n");
    ASSERT_TRUE(fs->remove(".tavrik/history/notes/n.md.dev2.log").ok());
    ASSERT_TRUE(tidy_history(store, 300).ok());
    EXPECT_EQ(record(), "tidied\t300\n" + id + "\t300\n");  // starts over
}

TEST_F(TidyTest, DamagedListLineDoesNotHideItsNeighbours) {
    // Text that doesn't read, and bytes that aren't even UTF-8 (a crash's garbage).
    for (const std::string& damage : {std::string("not a line"), std::string("\xff\xfe\x01")}) {
        fs = std::shared_ptr<MemFs>(MemFs::empty());
        store = HistoryStore::open(fs, "dev1");
        const std::string before = object({HistoryObject::Whole{"1\n"}});
        const std::string after = object({HistoryObject::Whole{"2\n"}});
        write(".tavrik/history/notes/n.md.dev1.log",
              "1\t" + before + "\td\t-\n" + damage + "\n3\t" + after + "\td\t-\n" + damage);
        EXPECT_EQ(*tidy_history(store, 10 * kGrace), 0u);
        EXPECT_EQ(*tidy_history(store, 20 * kGrace), 0u);
        EXPECT_TRUE(present(before));
        EXPECT_TRUE(present(after));
    }
}

TEST_F(TidyTest, ForeignNamesUnderObjectsAreLeftAlone) {
    write(".tavrik/history/objects/ab/readme.txt", "x");
    write(".tavrik/history/objects/ab/ABCDEF0123456789ABCDEF012345678", "31 digits");
    const std::string upper = "ABCDEF0123456789ABCDEF0123456789";
    write(".tavrik/history/objects/AB/" + upper, "W\n");
    ASSERT_TRUE(tidy_history(store, 100).ok());
    EXPECT_EQ(record(), "tidied\t100\n" + upper + "\t100\n");
    EXPECT_EQ(*tidy_history(store, 100 + kGrace), 1u);
    EXPECT_TRUE(fs->exists(".tavrik/history/objects/ab/readme.txt"));
}

TEST_F(TidyTest, RecordTableOfReadableLines) {
    const auto record = parse_tidy_record("tidied\t5\nid1\t10\nbad line\nid2\tx\nid1\t+20\r\n\n");
    EXPECT_EQ(record.size(), 2u);
    EXPECT_EQ(record.at("tidied"), 5u);
    EXPECT_EQ(record.at("id1"), 20u);
}

// A vault whose list cannot be read: the tidy stops with that error and removes nothing.
class UnreadableListFs : public ForwardingFs {
public:
    FsResult<std::string> read(std::string_view path) override {
        if (path.find("/notes/") != std::string_view::npos) return fs_other("device not ready");
        return ForwardingFs::read(path);
    }
};

TEST(TidyErrors, UnreadableListStopsBeforeAnythingIsRemoved) {
    auto fs = std::make_shared<UnreadableListFs>();
    const auto store = HistoryStore::open(fs, "dev1");
    const auto id = store.write_object({HistoryObject::Whole{"old\n"}});
    ASSERT_TRUE(fs->write(".tavrik/history/notes/n.md.dev1.log", "x").ok());
    ASSERT_TRUE(fs->write(".tavrik/history/unused.dev1", "tidied\t0\n" + *id + "\t0\n").ok());
    const auto tidied = tidy_history(store, 100 * kGrace);
    ASSERT_FALSE(tidied.ok());
    EXPECT_EQ(tidied.error(), "device not ready");
    EXPECT_TRUE(fs->exists(*store.vault_path(object_path(store.history_root, *id))));
}

}  // namespace
}  // namespace tavrik
