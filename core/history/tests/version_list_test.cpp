#include "core/history/version_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/history/tests/history_fixture.h"
#include "core/history/line_diff.h"
#include "core/history/note_lineage.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

TEST(ListLine, ReaderTable) {
    struct Case {
        const char* name;
        const char* line;
        bool reads;
        std::optional<std::string> parent;
        bool outside = false;
    };
    const std::vector<Case> cases = {
        {"four fields", "100\tobj\tdig\tpar", true, "par"},
        {"no parent", "100\tobj\tdig\t-", true, std::nullopt},
        {"fifth field ignored", "100\tobj\tdig\t-\tmore", true, std::nullopt},
        {"another program's text", "100\tobj\tdig\tpar\toutside", true, "par", true},
        {"outside, then more", "100\tobj\tdig\t-\toutside\tmore", true, std::nullopt, true},
        {"outside as the parent", "100\tobj\tdig\toutside", true, "outside", false},
        {"empty parent kept", "100\tobj\tdig\t", true, ""},
        {"three fields", "100\tobj\tdig", false, std::nullopt},
        {"time with letters", "10a\tobj\tdig\t-", false, std::nullopt},
        {"plus time", "+100\tobj\tdig\t-", true, std::nullopt},
        {"lone plus", "+\tobj\tdig\t-", false, std::nullopt},
        {"negative time", "-1\tobj\tdig\t-", false, std::nullopt},
        {"time overflows", "18446744073709551616\tobj\tdig\t-", false, std::nullopt},
        {"empty", "", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto entry = parse_list_line(c.line);
        ASSERT_EQ(entry.has_value(), c.reads) << c.name;
        if (entry) {
            EXPECT_EQ(entry->parent, c.parent) << c.name;
            EXPECT_EQ(entry->outside, c.outside) << c.name;
        }
    }
    EXPECT_EQ(format_list_line(7, "o", "d", std::nullopt), "7\to\td\t-\n");
    EXPECT_EQ(format_list_line(7, "o", "d", std::string("p")), "7\to\td\tp\n");
    EXPECT_EQ(format_list_line(7, "o", "d", std::nullopt, true), "7\to\td\t-\toutside\n");
}

TEST(ListFiles, NamesThatBelongToANote) {
    struct Case {
        const char* entry;
        const char* note_name;
        std::optional<std::string> device;
    };
    const std::vector<Case> cases = {
        {"Rome.md.dev1.log", "Rome.md", "dev1"},
        {"rome.MD.dev2.log", "Rome.md", "dev2"},
        {"Rome.md.a.b.log", "Rome.md", std::nullopt},
        {"Rome.md..log", "Rome.md", std::nullopt},
        {"plan.md.2.log", "Plan.md", "2"},
        {"Plan.md.3.LOG", "Plan.md", std::nullopt},
        {"Plan.mdx.3.log", "Plan.md", std::nullopt},
        {"Plan.md.log", "Plan.md", std::nullopt},
        {"Élan.md.d.log", "élan.md", std::nullopt},  // only ASCII letters fold
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list_file_device(c.entry, c.note_name), c.device) << c.entry;
    }
}

using VersionListTest = HistoryFixture;

TEST_F(VersionListTest, ListFilePathCarriesTheDevice) {
    const auto store2 = HistoryStore::open(fs, "0123abcd0123abcd");
    EXPECT_EQ(store2.vault_path(list_file_path(store2, "Trips/Rome.md")),
              ".tavrik/history/notes/Trips/Rome.md.0123abcd0123abcd.log");
}

TEST_F(VersionListTest, ListFilesOfEveryDeviceSortedByDevice) {
    write(".tavrik/history/notes/Trips/rome.MD.b.log", "");
    write(".tavrik/history/notes/Trips/Rome.md.a.log", "");
    write(".tavrik/history/notes/Trips/Rome.md.a.b.log", "");
    write(".tavrik/history/notes/Trips/Romeo.md.a.log", "");
    const auto files = list_files_of(store, "Trips/Rome.md");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].device, "a");
    EXPECT_EQ(files[1].device, "b");
}

