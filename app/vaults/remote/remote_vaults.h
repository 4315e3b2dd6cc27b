#pragma once
// Kept remote vaults as the vault lifecycle sees them: the descriptor read (a vault id that
// can't be a folder name is refused before anything is made) and the vault opened over its
// mirror with the server's shared client; the server's versions of a page, fetched on a worker.

#include <memory>

#include "app/process/vault_state/remote_host.h"
#include "ui/shell/notices/notice.h"
#include "ui/shell/sidebar/vault_switcher.h"

namespace tavrik {

struct App;

// `app` outlives the host: it holds it.
std::shared_ptr<RemoteHost> remote_vaults(App& app);

// The open remote vault's sync state, changes not sent yet and host, as the sidebar shows them.
RemoteVaultStatus remote_vault_status(const RemoteVaultOps& remote);

// The card that tells the server came back without the open vault's notes (`text`, naming the
// vault): send this computer's notes as they are, connect to another vault, or keep working
// offline. Nothing is deleted or sent until one is pressed.
Notice lost_server_notice(std::string text);
// The person pressed one of that card's own buttons.
void answer_lost_server(App& app, notice_action::RemoteVaultChoice answer, double now);

}  // namespace tavrik
