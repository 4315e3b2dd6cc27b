#include "ui/shell/notices/notices_panel.h"

#include <fmt/format.h>

#include "ui/shell/panels/panel_column.h"
#include "ui/kit/paint/icon_kind.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/notice_card.h"

namespace tavrik {

namespace {

struct KindLook {
    Icon icon;
    Color32 colour;
};

KindLook kind_look(const Theme& t, NoticeKind kind) {
    switch (kind) {
    case NoticeKind::Success: return {Icon(IconKind::Check), t.success};
    case NoticeKind::Warning: return {Icon(IconKind::Alert), t.warning};
    case NoticeKind::Error: return {Icon(IconKind::Alert), t.danger};
    case NoticeKind::Info: break;
    }
    return {Icon(IconKind::Info), t.accent};
}

void header(const KitContext& kit, const std::vector<NoticeRecord>& listed, bool muted,
            std::optional<NoticesPanelAction>& out) {
    const ImRect row = allocate_rect(available_width(), 22.0f);
    ImDrawList* dl = region_painter();
    if (!listed.empty()) {
        GalleyPtr title = face_text(kit, fmt::format("THIS SESSION  \u00b7  {}", listed.size()), 11.0f, 600.0f,
                                    kit.theme.text_faint, row.GetWidth() - 60.0f);
        draw_text(dl, title, {row.Min.x, row.GetCenter().y - height_of(title) / 2}, kit.theme.text_faint);
    }
    const float cy = row.GetCenter().y;
    const ImRect quiet(row.Max.x - 24.0f, cy - 12.0f, row.Max.x, cy + 12.0f);
    Response q = tool_button(kit, quiet, make_id("notices-quiet"), Icon(muted ? IconKind::BellOff : IconKind::Bell),
                             muted);
    hover_tip(kit, q, muted ? "Muted. Let notices come up on screen again."
                            : "Mute: keep notices off the screen. They are still kept here.");
    if (q.clicked) out = notice_request::SetMuted{!muted};
    if (listed.empty()) return;
    const ImRect clear(quiet.Min.x - 26.0f, quiet.Min.y, quiet.Min.x - 2.0f, quiet.Max.y);
    Response c = icon_button(kit.theme, clear, make_id("notices-clear"), Icon(IconKind::Trash));
    hover_tip(kit, c, "Forget every notice here");
    if (c.clicked) out = notice_request::ClearAll{};
    if (muted) hint_text(kit, "Notices are muted. They still arrive here.", kit.theme.text_faint, Icon{});
}

void notice_card(const KitContext& kit, const NoticeRecord& record, double now,
                 std::optional<NoticesPanelAction>& out) {
    const Notice& n = record.notice;
    const KindLook look = kind_look(kit.theme, n.kind);
    const std::string age = notice_age_line(record, now);
    ClosableCard card{.kit = kit};
    card.id = id_with(make_id("notice-card"), record.id);
    card.icon = look.icon;
    card.icon_tint = look.colour;
    if (!record.seen) card.accent = look.colour;
    if (n.heading) card.title = *n.heading;
    card.body = n.text;
    card.corner_note = age;
    card.width = available_width();
    for (const NoticeAction& a : n.actions) card.actions.push_back(a.label);
    const CardResponse r = closable_card(card);
    if (r.dismissed) out = notice_request::Forget{record.id};
    if (r.action && *r.action < n.actions.size()) out = notice_request::Run{n.actions[*r.action].what};
}

}  // namespace

std::string notice_age_line(const NoticeRecord& record, double now) {
    const std::string age = notice_age_text(now - record.time);
    if (record.count < 2) return age;
    return fmt::format("\u00d7{}  \u00b7  {}", record.count, age);
}

std::optional<NoticesPanelAction> notices_panel(const KitContext& kit, const std::vector<NoticeRecord>& listed,
                                                bool muted, double now) {
    std::optional<NoticesPanelAction> out;
    in_panel_column([&] {
        header(kit, listed, muted, out);
        for (std::size_t i = listed.size(); i-- > 0;) {
            panel_space(8.0f);
            notice_card(kit, listed[i], now, out);
        }
        if (listed.empty()) {
            empty_state(EmptyState{
                .icon = Icon(IconKind::Bell),
                .kit = kit,
                .title = "Nothing yet",
                .description = muted ? "Notices are muted, so nothing will come up on screen. Whatever arrives is "
                                       "still kept here."
                                     : "What tavrik and your plugins have to say shows up here, and stays until you "
                                       "close tavrik."});
        }
        panel_space(16.0f);
    });
    return out;
}

std::optional<NoticesPanelAction> notices_side_panel(const ImRect& area, const std::vector<NoticeRecord>& listed,
                                                     bool muted, double now, const KitContext& kit) {
    return show_notices_list(area, listed, muted, now, kit, notices_panel);
}

}  // namespace tavrik
