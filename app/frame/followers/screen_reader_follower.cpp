#include "app/frame/followers/screen_reader_follower.h"

#include "app/process/record/app.h"

namespace tavrik {

std::optional<bool> follow_screen_reader(App& app, bool asked) {
    const bool wanted = app.settings.screen_reader;
    std::optional<bool> output;
    if (asked) {
        app.a11y_seen = true;
        if (!wanted) output = false;
    } else if (wanted && !app.screen_reader_applied && app.a11y_seen) {
        output = true;
    }
    app.screen_reader_applied = wanted;
    return output;
}

}  // namespace tavrik
