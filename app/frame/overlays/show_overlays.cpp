#include "app/frame/overlays/show_overlays.h"

#include <chrono>

#include "app/notes/dialogs/answer_dialog.h"
#include "app/notes/dialogs/connect_dialog.h"
#include "app/notes/dialogs/dialog_bodies.h"
#include "app/notes/dialogs/dialog_spec.h"
#include "app/commands/menus/menu_rows.h"
#include "app/frame/overlays/run_note_action.h"
#include "app/frame/overlays/board_export.h"
#include "app/frame/overlays/board_export_dialog.h"
#include "app/frame/overlays/version_compare.h"
#include "app/frame/overlays/frame_timings.h"
#include "app/frame/overlays/plugin_dialog_overlay.h"
#include "app/frame/overlays/new_vault_dialog.h"
#include "app/frame/overlays/modal_card.h"
#include "app/frame/plugin_bridge/plugin_packages.h"
#include "app/frame/overlays/version_compare.h"
#include "app/process/logging/not_in_build.h"
#include "app/process/record/app.h"
#include "app/notes/rewrite/replace_all_dialog.h"
#include "app/process/timing_seam.h"
#include "app/vaults/watch/vault_gone.h"
#include "ui/kit/dialog/dialog_host.h"
#include "ui/kit/dialog/file_picker.h"
#include "ui/kit/widgets/overlays.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

std::uint64_t clock_seconds_now() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

void show_version_compare(App& app, const KitContext& kit, double now) {
    if (!app.version_compare) return;
    SpanGuard span("show_history_compare");
    VersionCompare request = std::move(*app.version_compare);
    app.version_compare.reset();
    app.version_compare = version_compare_frame(app, std::move(request), compare_window_view(kit), clock_seconds_now(), now);
}

void show_board_export(App& app, const KitContext& kit, double now) {
    if (!app.board_export) return;
    SpanGuard span("show_board_export");
    BoardExportDialog request = *app.board_export;
    app.board_export.reset();
    const OpenBoard* board = nullptr;
    for (const OpenBoard& b : app.boards) {
        if (b.tab_id == request.board) board = &b;
    }
    if (!board) return;
    const bool has_picked = board->editor && !board->editor->selection().empty();
    if (!has_picked) request.selection_only = false;
    switch (board_export_dialog(kit, request, has_picked)) {
    case BoardExportAnswer::Nothing: app.board_export = request; return;
    case BoardExportAnswer::Close: return;
    case BoardExportAnswer::Export:
        if (!app.dialogs) app.dialogs = system_dialogs();
        run_board_export(app, request, *app.dialogs, *app.board_exporter, now);
        return;
    }
}

void show_new_vault(App& app, const KitContext& kit, double now) {
    if (!app.new_vault) return;
    NewVaultDialog request = std::move(*app.new_vault);
    app.new_vault.reset();
    const NewVaultFlags flags = new_vault_dialog(kit, request);
    act_on_new_vault(app, std::move(request), flags, now);
}

// The app's own file picker, in front of everything; its answer goes to what asked for it.
void show_own_picker(App& app, const KitContext& kit, double now) {
    if (!app.own_picker) return;
    SpanGuard span("show_file_picker");
    modal_backdrop("file-picker-backdrop", kit.theme, Layer::Foreground, 0.92f);
    const ImVec2 screen = gui().screen_size();
    const float width = std::min(620.0f, screen.x - 40.0f);
    const float height = std::min(460.0f, screen.y - 40.0f);
    const ImRect card = begin_modal_card("##file-picker", kit.theme, width, height);
    const FilePickerAnswer answer = file_picker(kit, app.own_picker->state, card);
    end_modal_card();
    if (answer.kind == FilePickerAnswer::Kind::Nothing) return;
    DialogThen then = std::move(app.own_picker->then);
    app.own_picker.reset();
    app.focus_editor_request = true;
    if (then) then(app, answer.kind == FilePickerAnswer::Kind::Chosen ? answer.paths : std::vector<std::filesystem::path>{}, now);
}

