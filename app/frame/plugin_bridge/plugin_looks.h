#pragma once
// The active plugins' looks put in place: their spelling words and dictionaries, their math
// macros, syntax kinds and languages, their icons and their drawing libraries' stamps.
// Spelling, and macros with syntax kinds and languages, are redone only when what the plugins
// bring changed; icons and stamps are read again on every run.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/plugins/plugin_looks_state.h"
#include "plugin/look_sources/look_sources.h"

namespace tavrik {

struct App;
struct LanguageRegistry;

// A drawing library over this size is not read.
inline constexpr std::uintmax_t kMaxStampLibraryBytes = 4'194'304;

// A text that changes whenever an active plugin's id, syntax kinds, languages or macros change.
std::string looks_fingerprint(const std::vector<PluginLooks>& looks);
// One "\def\name#1…{body}" line per macro whose name, trimmed and without leading
// backslashes, is ASCII letters; the markers go up to the highest #1…#9 the body uses.
std::string math_macro_text(const std::vector<std::pair<std::string, std::string>>& macros);

// Drops the plugin syntax kinds and languages, then registers each plugin's again: its syntax
// kinds named "{id}/{name}" with colours naming its own `colors` entries qualified the same way,
// and its languages (none without a language registry). Gives "{plugin}: {}" per language refused.
std::vector<std::string> install_syntax_and_languages(const std::vector<PluginLooks>& looks, SyntaxRuleRegistry& syntax,
                                                      LanguageRegistry* languages);

struct PluginStampsRead {
    std::vector<PluginStamp> stamps;
    std::vector<std::string> problems;  // "{plugin}: stamps: {}"
};
// Every library the plugins name, read from inside their folders; a library that can't be read
// is reported and the plugin's others are still read.
PluginStampsRead read_plugin_stamps(const std::vector<PluginLooks>& looks);

// Rebuilds the macro text the note editors draw math with.
void rebuild_math_macros(App& app);
// Hands the spell service, when spelling is on, the plugins' spelling last gathered.
void reload_spelling(App& app);
// Registers the active plugins' icons again, dropping the file icons of the last run.
void load_plugin_icons(App& app);
// Makes the drawing editor's plugin stamps again from the active plugins' libraries.
void load_plugin_stamps(App& app);

}  // namespace tavrik
