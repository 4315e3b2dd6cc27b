#pragma once
// Kept remote vaults as the vault lifecycle sees them: the descriptor read (a vault id that
// can't be a folder name is refused before anything is made) and the vault opened over its
// mirror with the server's shared client; the server's versions of a page, fetched on a worker.

#include <memory>

#include "app/process/vault_state/remote_host.h"

namespace tavrik {

struct App;

// `app` outlives the host: it holds it.
std::shared_ptr<RemoteHost> remote_vaults(App& app);

}  // namespace tavrik
