#pragma once
// The new-vault dialog: a folder of notes made at once and opened, or one encrypted file whose
// passphrase the next dialog asks for.

#include <filesystem>
#include <optional>

#include "app/process/area_state/new_vault_request.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

struct App;

struct NewVaultFlags {
    bool close = false;
    bool create = false;
    bool choose = false;
    bool backdrop = false;
};

inline constexpr float kNewVaultWidth = 470.0f;
// 26 more for the encrypted file's hint line.
inline float new_vault_height(std::uint8_t kind) { return kind == 1 ? 258.0f : 232.0f; }

// Draws the dialog and edits the request in place (a change of kind clears the location).
NewVaultFlags new_vault_dialog(const KitContext& kit, NewVaultDialog& request);


// What the overlay pass does with a frame's flags: the request stays, changes or closes.
void act_on_new_vault(App& app, NewVaultDialog request, const NewVaultFlags& flags, double now);

}  // namespace tavrik
