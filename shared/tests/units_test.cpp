#include "shared/units.h"

#include <gtest/gtest.h>
#include <type_traits>

namespace tavrik {
namespace {

TEST(Units, KindsDoNotMix) {
    static_assert(!std::is_convertible_v<CharIdx, ByteIdx>);
    static_assert(!std::is_convertible_v<std::size_t, CharIdx>);
    CharIdx a(3), b(10);
    EXPECT_LT(a, b);
    EXPECT_EQ(b - a, 7u);
    EXPECT_EQ(a + 2, CharIdx(5));
}

}  // namespace
}  // namespace tavrik
