#pragma once
// The heading row of a sidebar section: opens and closes it, offers its menu on a right click
// and, while hovered or while its menu is open, its action buttons.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/shell/sidebar/sidebar_state.h"

namespace tavrik {

// Built-in section actions; a section lists them from the right.
enum class SectionActionKind : std::uint8_t { NewNote = 0, NewFolder = 1, NewCanvas = 2, Collapse = 3 };

// Returns whether the section was open when the row was drawn.
bool section_header(std::string_view title, std::string_view section_id,
                    std::optional<std::string_view> count, std::span<const SectionActionKind> kinds,
                    SidebarState& state, const SidebarContext& ctx, std::vector<SidebarAction>& actions);

// The section whose menu was opened from its heading; the frame update clears it in frames
// without a context menu.
std::optional<std::string> held_heading();
void set_held_heading(std::string section_id);
void clear_held_heading();

}  // namespace tavrik
