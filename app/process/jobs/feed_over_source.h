#pragma once
// The update feed of a build that carries an update source: the signed channel and build lists,
// and the download, checks and unpacking of a build a verified list offers.

#include <memory>
#include <string_view>

#include "app/process/jobs/update_jobs.h"
#include "app/process/vault_state/updater.h"
#include "update/update_source.h"

namespace tavrik {

class RepaintWaker;

std::shared_ptr<UpdateFeed> feed_over_source(UpdateSource source);

// Puts the feed of this build's update source in place, when the build has one, and gives the
// self-updater over it; none without a source.
std::shared_ptr<Updater> use_built_update_source(std::shared_ptr<RepaintWaker> waker);

}  // namespace tavrik
