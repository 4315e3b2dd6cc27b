#pragma once
// The bodies of the dialogs that ask for input or show progress, drawn by the dialog host
// between the message and the buttons. A body binds the pending dialog's fields for one
// frame and never closes the dialog. The first field of a body takes the keyboard focus the
// first time the body is drawn, and only then, until the dialog is answered (answer_dialog
// forgets the marker): a dialog set again or opened anew focuses it again.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/process/area_state/pending_dialog.h"
#include "core/history/history_store.h"
#include "core/history/version_text.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

// True when the dialog's first field has not been drawn yet (no "shown" marker under the id).
bool dialog_shown_before(Id dialog);

Id unlock_dialog_id(const dialog_kind::Unlock& dialog);
Id new_vault_dialog_id(const dialog_kind::NewEncryptedVault& dialog);
Id change_passphrase_dialog_id();

Id template_ask_dialog_id();
// One field per question of the template: a text field, or a drop-down over a choice's labels
// whose answer is the picked label's value.
void template_ask_body(const KitContext& kit, dialog_kind::TemplateAsk& dialog);

// Return whether the keep switch changed.
bool unlock_body(const KitContext& kit, dialog_kind::Unlock& dialog);
bool new_vault_passphrase_body(const KitContext& kit, dialog_kind::NewEncryptedVault& dialog);
void change_passphrase_body(const KitContext& kit, dialog_kind::ChangePassphrase& dialog);
// A bar that fills and empties while the vault key is derived; `t` is the input time.
void unlocking_body(const KitContext& kit, double t);
float unlocking_fraction(double t);

// The hint under the second passphrase field: none while it is empty.
std::optional<std::string> new_vault_hint(const dialog_kind::NewEncryptedVault& dialog);
std::optional<std::string> change_passphrase_hint(const dialog_kind::ChangePassphrase& dialog);

// A note's kept versions as the history panel and the compare view read them (a remote page's
// server versions come through `RemoteHost` instead).
struct VersionsView {
    std::vector<VersionEntry> versions;
    std::map<std::size_t, std::optional<std::string>> cache;  // by position
};

// The text of the version at the position, with the named properties left out of its front
// matter; none when it can't be read or the position is outside the list. Cached.
std::optional<std::string> read_version_body(VersionsView& view, const HistoryStore& store, std::size_t position,
                                             const std::vector<std::string>& leave_out);


}  // namespace tavrik