TEST_F(VersionListTest, SpacingAndSameTextRules) {
    EXPECT_TRUE(*store.save_version("n.md", "one\n", 1000, false));
    EXPECT_FALSE(*store.save_version("n.md", "one\n", 5000, false));  // same text
    EXPECT_FALSE(*store.save_version("n.md", "two\n", 1299, false));  // 299 s later
    EXPECT_TRUE(*store.save_version("n.md", "two\n", 1300, false));   // 300 s later
    EXPECT_TRUE(*store.save_version("n.md", "three\n", 1301, true));  // forced
    EXPECT_FALSE(*store.save_version("n.md", "three\n", 1302, true)); // same text, even forced

    const auto versions = store.list_versions("n.md");
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(versions[0].parent, std::nullopt);
    EXPECT_EQ(versions[1].parent, versions[0].digest);
    EXPECT_EQ(versions[2].parent, versions[1].digest);
    EXPECT_EQ(versions[2].device, "dev1");
    EXPECT_EQ(versions[2].digest, object_id("three\n"));
}

// "n.md\0x" would reach the system as n.md's list file.
TEST_F(VersionListTest, NotePathsWithControlCharactersAreRefused) {
    ASSERT_TRUE(*store.save_version("n.md", "one\n", 1000, false));
    const std::string nul("n.md\0x", 6);
    auto saved = store.save_version(nul, "evil\n", 5000, true);
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find("control character"), std::string::npos) << saved.error();
    EXPECT_EQ(store.list_versions("n.md").size(), 1u);
}

TEST_F(VersionListTest, SizeLimitIsFourMebibytes) {
    const std::string at_limit(4 * 1024 * 1024, 'a');
    EXPECT_TRUE(*store.save_version("big.md", at_limit, 100, false));
    EXPECT_FALSE(*store.save_version("big2.md", at_limit + "b", 100, false));
    EXPECT_TRUE(store.list_versions("big2.md").empty());
}

std::string random_edit(std::mt19937& rng, std::string text) {
    static const std::vector<std::string> inserts = {"new line\n", "crlf line\r\n", "", "x",
                                                     "ünïcødé ✓\n", "\n", "tail without end"};
    auto lines = split_lines(text);
    std::vector<std::string> owned(lines.begin(), lines.end());
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = owned.empty() ? 0 : rng() % (owned.size() + 1);
        switch (rng() % 4) {
        case 0: owned.insert(owned.begin() + static_cast<std::ptrdiff_t>(at), inserts[rng() % inserts.size()]); break;
        case 1: if (at < owned.size()) owned.erase(owned.begin() + static_cast<std::ptrdiff_t>(at)); break;
        case 2: if (at < owned.size()) owned[at] = "changed " + std::to_string(rng() % 100) + "\n"; break;
        default: if (rng() % 8 == 0) owned.clear(); break;
        }
    }
    std::string out;
    for (const auto& line : owned) out += line;
    return out;
}

