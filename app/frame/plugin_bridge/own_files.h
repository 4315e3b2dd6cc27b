#pragma once
// Opening a file of a plugin's own files folder in a tab, as its script asks.

#include <string_view>

#include "shared/result.h"

namespace tavrik {

struct App;

// Opens a note-kind file (.md, .markdown, .txt) of the plugin's own files folder in a tab,
// read-only when asked, and marks the tab as that plugin's, titled "{file} · {plugin}". The path
// lies inside that folder with plain names only (a relative one is taken from it); the plugin
// needs `ui`. A plugin with no files folder here gets nothing; any other refusal is the error
// for its log.
Result<void> plugin_files_request(App& app, std::string_view plugin_id, std::string_view path, bool read_only,
                                  double now);

}  // namespace tavrik
