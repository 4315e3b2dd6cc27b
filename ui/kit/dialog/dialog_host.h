#pragma once
// The modal dialog frame: backdrop, opening animation, keys, card size and placement, header,
// body and button row. Called once per frame while a dialog is pending, after everything else;
// answers with the index of the chosen button.

#include <cstddef>
#include <optional>

#include "ui/kit/dialog/dialog_view.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

std::optional<std::size_t> dialog_host(const KitContext& kit, const DialogView& view);

}  // namespace tavrik
