#pragma once
// Icons a plugin's script draws: the script's shapes read and checked, then registered as a
// custom icon that the icon painter draws with its motions.

#include <string_view>

#include "core/value/value.h"
#include "shared/result.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

// Reads and checks the drawing (nothing is registered when any shape is refused) and registers
// it under the full name.
Result<Icon> register_drawn_icon(std::string_view name, const PlainData& drawing, Icon fallback);

}  // namespace tavrik
