#include "app/frame/overlays/new_vault_dialog.h"

#include <string>
#include <system_error>
#include <vector>

#include "app/process/record/note_targets.h"
#include "app/process/record/app.h"
#include "app/process/vault/switch_vault.h"
#include "app/commands/vault_choice/vault_pickers.h"
#include "shared/utf8.h"
#include "app/frame/overlays/modal_card.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/overlays.h"
#include "ui/kit/widgets/setting_rows.h"

namespace tavrik {

NewVaultFlags new_vault_dialog(const KitContext& kit, NewVaultDialog& request) {
    NewVaultFlags flags;
    flags.backdrop = modal_backdrop("new-vault-backdrop", kit.theme, Layer::Foreground, 0.92f);
    if (consume_key_pressed(Key::Escape)) flags.close = true;

    const float width = kNewVaultWidth;
    const float height = new_vault_height(request.kind);
    const ImRect card = begin_modal_card("##new-vault", kit.theme, width, height);

    const float x0 = card.Min.x + 26.0f;
    const float y0 = card.Min.y + 20.0f;
    const float w = width - 52.0f;
    const ImRect content(x0, y0, x0 + w, card.Max.y - 20.0f);
    dialog_heading(kit, "New vault", "Where your notes are kept, and how.", x0, y0, w - 44.0f);
    if (dialog_close(kit, content, make_id("nv-close"))) flags.close = true;

    const ImRect kind_row = form_label_row(kit, content, "Kind", y0 + 64.0f, w - 92.0f);
    const std::vector<std::string> kinds = {"A folder of notes", "One encrypted file"};
    if (std::optional<std::size_t> picked = segmented_choice(kit, kind_row, make_id("nv-kind"), kinds, request.kind);
        picked && *picked != request.kind) {
        request.kind = static_cast<std::uint8_t>(*picked);
        request.location.reset();
    }

    const ImRect where_row = form_label_row(kit, content, "Where", y0 + 106.0f, 190.0f);
    std::string label = "Choose\u2026";
    if (request.location && request.location->has_filename()) label = lossy_utf8(request.location->filename().string());
    if (kit_button(kit, where_row, make_id("nv-where"), *builtin_icon("folder"), label, Tone::Plain).clicked)
        flags.choose = true;

    if (request.kind == 1) {
        GalleyPtr hint = face_text(kit, "Its passphrase is asked for next.", 12.5f, 400.0f, kit.theme.text_faint, w);
        draw_text(ImGui::GetWindowDrawList(), hint, {x0, y0 + 146.0f}, kit.theme.text_faint);
    }
    if (dialog_action_button(kit, content, make_id("nv-create"), *builtin_icon("vault"), "Create")) flags.create = true;
    end_modal_card();
    return flags;
}

namespace {

// Makes the new vault at the place chosen: an encrypted one asks for its passphrase next.
void create_new_vault(App& app, bool encrypted, const std::filesystem::path& location, double now) {
    if (encrypted) {
        dialog_kind::NewEncryptedVault next;
        next.vault = location;
        app.pending_dialog = std::move(next);
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(location, ec);
    if (ec) {
        set_status(app, "Couldn't make " + lossy_utf8(location.string()) + ": " + ec.message(), now);
        return;
    }
    switch_vault(app, location, now);
}

}  // namespace

void act_on_new_vault(App& app, NewVaultDialog request, const NewVaultFlags& flags, double now) {
    app.new_vault.reset();  // the request in hand is the one; it goes back only while the dialog stays
    const bool encrypted = request.kind == 1;
    if (flags.create) {
        if (request.location) {
            create_new_vault(app, encrypted, *request.location, now);
            return;
        }
        // While the place is being picked the dialog waits; a cancel leaves it open, still
        // without a place.
        pick_new_vault_location(app, encrypted,
                                [request, encrypted](App& app, std::optional<std::filesystem::path> location, double now) {
                                    if (!location) {
                                        app.new_vault = request;
                                        return;
                                    }
                                    create_new_vault(app, encrypted, *location, now);
                                },
                                now);
        return;
    }
    if (flags.choose) {
        pick_new_vault_location(app, encrypted,
                                [request](App& app, std::optional<std::filesystem::path> picked, double) mutable {
                                    if (picked) request.location = std::move(picked);
                                    app.new_vault = std::move(request);
                                },
                                now);
        return;
    }
    if (flags.close || flags.backdrop) return;
    app.new_vault = std::move(request);
}

}  // namespace tavrik
