#pragma once
// The Notifications side panel: every kept notice, newest first, with its buttons and a way to
// forget it, and the mute and clear switches; and carrying out what the user asked there.

#include <optional>
#include <vector>

#include "ui/kit/kit_context.h"
#include "ui/notices/notice_cards.h"

namespace tavrik {

struct App;

// The panel's list; at most one request a frame.
std::optional<NoticePanelRequest> notices_side_panel(const KitContext& kit, const std::vector<NoticeRecord>& listed,
                                                     bool muted, double now);

// A command runs as the palette runs it, any other button as the notice cards' do; muting is
// kept in the settings, written when there is a configuration home to write them to.
void apply_notices_request(App& app, const NoticePanelRequest& request, double now);

}  // namespace tavrik
