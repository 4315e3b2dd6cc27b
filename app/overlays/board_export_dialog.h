#pragma once
// The board-export dialog's window: kind, the optional rows, and "Export".

#include "app/area/context_menu.h"
#include "ui/kit/kit_context.h"

namespace tavrik {

enum class BoardExportAnswer { Nothing, Close, Export };

// Edits the request in place; `has_picked` says whether the board has picked cards.
BoardExportAnswer board_export_dialog(const KitContext& kit, BoardExportDialog& request, bool has_picked);

}  // namespace tavrik
