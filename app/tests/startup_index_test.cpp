#include "app/process/vault/startup_index.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/tests/app_test_util.h"

namespace tavrik {
namespace {

StartupIndex result_for(std::filesystem::path path, std::size_t notes) {
    StartupIndex r{std::move(path), {}, {}, {}};
    for (std::size_t i = 0; i < notes; ++i) index_insert(r.index, r.path / ("n" + std::to_string(i) + ".md"), NoteEntry{});
    return r;
}

struct StartupIndexTest : ::testing::Test {
    void SetUp() override { reset_startup_index_for_tests(); }
    void TearDown() override { reset_startup_index_for_tests(); }
};

TEST_F(StartupIndexTest, MatchesByComponentsAndLetterCase) {
    struct Case {
        const char* asked;
        bool takes;
    };
    const Case cases[] = {
        {"/vaults/notes", true},    {"/vaults/notes/", true},   {"/vaults//notes", true},
        {"\\vaults\\notes", true},  {"/vaults/Notes", false},   {"/vaults/notes2", false},
        {"/vaults", false},         {"vaults/notes", false},
    };
    for (const Case& c : cases) {
        reset_startup_index_for_tests();
        store_startup_index(result_for("/vaults/notes", 1));
        std::optional<StartupIndex> got = take_startup_index(c.asked);
        EXPECT_EQ(got.has_value(), c.takes) << c.asked;
        // A miss leaves the result for the right path.
        if (!c.takes) {
            EXPECT_TRUE(take_startup_index("/vaults/notes")) << c.asked;
        }
    }
}

TEST_F(StartupIndexTest, IsTakenOnceAndANewerResultReplacesAnOlder) {
    store_startup_index(result_for("/v", 1));
    store_startup_index(result_for("/v", 3));
    std::optional<StartupIndex> got = take_startup_index("/v");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->index.entries.size(), 3u);
    EXPECT_FALSE(take_startup_index("/v"));
}

TEST_F(StartupIndexTest, AResultThatAnOpeningPassedByIsDropped) {
    store_startup_index(result_for("/other", 1));
    close_startup_index();
    EXPECT_FALSE(take_startup_index("/other"));
    // One that arrives after the opening is dropped too.
    store_startup_index(result_for("/late", 1));
    EXPECT_FALSE(take_startup_index("/late"));
}

TEST_F(StartupIndexTest, TheThreadScansAFolderAndStartsNothingForAnythingElse) {
    testing_app::TempHomes homes;
    std::filesystem::path vault = homes.root / "vault";
    testing_app::write_file(vault / "a.md", "# A\n\n[[b]]\n");
    testing_app::write_file(vault / "sub" / "b.md", "# B\n");
    testing_app::write_file(homes.root / "file.md", "x");
    testing_app::write_file(homes.root / "locked.tvault", "x");
    spawn_startup_index(homes.root / "missing");
    spawn_startup_index(homes.root / "file.md");
    spawn_startup_index(homes.root / "locked.tvault");
    spawn_startup_index(vault);
    std::optional<StartupIndex> got;
    for (int i = 0; i < 500 && !got; ++i) {
        got = take_startup_index(vault);
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(got) << "the reader stored nothing within 5 s";
    EXPECT_EQ(got->index.entries.size(), 2u);
    EXPECT_EQ(got->tree.nodes.size(), 2u);
    EXPECT_EQ(got->links.note_names.count("b"), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(take_startup_index(homes.root / "file.md"));
    EXPECT_FALSE(take_startup_index(homes.root / "locked.tvault"));
}

TEST_F(StartupIndexTest, AnOpeningWaitsForTheReaderOfItsOwnVaultOnly) {
    testing_app::TempHomes homes;
    std::filesystem::path vault = homes.root / "vault";
    testing_app::write_file(vault / "a.md", "# A\n\n[[b]]\n");
    testing_app::write_file(vault / "sub" / "b.md", "# B\n");
    const std::filesystem::path unfinished = vault / "sub" / ".tavrik-tmp-0011223344556677";
    testing_app::write_file(unfinished, "half a note");
    std::filesystem::last_write_time(unfinished, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    spawn_startup_index(vault);
    EXPECT_FALSE(await_startup_index(homes.root / "elsewhere")) << "no reader works on that vault";
    std::optional<StartupIndex> got = await_startup_index(vault);
    ASSERT_TRUE(got) << "the opening came back before the reader stored its result";
    EXPECT_EQ(got->index.entries.size(), 2u);
    EXPECT_EQ(got->tree.nodes.size(), 2u);
    EXPECT_EQ(got->links.note_names.count("b"), 1u);
    // The reader removes unfinished writes after handing its result over.
    EXPECT_TRUE(got->removes_write_temporaries);
    for (int i = 0; i < 500 && std::filesystem::exists(unfinished); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(unfinished));
    EXPECT_FALSE(await_startup_index(vault)) << "taken once, and nothing left to wait for";
}

}  // namespace
}  // namespace tavrik
