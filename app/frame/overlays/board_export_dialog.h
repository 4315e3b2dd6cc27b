#pragma once
// The board-export dialog's window: kind, the optional rows, and "Export".

#include "app/process/area_state/context_menu.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

enum class BoardExportAnswer { Nothing, Close, Export };

// Edits the request in place; `has_picked` says whether the board has picked cards.
BoardExportAnswer board_export_dialog(const KitContext& kit, BoardExportDialog& request, bool has_picked);

}  // namespace tavrik
