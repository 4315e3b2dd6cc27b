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

// One file picked with the filter; `then` takes it.
void pick_one_file(App& app, std::string title, FileFilter filter,
                   std::function<void(App&, const std::filesystem::path&)> then, double now) {
    FileDialogRequest request;
    request.title = std::move(title);
    request.filter = std::move(filter);
    choose_paths(app, DialogKind::Open, std::move(request),
                 [then = std::move(then)](App& app, std::vector<std::filesystem::path> picked, double) {
                     if (!picked.empty()) then(app, picked.front());
                 },
                 now);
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
        open_new_vault_dialog(app, now);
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
        const bool code = font->code;
        pick_one_file(app, code ? "A font for code" : "A font for notes", FileFilter{"Fonts", {"ttf", "otf", "ttc", "otc"}},
                      [code](App& app, const std::filesystem::path& picked) {
                          (code ? app.settings.code_font : app.settings.text_font) = picked.string();
                          persist_settings(app);
                      },
                      now);
    } else if (std::holds_alternative<PickBackdrop>(action)) {
        pick_one_file(app, "A picture behind the window", FileFilter{"Pictures", {"png", "jpg", "jpeg", "webp", "gif", "bmp"}},
                      [](App& app, const std::filesystem::path& picked) {
                          app.settings.backdrop = picked.string();
                          persist_settings(app);
                      },
                      now);
    } else {
        return false;
    }
    return true;
}

}  // namespace tavrik
