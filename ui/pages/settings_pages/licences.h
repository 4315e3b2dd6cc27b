#pragma once
// The Open source page's licence figures over the compiled component table. A component's
// licence is shown as `licence_display` writes it (the plainest choice of an expression).

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/pages/open_source/licence_expr.h"
#include "ui/pages/settings_pages/open_source_components.h"

namespace tavrik {

// Components per display licence, most first, then by licence text.
std::vector<std::pair<std::string, std::size_t>> licence_tally(std::span<const OpenSourceComponent> components);
// The component's licence files whose names hold one of the display licence's ids (upper-cased);
// all of them when none does.
std::vector<ComponentLicenceFile> licence_sections(const OpenSourceComponent& component,
                                                   std::string_view display_licence);

// What the Open source page credits: the compiled table's libraries, then the palettes the
// built-in themes follow and the math font, each with its notice as its licence file.
std::span<const OpenSourceComponent> credited_components();

// The display licences of the credited components, worked out once per run.
const std::vector<std::string>& display_licences();

}  // namespace tavrik
