// The widget kit's interfaces are written in Dear ImGui's types.
#pragma once

#include "std.h"

#include <imgui.h>
#include <imgui_internal.h>
