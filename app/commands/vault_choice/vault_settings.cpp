#include "app/commands/vault_choice/vault_settings.h"

#include "app/process/file_dialogs.h"
#include "app/process/logging/log.h"
#include "app/process/record/note_targets.h"
#include "app/process/record/app.h"
#include "app/process/vault/sealed_ops.h"
#include "app/process/vault/vault_notice.h"
#include "app/commands/vault_choice/vault_pickers.h"
#include "fs/sealed_vault.h"
#include "ui/pages/settings_pages/settings_page.h"

namespace tavrik {
namespace {

std::optional<std::filesystem::path> pick_one_file(App& app, std::string title, FileFilter filter) {
    if (!app.dialogs) app.dialogs = system_dialogs();
    FileDialogRequest request;
    request.title = std::move(title);
    request.filter = std::move(filter);
    std::vector<std::filesystem::path> picked = app.dialogs->open_files(request);
    if (picked.empty()) return std::nullopt;
    return picked.front();
}

std::shared_ptr<SealedVault> open_sealed(const App& app) { return app.fs ? app.fs->as_sealed() : nullptr; }

}  // namespace

VaultFlags open_vault_flags(const App& app) {
    VaultFlags flags;
    if (std::shared_ptr<SealedVault> sealed = open_sealed(app)) {
        flags.encrypted = true;
        flags.plugins_allowed = plugins_may_have_vault(*sealed);
        flags.opens_without_asking = has_kept_key(*sealed);
    }
    return flags;
}

bool vault_settings_action(App& app, const SettingsAction& action, double now) {
    using namespace settings_action;
    if (std::holds_alternative<ChangeVault>(action)) {
        open_folder_dialog(app, now);
    } else if (std::holds_alternative<NewVault>(action)) {
        // The "New…" button of the encrypted-vault row starts the same flow as the vault menus.
        open_new_vault_dialog(app);
    } else if (std::holds_alternative<ChangePassphrase>(action)) {
        if (open_sealed(app)) app.pending_dialog = dialog_kind::ChangePassphrase{};
    } else if (const auto* remember = std::get_if<RememberVault>(&action)) {
        change_vault_keep(app, remember->remember, now);
    } else if (const auto* allow = std::get_if<AllowPlugins>(&action)) {
        std::shared_ptr<SealedVault> sealed = open_sealed(app);
        if (!sealed) return true;
        if (Result<void> set = set_plugins_may_have_vault(*sealed, allow->allow); !set) {
            log_at(LogLevel::Warn, "tavrik_app", "Couldn't say whether plugins may have this vault: " + set.error());
            post_warning(app, "The vault wasn't changed", set.error(), now);
        }
    } else if (const auto* font = std::get_if<PickFont>(&action)) {
        std::optional<std::filesystem::path> picked = pick_one_file(
            app, font->code ? "A font for code" : "A font for notes", FileFilter{"Fonts", {"ttf", "otf", "ttc", "otc"}});
        if (!picked) return true;
        (font->code ? app.settings.code_font : app.settings.text_font) = picked->string();
        persist_settings(app);
    } else if (std::holds_alternative<PickBackdrop>(action)) {
        std::optional<std::filesystem::path> picked =
            pick_one_file(app, "A picture behind the window",
                          FileFilter{"Pictures", {"png", "jpg", "jpeg", "webp", "gif", "bmp"}});
        if (!picked) return true;
        app.settings.backdrop = picked->string();
        persist_settings(app);
    } else {
        return false;
    }
    return true;
}

}  // namespace tavrik
