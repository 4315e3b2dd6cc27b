#pragma once
// Looking for updates while the window runs: the first look ten seconds after the window opens,
// then six hours after the last one started (the user's too), never while one runs nor once a
// build is ready. The channel list is read once, just before the first look. Between looks the
// window is asked to wake when the next is due. A build without an update source never looks.

#include <memory>
#include <optional>
#include <vector>

#include "app/process/jobs/update_jobs.h"
#include "shared/channel.h"
#include "ui/pages/settings_pages/settings_page.h"

namespace tavrik {

struct App;

class GuiContext;
class RepaintWaker;
struct Settings;

inline constexpr double kFirstUpdateLookAfter = 10.0;
inline constexpr double kUpdateLookEvery = 6.0 * 3600.0;

struct UpdateChecks {
    std::optional<double> created;    // frame-clock seconds of the first frame
    std::optional<double> last_look;  // when the updater's latest look started
    std::size_t looks_seen = 0;       // the updater's looks started, as last seen
    std::optional<Receiver<std::vector<ChannelRow>>> channels_look;  // the running channel-list read
    bool channels_started = false;
    std::vector<ChannelRow> channels;  // the last list read
    std::size_t told = 0;             // the updater's finished looks announced
    std::string announced;            // the version last told as ready or out
    bool demo = false;                // a preview's sample: the card's controls without a source
};

// Tells the end of each look the updater finished: a staged build ("Update ready") and one this
// copy can't install once per version; the user's own look also when it found nothing or failed.
void announce_update_result(UpdateChecks& state, App& app);

// Takes in a channel list that arrived and starts a look when one is due and the settings allow
// it (never in a preview).
void schedule_update_checks(UpdateChecks& state, GuiContext& gui, const Settings& settings, bool preview,
                            Updater* updater, const std::shared_ptr<UpdateFeed>& feed,
                            const std::shared_ptr<RepaintWaker>& waker, double now);

// What the settings window's update card shows of the updater (none: a build without a source).
UpdateCardInfo update_card_info(const UpdateChecks& state, Updater* updater, const Settings& settings);

}  // namespace tavrik
