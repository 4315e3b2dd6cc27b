#include "app/frame/regions/notices_panel.h"

#include <string>

#include "app/notes/documents/replaced_note.h"
#include "app/process/record/note_targets.h"
#include "app/panels/notice_actions.h"
#include "app/process/record/app.h"
#include "app/frame/regions/window_regions.h"
#include "app/vaults/watch/gone_notes_kept.h"
#include "app/vaults/remote/remote_vaults.h"
#include "app/vaults/watch/vault_gone.h"

namespace tavrik {

void run_notice_button(App& app, const NoticeWhat& what, double now) {
    if (std::holds_alternative<notice_action::FindGoneVault>(what)) {
        locate_gone_vault(app, now);
    } else if (std::holds_alternative<notice_action::SaveNotesElsewhere>(what)) {
        save_open_notes_elsewhere(app, now);
    } else if (const auto* kept = std::get_if<notice_action::OpenKept>(&what)) {
        open_kept_texts(app, kept->paths, now);
    } else if (const auto* lost = std::get_if<notice_action::RemoteVaultChoice>(&what)) {
        answer_lost_server(app, *lost, now);
    } else if (const auto* save_as = std::get_if<notice_action::SaveNoteAs>(&what)) {
        save_note_as(app, save_as->note, now);
    } else {
        run_notice_action(app, what, now);
    }
}

void apply_notices_request(App& app, const NoticePanelRequest& request, double now) {
    if (const auto* run = std::get_if<notice_request::Run>(&request)) {
        if (const auto* command = std::get_if<notice_action::RunCommand>(&run->what)) {
            run_window_command(app, command->command_id, now);
        } else {
            run_notice_button(app, run->what, now);
        }
    } else if (const auto* forget = std::get_if<notice_request::Forget>(&request)) {
        drop_notice(app.notices, forget->id);
    } else if (const auto* mute = std::get_if<notice_request::SetMuted>(&request)) {
        set_notices_muted(app.notices, mute->muted);
        app.settings.quiet_notices = mute->muted;
        if (app.config_home) persist_settings(app);
    } else if (std::holds_alternative<notice_request::ClearAll>(request)) {
        clear_notices(app.notices);
    }
}

}  // namespace tavrik
