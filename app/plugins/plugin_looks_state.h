#pragma once
// What the plugins' looks last put in place, so that applying them again redoes only what
// changed.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/excalidraw/drawing_library.h"
#include "core/markdown/parse_options.h"
#include "plugin/look_sources/look_sources.h"

namespace tavrik {

struct Stamp;

// One item of a plugin's drawing library, with the name of the plugin it came from.
struct PluginStamp {
    DrawingLibraryItem item;
    std::string plugin;
};

struct PluginLooksState {
    // The spelling handed to the spell service.
    std::vector<PluginSpellingSource> plugin_spelling;
    // Of the active plugins' ids, syntax kinds, languages and macros; empty before the first run.
    std::string looks_fingerprint;
    // The manifests' math macros: plugin order, names in byte order within one.
    std::vector<std::pair<std::string, std::string>> plugin_macros;
    // The TeX definitions the note editors draw math with.
    std::string math_macro_text;
    // What the note editors parse with: the plugins' syntax kinds among its rules.
    ParseOptions parse_options;
    // The custom icons registered from the plugins' icon files.
    std::vector<std::string> plugin_icon_names;
    // The drawing libraries' items, plugin by plugin, and the same as the drawing editor's
    // stamps panel lists them (made again with every load).
    std::vector<PluginStamp> plugin_stamps;
    std::shared_ptr<const std::vector<Stamp>> drawing_stamps;
};

}  // namespace tavrik
