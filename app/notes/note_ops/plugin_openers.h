#pragma once
// Opening what a person clicks that is no plain note: a vault file a plugin says it opens, and
// the file or address on a board card.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/board/board_response.h"

namespace tavrik {

struct App;

// One plugin's offer to open a file, from one [[opens]] entry of its manifest.
struct PluginOpener {
    std::string plugin;
    std::string label;  // the entry's label, else the plugin's name
    std::string view;   // "code": the note editor showing the file as code
    bool read_only = false;
    friend bool operator==(const PluginOpener&, const PluginOpener&) = default;
};

// The openers of the installed plugins that take the file, in plugin and manifest order;
// plugins without a checked manifest, and plugins their grant turns off, offer none.
std::vector<PluginOpener> plugin_openers(const App& app, const std::filesystem::path& path);

// The opener a file opens with: the open-with setting's choice for its kind ("app": none),
// else the first; none when no plugin opens it.
std::optional<PluginOpener> document_kind_of(const App& app, const std::filesystem::path& path);

// With an opener whose view is "code": the file in a kept tab as code, read-only when the
// opener says so. Any other view is left to the caller.
void open_code_file(App& app, const std::filesystem::path& path, const PluginOpener& opener, double now);

// A link card's address is followed as from a note; a file card's file opens in a tab (a note
// or a board) or by its kind. A path out of the vault opens nothing, and a file no longer there
// is said on the status line.
void open_card_link(App& app, const CardLink& link, double now);

}  // namespace tavrik
