#include "fs/paged_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fs/tests/fs_test_util.h"

namespace tavrik {
namespace {

class PagedFileTest : public testing::Test {
protected:
    void SetUp() override { folder = testing_fs::make_temp_dir("paged"); }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(PagedFileTest, AppendsReadBackInPlaceAlignedAndTheFileHasNoName) {
    auto made = PagedFile::create(folder, 1 << 20);
    ASSERT_TRUE(made) << made.error();
    PagedFile& file = *made.value();
    const std::string big(10'000, 'x');
    const struct {
        std::string bytes;
    } cases[] = {{"abc"}, {""}, {big}, {std::string("with\0nul", 8)}, {"12345678"}};
    std::vector<std::uint64_t> at;
    for (const auto& c : cases) {
        auto offset = file.append(c.bytes);
        ASSERT_TRUE(offset) << offset.error();
        EXPECT_EQ(*offset % 8, 0u);
        at.push_back(*offset);
    }
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(std::string(file.at(at[i]), cases[i].bytes.size()), cases[i].bytes) << i;
    EXPECT_EQ(file.size() % 8, 0u);
    // Nobody else can open it by a name: the folder stays empty.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(PagedFileTest, AFullFileRefusesAndKeepsWhatItHeld) {
    auto made = PagedFile::create(folder / "made" / "here", 64);
    ASSERT_TRUE(made) << made.error();
    PagedFile& file = *made.value();
    auto first = file.append(std::string(40, 'a'));
    ASSERT_TRUE(first);
    EXPECT_FALSE(file.append(std::string(30, 'b')));  // 40 padded to 40, then 32 more passes 64
    EXPECT_EQ(file.size(), 40u);
    auto fits = file.append(std::string(24, 'c'));
    ASSERT_TRUE(fits);
    EXPECT_EQ(std::string(file.at(*first), 40), std::string(40, 'a'));
    EXPECT_EQ(std::string(file.at(*fits), 24), std::string(24, 'c'));
}

TEST_F(PagedFileTest, AppendsStopShortOfTheSpaceKeptFree) {
    auto made = PagedFile::create(folder, 1 << 20, std::uint64_t{1} << 62);
    ASSERT_TRUE(made);
    auto refused = made.value()->append("abc");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "The disk is nearly full");
    EXPECT_EQ(made.value()->size(), 0u);
}

TEST_F(PagedFileTest, AFolderThatCannotBeMadeIsAnError) {
    const std::filesystem::path blocked = folder / "file";
    { std::ofstream(blocked) << "x"; }
    auto made = PagedFile::create(blocked / "below", 1 << 20);
    ASSERT_FALSE(made);
    EXPECT_NE(made.error().find(blocked.string()), std::string::npos) << made.error();
}

TEST_F(PagedFileTest, AppendsFromManyThreadsEachLandWhole) {
    auto made = PagedFile::create(folder, 64 << 20);
    ASSERT_TRUE(made);
    PagedFile& file = *made.value();
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::vector<std::pair<std::uint64_t, std::string>>> landed(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                std::string bytes(static_cast<std::size_t>(1 + (i * 37) % 3000), static_cast<char>('a' + t));
                bytes += std::to_string(i);
                auto at = file.append(bytes);
                if (at) landed[static_cast<std::size_t>(t)].emplace_back(*at, std::move(bytes));
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (const auto& one : landed) {
        ASSERT_EQ(one.size(), static_cast<std::size_t>(kEach));
        for (const auto& [at, bytes] : one) EXPECT_EQ(std::string(file.at(at), bytes.size()), bytes);
    }
}

// A file's pages the system let go of are seen out, and back once asked for; ranges of nothing
// count as in.
TEST_F(PagedFileTest, PagesLetGoOfAreSeenOutAndComeBackWhenAsked) {
    // In the build's folder, on a disk: a /tmp kept in memory never lets go of a file's pages.
    std::string name = (std::filesystem::current_path() / "paged-pages-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    const std::filesystem::path on_disk = name;
    const std::filesystem::path path = on_disk / "pages";
    const std::string bytes(1 << 20, 'p');
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fdatasync(fd), 0);
    ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    void* mapped = ::mmap(nullptr, bytes.size(), PROT_READ, MAP_SHARED, fd, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    const MappedRange whole{mapped, bytes.size()};
    const MappedRange none[] = {{nullptr, 10}, {mapped, 0}};
    EXPECT_TRUE(mapped_pages_in(none));
    // A file system that keeps every file in memory (tmpfs) has no pages out to see.
    ASSERT_FALSE(mapped_pages_in({&whole, 1})) << on_disk << " keeps the file's pages: the test needs a disk";
    read_mapped_ahead({&whole, 1});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!mapped_pages_in({&whole, 1}) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(mapped_pages_in({&whole, 1}));
    EXPECT_EQ(static_cast<const char*>(mapped)[bytes.size() - 1], 'p');
    ::munmap(mapped, bytes.size());
    ::close(fd);
    std::filesystem::remove_all(on_disk);
}

}  // namespace
}  // namespace tavrik
