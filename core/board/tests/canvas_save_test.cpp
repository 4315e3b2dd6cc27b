// A board saved over and over while the process is killed: the file on disk is always the old
// board or the new one, whole.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "core/board/canvas_read.h"
#include "core/board/canvas_write.h"
#include "fs/atomic_write.h"
#include "fs/disk_file.h"
#include "shared/private_temp_dir.h"

namespace tavrik {
namespace {

Board big_board(char fill) {
    Board b;
    for (int i = 0; i < 16000; ++i) {
        BoardNode n;
        n.id = "card" + std::to_string(i);
        n.kind = TextCard{std::string(300, fill)};
        n.x = static_cast<float>(i);
        b.nodes.push_back(std::move(n));
    }
    for (int i = 1; i < 16000; i += 2)
        b.edges.push_back(
            new_board_edge("card" + std::to_string(i - 1), {}, "card" + std::to_string(i), {}));
    return b;
}

TEST(CanvasSave, KilledDuringSavesLeavesTheOldOrTheNewBoard) {
    const std::string old_text = write_canvas(big_board('a'));
    const std::string new_text = write_canvas(big_board('b'));
    ASSERT_GT(old_text.size(), 5'000'000u);
    auto dir = private_temp_dir("tavrik-board-save");
    ASSERT_TRUE(dir.ok());
    const std::filesystem::path path = *dir / "Plan.canvas";
    ASSERT_TRUE(atomic_write(path, old_text).ok());
    std::mt19937 rng(5);
    for (int round = 0; round < 6; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) (void)atomic_write(path, i % 2 ? old_text : new_text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 150));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        auto on_disk = read_disk_file(path);
        ASSERT_TRUE(on_disk.ok());
        EXPECT_TRUE(*on_disk == old_text || *on_disk == new_text)
            << "round " << round << ": " << on_disk->size();
        // Only temporary files of the killed write may lie beside it.
        for (const auto& entry : std::filesystem::directory_iterator(*dir)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "Plan.canvas" || is_write_temporary_name(name)) << name;
        }
    }
    Result<Board> read = read_canvas(*read_disk_file(path));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->nodes.size(), 16000u);
    std::filesystem::remove_all(*dir);
}

}  // namespace
}  // namespace tavrik
