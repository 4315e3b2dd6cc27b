#pragma once
// The Notifications side panel: every notice kept this session as a card, newest first, with
// the mute and clear controls; at most one request a frame, the last one handled.

#include <optional>
#include <string>
#include <vector>

#include "ui/kit/basics/kit_context.h"
#include "ui/shell/notices/notice_cards.h"
#include "ui/shell/notices/notice_center.h"

namespace tavrik {

using NoticesPanelAction = NoticePanelRequest;

// The age line of a kept notice: its age, after "×{count}  ·  " when it arrived more than once.
std::string notice_age_line(const NoticeRecord& record, double now);

// The panel's body in the current region (it fits `NoticesPanelBody`).
std::optional<NoticesPanelAction> notices_panel(const KitContext& kit, const std::vector<NoticeRecord>& listed,
                                                bool muted, double now);

// The panel in its scroll area "notices-scroll" at `area`.
std::optional<NoticesPanelAction> notices_side_panel(const ImRect& area, const std::vector<NoticeRecord>& listed,
                                                     bool muted, double now, const KitContext& kit);

}  // namespace tavrik
