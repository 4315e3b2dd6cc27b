#include "core/history/kept_undo.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/history/tests/history_fixture.h"
#include "fs/state_writes.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

const nlohmann::json kSteps = nlohmann::json::parse(
    R"({"redo":[],"undo":[{"after":[[1,1]],"before":[[0,0]],"kind":"insert","txns":[{"changes":[[0,0,"a"]],"inverse":[[0,1,""]]}]}]})");

TEST(KeptUndo, PathAndFingerprint) {
    EXPECT_EQ(text_fingerprint(""), "0:cbf29ce484222325");
    EXPECT_EQ(text_fingerprint("a"), "1:af63dc4c8601ec8c");
    EXPECT_EQ(undo_file_path("a"), ".tavrik/undo/af63dc4c8601ec8c.json");
    EXPECT_EQ(undo_file_path(""), ".tavrik/undo/cbf29ce484222325.json");
}

TEST(KeptUndo, FileTextIsCompactWithStepsFirst) {
    EXPECT_EQ(kept_undo_json("", nlohmann::json::parse(R"({"undo":[],"redo":[]})")),
              R"({"steps":{"redo":[],"undo":[]},"text":"0:cbf29ce484222325"})");
}

class KeptUndoStore : public HistoryFixture {
protected:
    void keep(const std::string& note, const std::string& text, const nlohmann::json& steps) {
        queue_kept_undo(fs, note, kept_undo_json(text, steps));
    }
};

TEST_F(KeptUndoStore, RestoresOnlyOntoTheSameText) {
    keep("Notes/a.md", "hello\n", kSteps);
    struct Case {
        const char* name;
        std::string text;
        bool restores;
    };
    const std::vector<Case> cases = {
        {"same text", "hello\n", true},
        {"one byte changed", "hellO\n", false},
        {"same length, other bytes", "world\n", false},
        {"longer", "hello\n\n", false},
    };
    for (const Case& c : cases) {
        const auto steps = read_kept_undo(*fs, "Notes/a.md", c.text);
        EXPECT_EQ(steps.has_value(), c.restores) << c.name;
        if (steps) {
            EXPECT_EQ(*steps, kSteps) << c.name;
        }
    }
    EXPECT_FALSE(read_kept_undo(*fs, "Notes/b.md", "hello\n").has_value());  // renamed: no file
}

TEST_F(KeptUndoStore, MalformedFilesRestoreNothing) {
    const std::string path = *undo_file_path("n.md");
    const std::string fp = text_fingerprint("t");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"text is a number", R"({"steps":{"redo":[],"undo":[]},"text":5})"},
        {"no steps", R"({"text":")" + fp + R"("})"},
        {"not an object", R"([1,2])"},
        {"not JSON", R"({"steps":)"},
        {"no text", R"({"steps":{}})"},
    };
    for (const auto& [name, bytes] : cases) {
        write(path, bytes);
        EXPECT_FALSE(read_kept_undo(*fs, "n.md", "t").has_value()) << name;
    }
    write(path, R"({"text":")" + fp + R"(","steps":null})");
    EXPECT_EQ(read_kept_undo(*fs, "n.md", "t"), nlohmann::json(nullptr));  // any value is handed on
}

// Bytes that aren't JSON at all are kept under a name of their own, so the next save can't
// write over them; a file that only doesn't match the text stays where it is.
TEST_F(KeptUndoStore, AFileThatIsNotJsonIsKeptAside) {
    const std::string path = *undo_file_path("n.md");
    write(path, "{\"steps\": [cut");
    std::optional<std::string> aside;
    EXPECT_FALSE(read_kept_undo(*fs, "n.md", "t", &aside).has_value());
    ASSERT_TRUE(aside);
    EXPECT_TRUE(aside->starts_with(path + ".damaged-"));
    EXPECT_EQ(read(*aside), "{\"steps\": [cut");
    EXPECT_FALSE(fs->exists(path));

    keep("n.md", "other text", kSteps);
    std::optional<std::string> untouched;
    EXPECT_FALSE(read_kept_undo(*fs, "n.md", "t", &untouched).has_value());
    EXPECT_FALSE(untouched);
    EXPECT_TRUE(fs->exists(path));
}

