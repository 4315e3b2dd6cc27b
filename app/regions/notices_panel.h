#pragma once
// Carrying out what the user asked in the Notifications side panel (ui/notices draws it).

#include <optional>
#include <vector>

#include "ui/kit/kit_context.h"
#include "ui/notices/notice_cards.h"

namespace tavrik {

struct App;

// A command runs as the palette runs it, any other button as the notice cards' do; muting is
// kept in the settings, written when there is a configuration home to write them to.
void apply_notices_request(App& app, const NoticePanelRequest& request, double now);

}  // namespace tavrik