TEST_F(VersionListTest, EverySavedTextReadsBackThroughPatchChains) {
    std::mt19937 rng(31);
    std::vector<std::string> kept;
    std::string text = "first\r\nsecond\n";
    std::uint64_t now = 1'000'000;
    for (int i = 0; i < 60; ++i) {
        text = random_edit(rng, text);
        if (i == 10) text = "";
        if (i == 30) text = std::string(100'000, 'x') + "\r\n" + text;
        now += 300;
        auto saved = store.save_version("Notes/r.md", text, now, false);
        ASSERT_TRUE(saved.ok()) << saved.error();
        if (*saved) kept.push_back(text);
        else EXPECT_TRUE(!kept.empty() && kept.back() == text) << "only an unchanged text is skipped";
    }
    const auto versions = store.list_versions("Notes/r.md");
    ASSERT_EQ(versions.size(), kept.size());
    TextCache cache;
    for (std::size_t i = 0; i < versions.size(); ++i) {
        EXPECT_EQ(store.read_version_text(versions[i], cache), kept[i]) << "version " << i;
    }
    // Fresh caches: every chain resolves from its whole object by itself.
    for (std::size_t i = 0; i < versions.size(); ++i) {
        TextCache fresh;
        EXPECT_EQ(store.read_version_text(versions[i], fresh), kept[i]) << "version " << i;
    }
}

// A crash mid-append, or garbage, at the list's end: the versions before it still read, and
// every version written after it reads back.
TEST_F(VersionListTest, ABrokenTailIsSkippedAndNewVersionsStartAFreshLine) {
    const std::string tails[] = {"17", "1000300\tcut", std::string("\xff\xfe garbage \x01", 13), "\t\t\t"};
    for (const std::string& tail : tails) {
        SCOPED_TRACE(testing::PrintToString(tail));
        fs = std::shared_ptr<MemFs>(MemFs::empty());
        store = HistoryStore::open(fs, "dev1");
        ASSERT_TRUE(*store.save_version("n.md", "one\n", 1'000'000, false));
        const std::string list = *store.vault_path(list_file_path(store, "n.md"));
        write(list, read(list) + tail);
        ASSERT_EQ(store.list_versions("n.md").size(), 1u);
        ASSERT_TRUE(*store.save_version("n.md", "two\n", 1'000'600, false));
        ASSERT_TRUE(*store.save_version("n.md", "three\n", 1'001'200, false));
        const auto versions = store.list_versions("n.md");
        ASSERT_EQ(versions.size(), 3u);
        TextCache cache;
        EXPECT_EQ(store.read_version_text(versions[0], cache), "one\n");
        EXPECT_EQ(store.read_version_text(versions[1], cache), "two\n");
        EXPECT_EQ(store.read_version_text(versions[2], cache), "three\n");
        // Thinning keeps the damaged line as it found it and loses no version.
        ASSERT_TRUE(thin_list(store, "n.md", 1'001'300).ok());
        EXPECT_EQ(store.list_versions("n.md").size(), 3u);
    }
}

TEST_F(VersionListTest, TwentiethConsecutivePatchIsWrittenWhole) {
    std::uint64_t now = 10'000;
    for (int i = 0; i < 42; ++i) {
        ASSERT_TRUE(*store.save_version("d.md", "line\n" + std::to_string(i) + "\n", now, false));
        now += 300;
    }
    const auto versions = store.list_versions("d.md");
    ASSERT_EQ(versions.size(), 42u);
    std::vector<std::uint64_t> depths;
    for (const auto& v : versions) {
        const auto object = store.read_object(v.object);
        ASSERT_TRUE(object.has_value());
        depths.push_back(object->whole() ? 0 : object->patch()->depth);
    }
    for (std::size_t i = 0; i < depths.size(); ++i) EXPECT_EQ(depths[i], i % 20) << "version " << i;
}

TEST_F(VersionListTest, LargeNoteWithOneLineEditIsAPatch) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line number " + std::to_string(i) + " of a long note\n";
    ASSERT_TRUE(*store.save_version("large.md", text, 100, false));
    std::string edited = text;
    edited.replace(edited.find("line number 777 "), 16, "LINE NUMBER 777 ");
    ASSERT_TRUE(*store.save_version("large.md", edited, 400, false));
    const auto versions = store.list_versions("large.md");
    ASSERT_EQ(versions.size(), 2u);
    const auto object = store.read_object(versions[1].object);
    ASSERT_TRUE(object && object->patch());
    EXPECT_EQ(object->patch()->ops.size(), 4u);
    TextCache cache;
    EXPECT_EQ(store.read_version_text(versions[1], cache), edited);
}

