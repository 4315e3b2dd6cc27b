#pragma once
// The self-updater of a build with an update source: each look runs on the "tavrik-update"
// thread and its messages are taken in whenever the state is asked; a staged build is swapped
// in for the installed program and started.

#include <memory>

#include "app/process/jobs/update_jobs.h"
#include "app/process/vault_state/updater.h"

namespace tavrik {

class RepaintWaker;

std::shared_ptr<Updater> feed_updater(std::shared_ptr<UpdateFeed> feed, std::shared_ptr<RepaintWaker> waker,
                                      std::string build_target, UpdateOrigin origin);

}  // namespace tavrik
