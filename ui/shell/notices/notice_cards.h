#pragma once
// The notice cards over the window's bottom-right corner, and the Notifications panel's
// scroll area.

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/basics/kit_context.h"
#include "ui/shell/notices/notice_center.h"

namespace tavrik {

// Ages the center, then draws its cards newest first with the newest card's bottom-right
// corner at (x, y), stacking upwards. Returns the action of a pressed button.
std::optional<NoticeWhat> show_notices(NoticeCenter& center, const KitContext& kit, float x,
                                       float y);

// What the Notifications panel asks for; at most one a frame.
namespace notice_request {
struct Run {
    NoticeWhat what;
};
struct Forget {
    std::uint64_t id = 0;
};
struct SetMuted {
    bool muted = false;
};
struct ClearAll {};
}  // namespace notice_request
using NoticePanelRequest = std::variant<notice_request::Run, notice_request::Forget,
                                        notice_request::SetMuted, notice_request::ClearAll>;

// The panel's body: the list, the mute flag and the frame time in, one request out.
using NoticesPanelBody = std::function<std::optional<NoticePanelRequest>(
    const KitContext& kit, const std::vector<NoticeRecord>& listed, bool muted, double now)>;

// The Notifications panel's vertical scroll area ("notices-scroll") at `area`, running `body`.
std::optional<NoticePanelRequest> show_notices_list(const ImRect& area,
                                                    const std::vector<NoticeRecord>& listed,
                                                    bool muted, double now, const KitContext& kit,
                                                    const NoticesPanelBody& body);

}  // namespace tavrik
