#include "core/history/note_lineage.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/history/tests/history_fixture.h"
#include "core/history/version_list.h"

namespace tavrik {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(MoveLine, ReaderTable) {
    struct Case {
        const char* name;
        const char* line;
        std::optional<MoveRecord> record;
    };
    const std::vector<Case> cases = {
        {"three fields", "100\ta.md\tb.md", MoveRecord{"a.md", 100, "b.md"}},
        {"fourth field ignored", "100\ta.md\tb.md\textra", MoveRecord{"a.md", 100, "b.md"}},
        {"empty paths", "7\t\t", MoveRecord{"", 7, ""}},
        {"missing second tab", "100\ta.md", std::nullopt},
        {"non-numeric time", "soon\ta.md\tb.md", std::nullopt},
        {"lone plus", "+\ta\tb", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_move_line(c.line), c.record) << c.name;
    EXPECT_EQ(format_move_line({"a", 5, "b"}), "5\ta\tb\n");
    EXPECT_EQ(slash_path("Trips\\Rome.md"), "Trips/Rome.md");
}

using LineageTest = HistoryFixture;

TEST_F(LineageTest, RenameEndsTheOldWindow) {
    ASSERT_TRUE(store.record_move("a.md", "b.md", 100).ok());
    EXPECT_EQ(read(".tavrik/history/moves/dev1.log"), "100\ta.md\tb.md\n");
    EXPECT_EQ(note_lineage(store, "b.md"),
              (std::vector<LineageItem>{{"b.md", 0, kMax}, {"a.md", 0, 100}}));
    EXPECT_EQ(note_lineage(store, "a.md"), (std::vector<LineageItem>{{"a.md", 100, kMax}}));
}

TEST_F(LineageTest, FolderMoveCarriesItsNotes) {
    ASSERT_TRUE(store.record_move("Trips", "Old/Trips", 200).ok());
    EXPECT_EQ(note_lineage(store, "Old/Trips/Rome.md"),
              (std::vector<LineageItem>{{"Old/Trips/Rome.md", 0, kMax}, {"Trips/Rome.md", 0, 200}}));
    // A sibling whose name only begins with the folder's is not carried.
    EXPECT_EQ(note_lineage(store, "Old/Trips2/x.md").size(), 1u);
}

TEST_F(LineageTest, BackAndForthFindsEveryVersionOnce) {
    ASSERT_TRUE(store.record_move("a", "b", 100).ok());
    ASSERT_TRUE(other_device("dev2").record_move("b", "a", 200).ok());
    EXPECT_EQ(note_lineage(store, "a"),
              (std::vector<LineageItem>{{"a", 100, kMax}, {"b", 0, 200}, {"a", 0, 100}}));

    write(".tavrik/history/notes/a.dev1.log", "50\to1\td1\t-\n250\to3\td3\t-\n");
    write(".tavrik/history/notes/b.dev1.log", "150\to2\td2\t-\n");
    std::vector<std::string> objects;
    for (const auto& v : store.list_versions("a")) objects.push_back(v.object);
    EXPECT_EQ(objects, (std::vector<std::string>{"o1", "o2", "o3"}));
}

TEST_F(LineageTest, LongRenameChainStopsAtTheItemLimit) {
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(store.record_move("n" + std::to_string(i), "n" + std::to_string(i + 1),
                                      static_cast<std::uint64_t>(10 + i)).ok());
    }
    const auto items = note_lineage(store, "n100");
    EXPECT_EQ(items.size(), kMaxLineageItems);
    EXPECT_EQ(items.back().path, "n37");
}

TEST_F(LineageTest, MalformedMoveLinesAreSkipped) {
    write(".tavrik/history/moves/dev9.log",
          "100\ta.md\n"
          "x\ta.md\tb.md\n"
          "300\tc.md\tb.md\tfourth\r\n");
    EXPECT_EQ(note_lineage(store, "b.md"),
              (std::vector<LineageItem>{{"b.md", 0, kMax}, {"c.md", 0, 300}}));
}

TEST_F(LineageTest, TrashMarkerEndsTheWindowAndANewNoteStartsClean) {
    ASSERT_TRUE(*store.save_version("Trips/Rome.md", "old\n", 1000, false));
    ASSERT_TRUE(store.record_trash("Trips/Rome.md", 1700000000).ok());
    EXPECT_EQ(read(".tavrik/history/moves/dev1.log"),
              "1700000000\tTrips/Rome.md\t.trash/1700000000/Trips/Rome.md\n");
    EXPECT_TRUE(store.list_versions("Trips/Rome.md").empty());
    ASSERT_TRUE(*store.save_version("Trips/Rome.md", "new\n", 1700000500, false));
    EXPECT_EQ(store.list_versions("Trips/Rome.md").size(), 1u);
}

TEST_F(LineageTest, RenameKeepsVersionsAndConvertsTheOldSingleFileFirst) {
    ASSERT_TRUE(*store.save_version("a.md", "one\n", 100, false));
    ASSERT_TRUE(record_rename(store, "a.md", "b.md", 500).ok());
    const auto versions = store.list_versions("b.md");
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].path, "a.md");
    TextCache cache;
    EXPECT_EQ(store.read_version_text(versions[0], cache), "one\n");
}

}  // namespace
}  // namespace tavrik
