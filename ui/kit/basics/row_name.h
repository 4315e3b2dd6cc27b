#pragma once
// The accessibility hand-over from a setting row to the control inside it.

#include <cstdint>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/response.h"

namespace tavrik {

struct RowName {
    std::string title;
    std::string description;
    ImRect rect;
    std::uint64_t pass = 0;
};

// True while the toolkit builds an accessibility tree in this frame.
bool accessibility_active();
// A setting row names the area it reserved for its control, before drawing the control.
void set_row_name(const ImRect& control_area, std::string_view title, std::string_view description);
// Every kit control calls this right after reporting its widget information.
void row_name_for(const Response& response);

}  // namespace tavrik
