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

}  // namespace tavrik
