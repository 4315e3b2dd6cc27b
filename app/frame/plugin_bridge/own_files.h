#pragma once
// Opening a file of a plugin's own files folder in a tab, as its script asks.

#include <string_view>

#include "shared/result.h"

namespace tavrik {

struct App;

// Opens a file of the plugin's own files folder in a tab, read-only when asked. The path lies
// inside that folder (a relative one is taken from it); the plugin needs `ui`.
Result<void> plugin_files_request(App& app, std::string_view plugin_id, std::string_view path, bool read_only,
                                  double now);

}  // namespace tavrik
