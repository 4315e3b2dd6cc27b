#pragma once
// Icons a plugin's manifest leaves to its script (named there without a file): the picture or
// drawing the script sends registered under "plugin id.name".

#include <optional>
#include <string_view>
#include <vector>

#include "plugin/manifest_reader/raw_manifest.h"
#include "script/runtime/host_request.h"
#include "shared/result.h"

namespace tavrik {

struct App;

// The manifest's icon of that name without a file, or none.
std::optional<IconSpec> find_drawn_icon(const std::vector<IconSpec>& icons, std::string_view name);
bool declares_drawn_icon(std::string_view name, const std::vector<IconSpec>& icons);

// The warning for the plugin's log when the icon isn't the script's or doesn't read.
Result<void> set_script_icon(App& app, std::string_view plugin, const script::req::IconImage& icon);
Result<void> draw_script_icon(App& app, std::string_view plugin, const script::req::IconDrawing& icon);

}  // namespace tavrik
