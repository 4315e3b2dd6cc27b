#pragma once
// Looking for updates while the window runs: the channel list is read on its own thread when a
// look is due, and the window wakes for the next one. The feed behind it is the self-updater's;
// without one each look ends in a logged "updates aren't in this build".

#include <memory>
#include <optional>
#include <vector>

#include "app/process/jobs/update_jobs.h"
#include "shared/channel.h"

namespace tavrik {

struct App;

class GuiContext;
class RepaintWaker;
struct Settings;

// Between looks: a day.
inline constexpr double kUpdateLookEvery = 24.0 * 3600.0;

struct UpdateChecks {
    std::optional<double> next_look;  // frame-clock seconds; none: the first frame looks
    std::optional<Receiver<std::vector<ChannelEntry>>> channels;
    std::vector<ChannelEntry> known;  // the last list read
    std::size_t looks = 0;            // looks started since the window opened
    std::size_t told = 0;             // the updater's finished looks announced
    std::string announced;            // the version last told as ready or out
};

// Tells the end of each look the updater finished: a staged build ("Update ready") and one this
// copy can't install once per version; the user's own look also when it found nothing or failed.
void announce_update_result(UpdateChecks& state, App& app);

// Starts a look when one is due and the settings allow it (never in a preview), takes in a list
// that arrived, and, on the frame that schedules the next look, asks for a frame at its time.
void schedule_update_checks(UpdateChecks& state, GuiContext& gui, const Settings& settings, bool preview,
                            const std::shared_ptr<UpdateFeed>& feed, const std::shared_ptr<RepaintWaker>& waker,
                            double now);

}  // namespace tavrik
