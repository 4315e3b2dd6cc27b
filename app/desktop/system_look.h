#pragma once
// The system's light or dark look. On Linux the desktop's settings portal tells it
// ("org.freedesktop.appearance" "color-scheme"); it is asked off the UI thread, at start and
// whenever the window gains focus, and the answer is kept for the frame loop to read.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavrik {

class SystemLook {
public:
    virtual ~SystemLook() = default;
    // True for a light look, false for a dark one; none when the system states no preference
    // or cannot be asked.
    virtual std::optional<bool> light() const = 0;
    // Asks the system again; the answer arrives later (`wake` runs when it changed).
    virtual void refresh() = 0;
    // Waits at most `limit` for the first answer, so the first frame has the right look.
    virtual void settle(std::chrono::milliseconds limit) = 0;
};

// Asks the session bus's settings portal; without a session bus every answer is none.
std::shared_ptr<SystemLook> make_portal_system_look(std::function<void()> wake);

// The portal's "color-scheme" number as a look: 1 dark, 2 light, anything else no preference.
std::optional<bool> look_of_color_scheme(unsigned scheme);

}  // namespace tavrik
