#include "app/regions/notices_panel.h"

#include <string>

#include "app/notes_ops/note_targets.h"
#include "app/panels/notice_actions.h"
#include "app/record/app.h"
#include "app/regions/window_regions.h"
#include "ui/gui/id.h"
#include "ui/paint/icon_names.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/kit_support.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/notice_card.h"

namespace tavrik {
namespace {

Icon notice_icon(NoticeKind kind) {
    switch (kind) {
        case NoticeKind::Success: return builtin_icon("check").value_or(Icon{});
        case NoticeKind::Warning:
        case NoticeKind::Error: return builtin_icon("alert").value_or(Icon{});
        case NoticeKind::Info: break;
    }
    return builtin_icon("info").value_or(Icon{});
}

}  // namespace

std::optional<NoticePanelRequest> notices_side_panel(const KitContext& kit, const std::vector<NoticeRecord>& listed,
                                                     bool muted, double now) {
    std::optional<NoticePanelRequest> request;
    const ImRect row = allocate_rect(available_width(), 28.0f);
    const float centre = row.GetCenter().y;
    if (text_link_button(kit, make_id("notices-mute"), muted ? "Unmute" : "Mute", row.Min.x + 4.0f, centre).clicked)
        request = notice_request::SetMuted{!muted};
    if (!listed.empty() &&
        text_link_button(kit, make_id("notices-clear"), "Clear all", row.Min.x + 90.0f, centre).clicked)
        request = notice_request::ClearAll{};
    if (listed.empty()) {
        (void)muted_row(kit, "Nothing to show.");
        return request;
    }
    const float width = available_width();
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        const NoticeRecord& record = *it;
        std::vector<std::string> labels;
        for (const NoticeAction& action : record.notice.actions) labels.push_back(action.label);
        std::string corner = notice_age_text(now - record.time);
        if (record.count > 1) corner += " \u00b7 " + std::to_string(record.count) + "\u00d7";
        const CardResponse card = closable_card({
            .actions = std::move(labels),
            .icon = notice_icon(record.notice.kind),
            .icon_tint = notice_kind_color(kit.theme, record.notice.kind),
            .kit = kit,
            .id = id_with(make_id("notices-row"), record.id),
            .body = record.notice.text,
            .title = record.notice.heading ? std::optional<std::string_view>(*record.notice.heading) : std::nullopt,
            .corner_note = corner,
            .width = width,
        });
        if (card.action && *card.action < record.notice.actions.size()) {
            request = notice_request::Run{record.notice.actions[*card.action].what};
        } else if (card.dismissed) {
            request = notice_request::Forget{record.id};
        }
        (void)allocate_rect(width, 8.0f);
    }
    return request;
}

void apply_notices_request(App& app, const NoticePanelRequest& request, double now) {
    if (const auto* run = std::get_if<notice_request::Run>(&request)) {
        if (const auto* command = std::get_if<notice_action::RunCommand>(&run->what)) {
            run_window_command(app, command->command_id, now);
        } else {
            run_notice_action(app, run->what, now);
        }
    } else if (const auto* forget = std::get_if<notice_request::Forget>(&request)) {
        remove_notice(app.notices, forget->id);
    } else if (const auto* mute = std::get_if<notice_request::SetMuted>(&request)) {
        set_notices_muted(app.notices, mute->muted);
        app.settings.quiet_notices = mute->muted;
        if (app.config_home) persist_settings(app);
    } else if (std::holds_alternative<notice_request::ClearAll>(request)) {
        clear_notices(app.notices);
    }
}

}  // namespace tavrik
