#pragma once
// Carrying out the action of a notice's button: a command, opening a file or an address,
// showing a file in its folder, putting items back from the vault trash, or bringing back a
// property removed from a note.

#include <cstdint>
#include <cstddef>

#include "app/tabs/tab_groups.h"
#include "core/markdown/properties.h"
#include "ui/notices/notice.h"

namespace tavrik {

struct App;

// A property taken out of a note, kept so a notice can bring it back.
struct RemovedProperty {
    Property property;
    std::uint64_t id = 0;
    TabId note_tab = 0;
    std::size_t position = 0;
};

// "Open" hands web and mail addresses to the browser; other addresses and program files are
// asked about first, as following a link does.
void run_notice_action(App& app, const NoticeWhat& action, double now);

}  // namespace tavrik
