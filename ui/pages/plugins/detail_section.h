#pragma once
// The pieces a plugin's detail and the timing views are built of: a section (its title, then
// its rows on a rounded box) and the information row (icon, title, trailing text, tint).

#include <functional>
#include <optional>
#include <string_view>

#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

void detail_section(const KitContext& kit, std::string_view heading, const std::function<void()>& rows);
void info_row(const KitContext& kit, Icon icon, std::string_view title, std::optional<std::string_view> trailing,
              Color32 tint);

}  // namespace tavrik
