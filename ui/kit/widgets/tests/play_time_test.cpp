#include "ui/kit/widgets/play_time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavrik {
namespace {

TEST(PlayTime, Formats) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},       {7.9, "0:07"},      {65, "1:05"},       {750, "12:30"},
        {3599.9, "59:59"}, {3600, "1:00:00"},  {3729, "1:02:09"},  {-3, "0:00"},
        {NAN, "0:00"},     {36000, "10:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_play_time(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace tavrik
