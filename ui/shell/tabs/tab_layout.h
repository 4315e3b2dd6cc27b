#pragma once
// Which tabs of a group the strip shows and how wide: all of them squeezed a little (fit), or a
// scrolled run of equal tabs with an overflow button (overflow). The scroll record lives in the
// toolkit's memory while the group overflows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavrik {

inline constexpr float tab_gap = 2.0f;
inline constexpr float tab_wheel_step = 40.0f;

struct TabStripScroll {
    std::optional<std::uint64_t> seen_tab;
    std::size_t first = 0;
    std::size_t shown = 0;  // how many tabs the strip had room for when last laid out
    float wheel = 0.0f;
};

struct TabLayoutInput {
    float left = 0.0f;
    float right = 0.0f;
    std::span<const float> natural;  // natural width of each tab, in order
    std::optional<std::size_t> current;
    std::optional<std::uint64_t> current_id;
    float wheel_delta = 0.0f;  // this frame's scroll while the pointer is over the strip
};

struct TabLayout {
    bool overflow = false;
    float x0 = 0.0f;
    std::size_t first = 0;
    std::vector<float> widths;  // of the visible tabs, from `first`
    std::size_t hidden() const;
    std::size_t total = 0;
};

// The title's width at 13 pt plus room for the icon and close button, kept in 110…220.
float natural_tab_width(float title_width);
// `scroll` is read and written only in overflow mode.
TabLayout layout_tabs(const TabLayoutInput& in, TabStripScroll& scroll);
// The wheel value that counts: horizontal when strictly larger, else vertical.
float strip_wheel_delta(float dx, float dy);

}  // namespace tavrik
