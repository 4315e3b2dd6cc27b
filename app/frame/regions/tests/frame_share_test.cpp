// Work done a part at a time within a frame's share: how many parts a share runs.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/frame/regions/frame_share.h"

namespace tavrik {
namespace {

using namespace std::chrono_literals;

TEST(FrameShare, APartStartsOnlyWhileTheLongestSoFarStillEndsWithinTheShare) {
    const struct {
        std::vector<int> part_ms;  // each part's time, on a clock the parts move
        int share_ms;
        int parts_done;  // the step reports done after this many (0: never)
        int runs;
        bool done;
    } cases[] = {
        // Parts of 4 ms in a share of 5: one, where the clock alone let a second start at 4 ms.
        {{4, 4, 4}, 5, 0, 1, false},
        {{1, 1, 1, 1, 1, 1}, 5, 0, 4, false},
        // A part far longer than the rest is the measure from then on.
        {{1, 3, 1, 1}, 7, 0, 2, false},
        // A first part longer than the whole share still runs.
        {{9, 1}, 5, 0, 1, false},
        {{1, 1, 1}, 5, 2, 2, true},
        {{0, 0, 0}, 5, 3, 3, true},
    };
    for (const auto& c : cases) {
        FrameShareClock::time_point clock{};
        const FrameShareClock::time_point until = clock + std::chrono::milliseconds(c.share_ms);
        int runs = 0;
        const bool done = run_within_share(
            until, 16,
            [&](std::size_t part) {
                EXPECT_EQ(part, 16u);
                clock += std::chrono::milliseconds(c.part_ms[static_cast<std::size_t>(runs) % c.part_ms.size()]);
                ++runs;
                return runs == c.parts_done;
            },
            [&] { return clock; });
        EXPECT_EQ(runs, c.runs) << c.share_ms << " " << c.part_ms.front();
        EXPECT_EQ(done, c.done) << c.share_ms << " " << c.part_ms.front();
    }
}

}  // namespace
}  // namespace tavrik
