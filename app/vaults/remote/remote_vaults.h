#pragma once
// Kept remote vaults as the vault lifecycle sees them: the descriptor is read for real (a
// vault id that can't be a folder name is refused before anything is made); keeping the
// mirror in step with the server is not in this build, so opening says so.

#include <memory>

#include "app/process/vault_state/remote_host.h"

namespace tavrik {

std::shared_ptr<RemoteHost> remote_vaults();

}  // namespace tavrik