void show_context_menu(App& app, const KitContext& kit, double now) {
    if (!app.context_menu) return;
    const ImVec2 screen = gui().screen_size();
    const MenuAnswer answer = context_menu_popup(kit, *app.context_menu, MenuScreen{0, 0, screen.x, screen.y});
    if (answer.kind == MenuAnswer::Kind::Nothing) return;
    app.context_menu.reset();
    if (answer.action) run_note_action(app, *answer.action, now);
}

Lightbox lightbox_of(const App& app, const LightboxRequest& request) {
    Lightbox box;
    box.pictures = request.sources;
    for (const note_layout::DrawnSource& d : request.drawn) {
        box.diagrams.push_back({1, d.requested_width, d.zoom, std::make_shared<const std::string>(d.language),
                                std::make_shared<const std::string>(d.source)});
    }
    box.base = request.folder;
    box.vault_root = app.vault_path;
    box.index = request.index;
    return box;
}

// The lightbox over everything while a request is open; a new request starts it over.
void show_lightbox(App& app) {
    if (!app.lightbox) {
        app.lightbox_shown.reset();
        return;
    }
    if (!app.lightbox_shown || app.lightbox_shown_for != app.lightbox) {
        app.lightbox_shown = lightbox_of(app, *app.lightbox);
        app.lightbox_shown_for = app.lightbox;
    }
    if (show_lightbox(*app.lightbox_shown, *app.images, *app.diagrams, app.theme, app.face)) return;
    app.lightbox.reset();
    app.lightbox_shown.reset();
    app.lightbox_shown_for.reset();
    app.focus_editor_request = true;
}

// The body that draws inside the kinds that take input or show progress.
std::function<void()> body_of(const KitContext& kit, PendingDialog& dialog) {
    if (auto* d = std::get_if<dialog_kind::Unlock>(&dialog)) return [&kit, d] { unlock_body(kit, *d); };
    if (auto* d = std::get_if<dialog_kind::NewEncryptedVault>(&dialog))
        return [&kit, d] { new_vault_passphrase_body(kit, *d); };
    if (auto* d = std::get_if<dialog_kind::ChangePassphrase>(&dialog))
        return [&kit, d] { change_passphrase_body(kit, *d); };
    if (auto* d = std::get_if<dialog_kind::TemplateAsk>(&dialog)) return [&kit, d] { template_ask_body(kit, *d); };
    if (std::holds_alternative<dialog_kind::Unlocking>(dialog))
        return [&kit] { unlocking_body(kit, gui().time()); };
    return {};
}

}  // namespace

bool show_pending_dialog(App& app, const KitContext& kit, WindowFrame* frame, double now) {
    if (!app.pending_dialog) return false;
    std::optional<std::size_t> answer;
    if (auto* connect = std::get_if<dialog_kind::Connect>(&*app.pending_dialog)) {
        if (!connect->form) return false;
        answer = connect_dialog(kit, *connect->form, gui().time());
    } else {
        std::optional<DialogSpec> spec = dialog_spec(*app.pending_dialog);
        if (!spec) return false;
        spec->body_callback = body_of(kit, *app.pending_dialog);
        std::vector<DialogItem> items;
        answer = dialog_host(kit, dialog_view_of(*spec, items));
    }
    if (!answer) return false;
    if (answer_quit_with_gone_folder(app, *answer, now)) return true;
    if (!answer_plugin_dialog(app, *answer, now)) answer_dialog(app, *answer, frame, now);
    return true;
}

void show_overlays(App& app, const KitContext& kit, WindowFrame* frame, double now) {
    SpanGuard span("show_overlays");
    show_version_compare(app, kit, now);
    show_board_export(app, kit, now);
    show_new_vault(app, kit, now);
    rename_tag_or_replace_all(app, kit, now);
    show_context_menu(app, kit, now);
    show_own_picker(app, kit, now);
    show_lightbox(app);
    const bool had_dialog = app.pending_dialog.has_value();
    show_pending_dialog(app, kit, frame, now);
    // A dialog answered in this frame still holds the plugins' dialogs back until the next.
    if (!had_dialog) show_plugin_dialogs(app, kit, now);
    frame_timings_window(app, kit, now);
}

}  // namespace tavrik
