#pragma once
// The update feed of a build that carries an update source: the channel list and the build
// lists are read and checked for real; downloading and installing a build are not in this
// build yet, and say so.

#include <memory>
#include <string_view>

#include "app/process/jobs/update_jobs.h"
#include "update/update_source.h"

namespace tavrik {

inline constexpr std::string_view kInstallingNotInBuild = "installing updates isn't in this build";

std::shared_ptr<UpdateFeed> feed_over_source(UpdateSource source);

// Puts the feed of this build's update source in place, when the build has one.
void use_built_update_source();

}  // namespace tavrik
