#include "core/history/legacy_history.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/history/tests/history_fixture.h"
#include "core/history/version_list.h"
#include "fs/prefix_varint.h"

namespace tavrik {
namespace {

const std::string kOld = ".tavrik/history/Trips/Rome.md.history";
const std::string kHeader = "tavrik history 1\n";

std::string hex(std::uint64_t v) {
    char out[17];
    std::snprintf(out, sizeof out, "%llx", static_cast<unsigned long long>(v));
    return out;
}

// One record: header line, body, separator.
std::string record(char kind, std::uint64_t time, std::string_view result, std::string_view body,
                   std::string_view separator = "\n") {
    return std::string(1, kind) + "\t" + std::to_string(time) + "\t" + hex(fnv1a64(result)) + "\t" +
           std::to_string(body.size()) + "\n" + std::string(body) + std::string(separator);
}

std::string whole(std::uint64_t time, std::string_view text, std::string_view separator = "\n") {
    return record('W', time, text, text, separator);
}

std::string patch(std::uint64_t time, std::string_view before, std::string_view after) {
    return record('P', time, after, encode_patch_ops(make_patch(before, after)));
}

TEST(LegacyReader, RecordTable) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<LegacyRecord> records;
        bool damaged;
    };
    const std::vector<Case> cases = {
        {"header only", kHeader, {}, false},
        {"empty file", "", {}, false},
        {"wrong header", "tavrik history 2\n" + whole(1, "a\n"), {}, true},
        {"whole then patch", kHeader + whole(1, "a\n") + patch(2, "a\n", "a\nb\n"),
         {{1, "a\n"}, {2, "a\nb\n"}}, false},
        {"patch first", kHeader + patch(1, "", "a\n"), {}, true},
        {"hash mismatch stops", kHeader + whole(1, "a\n") + record('W', 2, "other", "b\n") + whole(3, "c\n"),
         {{1, "a\n"}}, true},
        {"body runs past the end", kHeader + whole(1, "a\n") + "W\t2\t0\t99\nshort", {{1, "a\n"}}, true},
        {"any separator byte, none at the end", kHeader + whole(1, "a\n", "X") + whole(2, "b", ""),
         {{1, "a\n"}, {2, "b"}}, false},
        {"upper-case hash digits", kHeader + "W\t1\tAF63DC4C8601EC8C\t1\na\n",
         {{1, "a"}}, false},
        {"unknown kind", kHeader + record('Q', 1, "a", "a"), {}, true},
        {"body cuts a character", kHeader + "W\t1\t0\t1\n\xc3\xa9\n", {}, true},
    };
    for (const Case& c : cases) {
        bool damaged = false;
        EXPECT_EQ(read_legacy_history(c.file, &damaged), c.records) << c.name;
        EXPECT_EQ(damaged, c.damaged) << c.name;
    }
    EXPECT_EQ(hex(fnv1a64("a")), "af63dc4c8601ec8c");
}

using LegacyTest = HistoryFixture;

TEST_F(LegacyTest, ConvertsOnFirstListingAndRemovesTheOldFile) {
    EXPECT_EQ(store.vault_path(legacy_history_path(store, "Trips/Rome.md")), kOld);
    std::string file = kHeader;
    std::vector<std::string> texts;
    std::string previous;
    for (int i = 0; i < 21; ++i) {
        const std::string text = previous + std::to_string(i) + "\n";
        file += i == 0 ? whole(100, text) : patch(100 + static_cast<std::uint64_t>(i), previous, text);
        texts.push_back(text);
        previous = text;
    }
    write(kOld, file);

    const auto versions = store.list_versions("Trips/Rome.md");
    EXPECT_FALSE(fs->exists(kOld));
    ASSERT_EQ(versions.size(), 21u);
    TextCache cache;
    for (std::size_t i = 0; i < versions.size(); ++i) {
        EXPECT_EQ(versions[i].time, 100 + i);
        EXPECT_EQ(store.read_version_text(versions[i], cache), texts[i]);
        EXPECT_EQ(versions[i].parent, i == 0 ? std::nullopt : std::optional(versions[i - 1].digest));
        const auto object = store.read_object(versions[i].object);
        ASSERT_TRUE(object.has_value());
        EXPECT_EQ(object->whole() ? 0u : object->patch()->depth, i % 20) << i;
    }
}

TEST_F(LegacyTest, HeaderOnlyConvertsToNothingAndIsRemoved) {
    write(kOld, kHeader);
    const auto result = migrate_legacy_history(store, "Trips/Rome.md");
    EXPECT_EQ(result.converted, 0u);
    EXPECT_FALSE(fs->exists(kOld));
    EXPECT_TRUE(store.list_versions("Trips/Rome.md").empty());
}

TEST_F(LegacyTest, DamagedFileIsKeptAsideNotDeleted) {
    const std::string file = kHeader + whole(100, "kept\n") + record('W', 200, "x", "damaged\n");
    write(kOld, file);
    const auto result = migrate_legacy_history(store, "Trips/Rome.md");
    EXPECT_EQ(result.converted, 1u);
    EXPECT_EQ(result.kept_aside, kOld + ".damaged");
    EXPECT_FALSE(fs->exists(kOld));
    EXPECT_EQ(read(result.kept_aside), file);
    EXPECT_EQ(store.list_versions("Trips/Rome.md").size(), 1u);

    // A second damaged file does not overwrite the first one kept aside.
    write(kOld, "garbage");
    EXPECT_EQ(migrate_legacy_history(store, "Trips/Rome.md").kept_aside,
              kOld + ".damaged-2");
    EXPECT_EQ(read(kOld + ".damaged"), file);
}

TEST_F(LegacyTest, NotUtf8FileIsLeftAlone) {
    write(kOld, std::string(kHeader) + "\xff");
    EXPECT_EQ(migrate_legacy_history(store, "Trips/Rome.md").converted, 0u);
    EXPECT_TRUE(fs->exists(kOld));
}

class FailingObjectWrites : public ForwardingFs {
public:
    FsResult<void> write(std::string_view path, std::string_view bytes) override {
        if (path.find("/objects/") != std::string_view::npos) return fs_other("disk full");
        return ForwardingFs::write(path, bytes);
    }
};

TEST(LegacyFailure, FailedObjectWriteKeepsTheOldFileAndAppendsNothing) {
    auto fs = std::make_shared<FailingObjectWrites>();
    const auto store = HistoryStore::open(fs, "dev1");
    ASSERT_TRUE(fs->write(kOld, kHeader + whole(1, "a\n")).ok());
    EXPECT_EQ(migrate_legacy_history(store, "Trips/Rome.md").converted, 0u);
    EXPECT_TRUE(fs->exists(kOld));
    EXPECT_FALSE(fs->exists(".tavrik/history/notes/Trips/Rome.md.dev1.log"));
}

}  // namespace
}  // namespace tavrik
