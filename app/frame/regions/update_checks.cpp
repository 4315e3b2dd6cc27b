#include "app/frame/regions/update_checks.h"

#include "ui/kit/gui/gui_context.h"
#include "ui/pages/settings/settings.h"

namespace tavrik {

void schedule_update_checks(UpdateChecks& state, GuiContext& gui, const Settings& settings, bool preview,
                            const std::shared_ptr<UpdateFeed>& feed, const std::shared_ptr<RepaintWaker>& waker,
                            double now) {
    if (state.channels) {
        Received<std::vector<ChannelEntry>> got = state.channels->try_recv();
        if (got.has_value()) state.known = std::move(*got.value);
        if (got.has_value() || got.disconnected()) state.channels.reset();
    }
    if (preview || !settings.check_updates || !feed) return;
    if (state.next_look && now < *state.next_look) return;
    // One look at a time: a look still reading waits for its answer.
    if (!state.channels) {
        state.channels = spawn_channels_check(feed, waker);
        state.looks += 1;
    }
    state.next_look = now + kUpdateLookEvery;
    // Asked once, when the look is scheduled: an idle window's frames ask for nothing.
    gui.request_repaint_after(kUpdateLookEvery);
}

}  // namespace tavrik
