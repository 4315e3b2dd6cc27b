#pragma once
// Carrying out the action of a notice's button: a command, opening a file or an address,
// showing a file in its folder, putting items back from the vault trash, or bringing back a
// property removed from a note.

#include <cstdint>
#include <cstddef>

#include "app/process/vault_state/removed_property.h"
#include "ui/shell/notices/notice.h"

namespace tavrik {

struct App;

// "Open" hands web and mail addresses to the browser; other addresses and program files are
// asked about first, as following a link does.
void run_notice_action(App& app, const NoticeWhat& action, double now);

}  // namespace tavrik
