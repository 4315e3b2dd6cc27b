#pragma once
// The status line: one short passing message, replaced whole by the next. Every message is
// also logged at debug level under "tavrik::notices".

#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

struct StatusLine {
    std::optional<std::string> text;
    double set_at = 0.0;  // frame time, seconds
};

// Seconds a message stays on the status bar.
inline constexpr double kStatusShownFor = 4.0;

void set_status_line(StatusLine& status, std::string text, double now);
// The text while it is shown.
std::optional<std::string_view> shown_status(const StatusLine& status, double now);

}  // namespace tavrik