TEST_F(VersionListTest, MissingNewestObjectWalksBackToAReadableVersion) {
    ASSERT_TRUE(*store.save_version("w.md", "a\n", 100, false));
    ASSERT_TRUE(*store.save_version("w.md", "b\n", 400, false));
    auto versions = store.list_versions("w.md");
    ASSERT_TRUE(fs->remove(*store.vault_path(object_path(store.history_root, versions[1].object))).ok());

    ASSERT_TRUE(*store.save_version("w.md", "c\n", 700, false));
    versions = store.list_versions("w.md");
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(versions[2].parent, versions[0].digest);
    TextCache cache;
    EXPECT_EQ(store.read_version_text(versions[1], cache), std::nullopt);
    EXPECT_EQ(store.read_version_text(versions[2], cache), "c\n");
}

TEST_F(VersionListTest, DamagedObjectIsCaughtByTheDigest) {
    ASSERT_TRUE(*store.save_version("x.md", "good\n", 100, false));
    const auto versions = store.list_versions("x.md");
    write(*store.vault_path(object_path(store.history_root, versions[0].object)), "W\nbad\n");
    TextCache cache;
    EXPECT_EQ(store.read_version_text(versions[0], cache), std::nullopt);
}

TEST_F(VersionListTest, ChainOfEightyPatchesResolvesAndEightyOneDoesNot) {
    std::string id = *store.write_object({HistoryObject::Whole{"0\n"}});
    std::string text = "0\n";
    std::vector<std::string> ids{id};
    for (int depth = 1; depth <= 81; ++depth) {
        const std::string next = std::to_string(depth) + "\n";
        id = *store.write_object(
            {HistoryObject::Patch{id, static_cast<std::uint64_t>(depth), make_patch(text, next)}});
        text = next;
        ids.push_back(id);
    }
    TextCache cache;
    EXPECT_EQ(resolve_object_text(store, ids[80], cache), "80\n");
    TextCache fresh;
    EXPECT_EQ(resolve_object_text(store, ids[81], fresh), std::nullopt);
}

TEST_F(VersionListTest, PatchLoopResolvesToNothing) {
    // Two objects naming each other cannot be made by content addressing; plant them by name.
    write(*store.vault_path(object_path(store.history_root, "aa000000000000000000000000000000")),
          "P\tbb000000000000000000000000000000\t1\n");
    write(*store.vault_path(object_path(store.history_root, "bb000000000000000000000000000000")),
          "P\taa000000000000000000000000000000\t1\n");
    TextCache cache;
    EXPECT_EQ(resolve_object_text(store, "aa000000000000000000000000000000", cache), std::nullopt);
}

TEST_F(VersionListTest, WritingTheSameObjectTwiceWritesOnce) {
    const HistoryObject object{HistoryObject::Whole{"same\n"}};
    const auto id = store.write_object(object);
    ASSERT_TRUE(id.ok());
    const auto path = *store.vault_path(object_path(store.history_root, *id));
    const auto first = fs->metadata(path)->modified;
    EXPECT_EQ(*store.write_object(object), *id);
    EXPECT_EQ(fs->metadata(path)->modified, first);
    EXPECT_EQ(read(path), "W\nsame\n");
    EXPECT_EQ(*id, object_id("W\nsame\n"));
}

TEST_F(VersionListTest, ListingSortsByTimeThenDeviceAndDropsRepeats) {
    const std::string a = object_id("W\na\n");
    write(".tavrik/history/notes/n.md.zed.log", "200\to1\t" + a + "\t-\n");
    write(".tavrik/history/notes/n.md.abe.log",
          "200\to2\t" + a + "\t-\n"
          "100\to3\t" + a + "\t-\n"
          "100\to4\t" + a + "\tx\n"   // same time, digest, device and path: one version
          "broken line\n"
          "150\to5\tother\t-\n");
    const auto versions = store.list_versions("n.md");
    std::vector<std::pair<std::uint64_t, std::string>> got;
    for (const auto& v : versions) got.emplace_back(v.time, v.device + ":" + v.object);
    EXPECT_EQ(got, (std::vector<std::pair<std::uint64_t, std::string>>{
                       {100, "abe:o3"}, {150, "abe:o5"}, {200, "abe:o2"}, {200, "zed:o1"}}));
}

