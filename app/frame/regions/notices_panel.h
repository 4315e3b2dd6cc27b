#pragma once
// Carrying out what the user asked in the Notifications side panel (ui/shell/notices draws it).

#include <optional>
#include <vector>

#include "ui/kit/basics/kit_context.h"
#include "ui/shell/notices/notice_cards.h"

namespace tavrik {

struct App;

// A command runs as the palette runs it, any other button as the notice cards' do; muting is
// kept in the settings, written when there is a configuration home to write them to.
void apply_notices_request(App& app, const NoticePanelRequest& request, double now);

// A notice's button, from its card or the panel: the gone vault's choices here, the rest as
// run_notice_action carries them out.
void run_notice_button(App& app, const NoticeWhat& what, double now);

}  // namespace tavrik
