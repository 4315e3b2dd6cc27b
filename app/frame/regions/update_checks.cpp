#include "app/frame/regions/update_checks.h"

#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "app/notes/update_actions.h"
#include "shared/version.h"
#include "update/update_source.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/pages/settings/settings.h"

namespace tavrik {

void schedule_update_checks(UpdateChecks& state, GuiContext& gui, const Settings& settings, bool preview,
                            Updater* updater, const std::shared_ptr<UpdateFeed>& feed,
                            const std::shared_ptr<RepaintWaker>& waker, double now) {
    if (!state.created) state.created = now;
    if (state.channels_look) {
        Received<std::vector<ChannelRow>> got = state.channels_look->try_recv();
        if (got.has_value()) state.channels = std::move(*got.value);
        if (got.has_value() || got.disconnected()) state.channels_look.reset();
    }
    if (!updater) return;
    const UpdateStatus held = updater->state();
    if (held.looks_started != state.looks_seen) {
        state.looks_seen = held.looks_started;
        state.last_look = now;
    }
    const std::optional<UpdateOrigin> origin = updater->origin();
    if (!settings.check_updates || preview || !origin || held.looking) return;
    if (held.kind == UpdateStatus::Kind::Ready) return;
    const double due = state.last_look ? *state.last_look + kUpdateLookEvery : *state.created + kFirstUpdateLookAfter;
    if (now < due) {
        gui.request_repaint_after(due - now);
        return;
    }
    const std::string channel = choose_update_channel(settings.update_channel, origin->own_channel);
    if (!state.channels_started && feed) {
        state.channels_started = true;
        state.channels_look = spawn_channels_check(feed, waker);
    }
    if (Result<void> started = updater->spawn_download(channel, false); !started) {
        log_at(LogLevel::Warn, "tavrik::update", "Couldn't look for updates: " + started.error());
    }
    // Counted now, so a look that can't start waits its six hours too.
    state.looks_seen = updater->state().looks_started;
    state.last_look = now;
}

UpdateCardInfo update_card_info(const UpdateChecks& state, Updater* updater, const Settings& settings) {
    const std::optional<UpdateOrigin> origin = updater ? updater->origin() : std::nullopt;
    UpdateCardInfo card;
    card.source_channel = origin ? origin->own_channel : std::string("stable");
    if (!origin && !state.demo) {
        card.status_line = "This build doesn't update itself: it wasn't made with a release key.";
        return card;
    }
    card.controls = true;
    const UpdateStatus held = updater ? updater->state() : UpdateStatus{};
    if (held.looking) {
        card.status_line = held.version.empty() ? "Looking for updates…" : "Downloading tavrik " + held.version + "…";
    } else if (held.kind == UpdateStatus::Kind::Ready) {
        card.status_line = "tavrik " + held.version + " is ready. It goes in when tavrik restarts.";
        card.action = UpdateCardAction::RestartToUpdate;
    } else if (held.kind == UpdateStatus::Kind::NotInstallable) {
        card.status_line = "tavrik " + held.version + " is out, but this copy can't install it itself: " + held.problem + ".";
        card.action = UpdateCardAction::Download;
    } else if (!held.problem.empty()) {
        card.status_line = "Couldn't look for updates: " + held.problem + ".";
        card.action = UpdateCardAction::CheckNow;
    } else if (held.looks_done > 0) {
        card.status_line = "Up to date.";
        card.action = UpdateCardAction::CheckNow;
    } else {
        card.status_line = settings.check_updates ? "Looks for updates a little after it starts."
                                             : "Doesn't look for updates on its own.";
        card.action = UpdateCardAction::CheckNow;
    }
    const std::string base = origin ? origin->base : build_update_settings(kVersion).base;
    const std::size_t scheme = base.find("://");
    const std::string rest = scheme == std::string::npos ? base : base.substr(scheme + 3);
    card.host = rest.substr(0, rest.find('/'));
    for (const ChannelRow& entry : state.channels) {
        UpdateChannel row{entry.name, std::nullopt, std::nullopt};
        if (!entry.newest.empty()) row.line_one = entry.newest;
        if (entry.description) row.line_two = entry.description;
        card.channels.push_back(std::move(row));
    }
    return card;
}

void announce_update_result(UpdateChecks& state, App& app) {
    if (!app.updater) return;
    const UpdateStatus held = app.updater->state();
    if (held.looks_done == state.told) return;
    state.told = held.looks_done;
    if (held.kind == UpdateStatus::Kind::Ready) {
        if (held.version == state.announced) return;
        state.announced = held.version;
        post_notice(app.notices.sender,
                    Notice::success("tavrik " + held.version +
                                    " is downloaded. It goes in when tavrik restarts, and its release notes open then.")
                        .with_heading("Update ready")
                        .with_action("Restart to update", "app.update")
                        .sticky());
    } else if (held.kind == UpdateStatus::Kind::NotInstallable) {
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