TEST_F(VersionListTest, SameLineUnderTwoPathsIsTwoVersions) {
    // a.md was renamed to b.md at 500; b.md's own list and a.md's list both hold time 100.
    ASSERT_TRUE(store.record_move("a.md", "b.md", 500).ok());
    write(".tavrik/history/notes/a.md.dev1.log", "100\to\td\t-\n");
    write(".tavrik/history/notes/b.md.dev1.log", "100\to\td\t-\n");
    const auto versions = store.list_versions("b.md");
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0].path, "a.md");
    EXPECT_EQ(versions[1].path, "b.md");
}

TEST(ThinList, KeepTable) {
    const std::uint64_t now = 1'000 * 604'800;  // a week boundary
    struct Case {
        const char* name;
        std::vector<std::uint64_t> times;
        std::vector<std::size_t> kept;
    };
    const std::uint64_t hour = now - 3 * kDayS - (now - 3 * kDayS) % 3600;  // an hour start
    const std::uint64_t week = now - 100 * kDayS - (now - 100 * kDayS) % 604'800;
    const std::vector<Case> cases = {
        {"one line", {now - 400 * kDayS}, {0}},
        {"all younger than a day", {now - 5000, now - 4000, now - 10}, {0, 1, 2}},
        {"three in one hour, framed", {now - 30 * kDayS, hour + 10, hour + 20, hour + 30, now}, {0, 3, 4}},
        {"same week, next week", {now - 400 * kDayS, week + 10, week + 20, week + 604'800 + 5, now}, {0, 2, 3, 4}},
        {"first and last always stay", {hour + 1, hour + 2, hour + 3}, {0, 2}},
        {"next line younger than a day", {now - 2 * kDayS, now - 2 * kDayS + 1, now - 100}, {0, 1, 2}},
        {"future times are young", {now + 50, now + 60}, {0, 1}},
        {"neighbouring hours both stay", {now - 30 * kDayS, hour + 10, hour + 3600 + 10, now}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thin_keep_indices(c.times, now), c.kept) << c.name;
    }
}

TEST(ThinList, AgeBoundaries) {
    // Half an hour past a week start, so the pairs below share their hour, day or week.
    const std::uint64_t now = 3'000 * 604'800 + 1'800;
    const std::uint64_t first = now - 400 * kDayS;
    struct Case {
        const char* name;
        std::vector<std::uint64_t> times;
        std::vector<std::size_t> kept;
    };
    const std::vector<Case> cases = {
        {"a day old is thinned, a second younger is not",
         {first, now - kDayS - 10, now - kDayS - 5, now - kDayS + 1, now}, {0, 2, 3, 4}},
        {"same day past seven days, next in the hour class",
         {first, now - 7 * kDayS - 20, now - 7 * kDayS - 10, now - 7 * kDayS + 10, now}, {0, 2, 3, 4}},
        {"same week past ninety days, next in the day class",
         {first, now - 90 * kDayS - 20, now - 90 * kDayS - 10, now - 90 * kDayS + 10, now}, {0, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thin_keep_indices(c.times, now), c.kept) << c.name;
    }
}

TEST(ThinList, UnreadableLinesAreKeptInPlace) {
    const std::uint64_t now = 100 * kDayS;
    const std::uint64_t hour = now - 3 * kDayS - (now - 3 * kDayS) % 3600;
    auto line = [](std::uint64_t t, const char* object) {
        return std::to_string(t) + "\t" + object + "\td\t-\n";
    };
    const std::string text = line(hour - 7200, "first") + line(hour + 1, "a") +
                             "v2|damaged or newer line\n" + line(hour + 2, "b") +
                             line(hour + 3, "c") + "\n" + line(now, "last");
    EXPECT_EQ(thin_list_text(text, now),
              line(hour - 7200, "first") + "v2|damaged or newer line\n" + line(hour + 3, "c") +
                  line(now, "last"));
}

TEST_F(VersionListTest, OwnListIsThinnedOnceItNamesAHundredVersions) {
    const std::uint64_t start = 1'000'000'000;
    std::string lines;
    for (int i = 0; i < 99; ++i) {
        lines += std::to_string(start + i * 300) + "\to" + std::to_string(i) + "\td" +
                 std::to_string(i) + "\t-\n";
    }
    write(".tavrik/history/notes/t.md.dev1.log", lines);
    const std::uint64_t now = start + 30 * kDayS;

    ASSERT_TRUE(*store.save_version("t.md", "new\n", now, false));
    EXPECT_EQ(store.list_versions("t.md").size(), 100u);  // 99 before the save: no thinning

    ASSERT_TRUE(*store.save_version("t.md", "newer\n", now + 300, false));
    const auto versions = store.list_versions("t.md");
    EXPECT_LT(versions.size(), 20u);
    EXPECT_EQ(versions.front().object, "o0");  // the oldest stays
    EXPECT_EQ(versions.back().digest, object_id("newer\n"));
}

TEST_F(VersionListTest, HistoryPresenceAndListBytes) {
    EXPECT_FALSE(has_history(store, "h.md"));
    EXPECT_EQ(history_list_bytes(store, "h.md"), 0u);
    write(".tavrik/history/h.md.history", "tavrik history 1\n");
    EXPECT_TRUE(has_history(store, "h.md"));
    EXPECT_EQ(history_list_bytes(store, "h.md"), 17u);

    ASSERT_TRUE(*store.save_version("h.md", "x\n", 100, false));
    EXPECT_TRUE(has_history(store, "h.md"));  // the old file was converted by the listing
    const auto list = read(".tavrik/history/notes/h.md.dev1.log");
    EXPECT_EQ(history_list_bytes(store, "h.md"), list.size());
}

class DiskVault : public ::testing::Test {
protected:
    std::filesystem::path base = std::filesystem::temp_directory_path() /
                                 ("history_disk_" + std::to_string(::getpid()));
    std::filesystem::path vault = base / "vault";
    std::filesystem::path outside = base / "outside";
    std::shared_ptr<DiskFs> fs;

    void SetUp() override {
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(vault / ".tavrik" / "history");
        std::filesystem::create_directories(outside);
        fs = std::make_shared<DiskFs>(vault);
    }
    void TearDown() override { std::filesystem::remove_all(base); }
};

TEST_F(DiskVault, VersionWritesDoNotFollowALinkOutOfTheVault) {
    std::filesystem::create_directory_symlink(outside, vault / ".tavrik" / "history" / "notes");
    const auto store = HistoryStore::open(fs, "dev1");
    const auto saved = store.save_version("a.md", "text\n", 100, false);
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error().find("is a link"), std::string::npos) << saved.error();
    EXPECT_TRUE(std::filesystem::is_empty(outside));
}

TEST_F(DiskVault, FolderAtAnObjectPathFailsTheWrite) {
    const auto store = HistoryStore::open(fs, "dev1");
    const HistoryObject object{HistoryObject::Whole{"x\n"}};
    std::filesystem::create_directories(object_path(store.history_root, object_id(encode_object(object))));
    EXPECT_FALSE(store.write_object(object).ok());
}

TEST_F(DiskVault, SavesAndReadsBackOnDisk) {
    const auto store = HistoryStore::open(fs, "0123abcd0123abcd");
    ASSERT_TRUE(*store.save_version("Trips/Rome.md", "one\r\n", 100, false));
    ASSERT_TRUE(*store.save_version("Trips/Rome.md", "one\r\ntwo", 400, false));
    EXPECT_TRUE(std::filesystem::exists(vault / ".tavrik/history/notes/Trips/Rome.md.0123abcd0123abcd.log"));
    const auto versions = store.list_versions("Trips/Rome.md");
    ASSERT_EQ(versions.size(), 2u);
    TextCache cache;
    EXPECT_EQ(store.read_version_text(versions[1], cache), "one\r\ntwo");
}

}  // namespace
}  // namespace tavrik
