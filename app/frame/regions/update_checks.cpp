#include "app/frame/regions/update_checks.h"

#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "app/process/version.h"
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

void announce_update_result(UpdateChecks& state, App& app) {
    if (!app.updater) return;
    const UpdateProgress held = app.updater->state();
    if (held.looks_done == state.told) return;
    state.told = held.looks_done;
    if (held.kind == UpdateProgress::Kind::Staged) {
        if (held.version == state.announced) return;
        state.announced = held.version;
        post_notice(app.notices.sender,
                    Notice::success("tavrik " + held.version +
                                    " is downloaded. It goes in when tavrik restarts, and its release notes open then.")
                        .with_heading("Update ready")
                        .with_action("Restart to update", "app.update")
                        .sticky());
    } else if (held.kind == UpdateProgress::Kind::Elsewhere) {
        if (held.version == state.announced) return;
        state.announced = held.version;
        post_notice(app.notices.sender,
                    Notice::info("tavrik " + held.version + " is out. This copy can't install it itself: " +
                                 held.problem + ".")
                        .with_heading("Update")
                        .with_action("Download", "app.update")
                        .sticky());
    } else if (!held.problem.empty()) {
        if (held.asked) post_notice(app.notices.sender, Notice::error("Couldn't look for updates: " + held.problem + "."));
        else log_at(LogLevel::Warn, "tavrik::update", "Couldn't look for updates: " + held.problem);
    } else if (held.asked) {
        post_notice(app.notices.sender, Notice::success(std::string("tavrik ") + kVersion + " is the newest."));
    }
}

}  // namespace tavrik