TEST_F(KeptUndoStore, LaterSaveWins) {
    keep("n.md", "v1", kSteps);
    keep("n.md", "v2", nlohmann::json::parse(R"({"redo":[],"undo":[]})"));
    EXPECT_FALSE(read_kept_undo(*fs, "n.md", "v1").has_value());
    EXPECT_TRUE(read_kept_undo(*fs, "n.md", "v2").has_value());
}

// Reports chosen modification times for the kept files.
class TimedFs : public ForwardingFs {
public:
    std::map<std::string, FsTime, std::less<>> times;
    FsResult<FsMeta> metadata(std::string_view path) override {
        auto meta = ForwardingFs::metadata(path);
        if (auto it = times.find(path); meta && it != times.end()) meta->modified = it->second;
        return meta;
    }
};

TEST(KeptUndoPrune, ThirtyDaysAreKeptOneSecondMoreIsNot) {
    auto fs = std::make_shared<TimedFs>();
    const FsTime now = FsTime(std::chrono::seconds(1'800'000'000));
    const std::vector<std::pair<std::string, FsTime>> files = {
        {".tavrik/undo/exactly.json", now - kKeptUndoLifetime},
        {".tavrik/undo/older.json", now - kKeptUndoLifetime - std::chrono::seconds(1)},
        {".tavrik/undo/future.json", now + std::chrono::hours(24 * 400)},
        {".tavrik/undo/fresh.json", now},
        {".tavrik/undo/old.json.damaged-20200101-000000", now - kKeptUndoLifetime * 2},
    };
    for (const auto& [path, time] : files) {
        ASSERT_TRUE(fs->write(path, "{}").ok());
        fs->times[path] = time;
    }
    ASSERT_TRUE(fs->create_dir_all(".tavrik/undo/old-folder").ok());
    prune_kept_undo(*fs, now);
    EXPECT_TRUE(fs->exists(".tavrik/undo/exactly.json"));
    EXPECT_FALSE(fs->exists(".tavrik/undo/older.json"));
    EXPECT_TRUE(fs->exists(".tavrik/undo/future.json"));
    EXPECT_TRUE(fs->exists(".tavrik/undo/fresh.json"));
    EXPECT_TRUE(fs->exists(".tavrik/undo/old-folder"));
    EXPECT_TRUE(fs->exists(".tavrik/undo/old.json.damaged-20200101-000000"));
}

TEST_F(KeptUndoStore, FileMadeWhenTheWriterRunsIsTheSameFile) {
    queue_kept_undo(fs, "Notes/a.md", [] { return kept_undo_json("hello\n", kSteps); });
    wait_for_state_file_writes();
    EXPECT_EQ(fs->read(*undo_file_path("Notes/a.md")).value(), kept_undo_json("hello\n", kSteps));
    EXPECT_EQ(read_kept_undo(*fs, "Notes/a.md", "hello\n"), kSteps);
}

TEST(KeptUndoDisk, WriteDoesNotFollowALinkOutOfTheVault) {
    const auto base = std::filesystem::temp_directory_path() /
                      ("kept_undo_" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    const auto vault = base / "vault";
    const auto outside = base / "outside";
    std::filesystem::create_directories(vault / ".tavrik");
    std::filesystem::create_directories(outside);
    std::filesystem::create_directory_symlink(outside, vault / ".tavrik" / "undo");

    auto fs = std::make_shared<DiskFs>(vault);
    queue_kept_undo(fs, "a.md", kept_undo_json("x", kSteps));
    EXPECT_TRUE(std::filesystem::is_empty(outside));

    std::filesystem::remove(vault / ".tavrik" / "undo");
    queue_kept_undo(fs, "a.md", kept_undo_json("x", kSteps));
    EXPECT_TRUE(read_kept_undo(*fs, "a.md", "x").has_value());
    std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace tavrik
