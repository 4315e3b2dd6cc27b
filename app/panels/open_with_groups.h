#pragma once
// The file kinds plugins offer to open, gathered into groups for the "open with" choice: one
// group per kind ("Code files", "Sounds", …) or per extension outside every kind (".xyz files"),
// each listing the plugins that open it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/grants_file.h"
#include "plugin/installed_plugins.h"
#include "plugin/manifest/file_kind.h"

namespace tavrik {

struct App;

struct KindChoice {
    std::string plugin_id;
    std::string title;  // the contribution's own title, else the plugin's name
    friend bool operator==(const KindChoice&, const KindChoice&) = default;
};

struct KindGroup {
    std::string key;  // a kind name or a lower-case extension
    std::string label;
    std::vector<KindChoice> items;
    friend bool operator==(const KindGroup&, const KindGroup&) = default;
};

// The seven kind names, ASCII case ignored.
std::optional<FileKind> kind_from_name(std::string_view name);
// "Code files", "Shell scripts", …
std::string kind_group_label(FileKind kind);

// Adds the item to the group with the key (appended with the label when missing); an item whose
// plugin is already in the group is not added again.
void group_by_kind(std::vector<KindGroup>& groups, std::string_view key, std::string_view label, KindChoice item);

// The groups of the plugins given, in the order the groups were first met. Plugins whose
// manifest failed its check, and plugins the grants switch off, are passed over; a plugin
// without a grant counts as on.
std::vector<KindGroup> open_with_groups(const std::vector<InstalledPlugin>& plugins, const Grants& grants);
// The same over the plugins installed in the configuration home and its grants file.
std::vector<KindGroup> open_with_groups(const App& app);

}  // namespace tavrik
