#pragma once
// What the plugins' looks last put in place, so that applying them again redoes only what
// changed.

#include <string>
#include <utility>
#include <vector>

#include "plugin/look_sources/look_sources.h"

namespace tavrik {

struct PluginLooksState {
    // The spelling handed to the spell service.
    std::vector<PluginSpellingSource> plugin_spelling;
    // Of the active plugins' ids, syntax kinds, languages and macros; empty before the first run.
    std::string looks_fingerprint;
    // The manifests' math macros: plugin order, names in byte order within one.
    std::vector<std::pair<std::string, std::string>> plugin_macros;
    // The TeX definitions the note editors draw math with.
    std::string math_macro_text;
};

}  // namespace tavrik
