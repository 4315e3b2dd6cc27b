#pragma once
// The active plugins' looks put in place: their spelling words and dictionaries, their math
// macros and their icons. Spelling and macros are redone only when what the plugins bring
// changed; icons are read again on every run.

#include <string>
#include <utility>
#include <vector>

#include "plugin/look_sources/look_sources.h"

namespace tavrik {

struct App;

// A text that changes whenever an active plugin's id, syntax kinds, languages or macros change.
std::string looks_fingerprint(const std::vector<PluginLooks>& looks);
// One "\def\name#1…{body}" line per macro whose name, trimmed and without leading
// backslashes, is ASCII letters; the markers go up to the highest #1…#9 the body uses.
std::string math_macro_text(const std::vector<std::pair<std::string, std::string>>& macros);

// Rebuilds the macro text the note editors draw math with.
void rebuild_math_macros(App& app);
// Hands the spell service, when spelling is on, the plugins' spelling last gathered.
void reload_spelling(App& app);

}  // namespace tavrik
