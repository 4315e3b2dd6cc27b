#include "shared/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace tavrik {
namespace {

// The count follows the affinity mask, not the machine: pinned to one CPU, one is reported.
TEST(Processors, FollowTheAffinityMask) {
    cpu_set_t saved;
    CPU_ZERO(&saved);
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(logical_processors(), static_cast<unsigned>(CPU_COUNT(&saved)));

    int first = 0;
    while (!CPU_ISSET(first, &saved)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(logical_processors(), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

}  // namespace
}  // namespace tavrik
