#pragma once
// The kinds of file the sidebar and the settings offer a choice of opener for.

#include <vector>

#include "app/panels/open_with_groups.h"
#include "app/frame/stages/region_data.h"

namespace tavrik {

struct App;

// The four built-in kinds first, always, keyed "code", "shell", "data" and "text" ("Code
// files", "Shell scripts", "Data files", "Text files"); then every other kind or extension the
// plugins' openers take, in the order given. Each group's options are the plugins that open
// it: the opener's title as the label, the plugin id as the value. Without plugin openers the
// built-in groups are there with no options.
std::vector<OpenerGroup> file_kind_class(const std::vector<KindGroup>& plugin_openers);
// The same over the openers of the plugins installed in the configuration home.
std::vector<OpenerGroup> file_kind_class(const App& app);

}  // namespace tavrik
