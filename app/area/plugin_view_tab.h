#pragma once
// A tab showing a view a plugin made. Plugins have no host in this build, so no view type is
// registered and no such tab is made; the record keeps the tab kinds' shared id space whole.

#include <string>

#include "app/tabs/tab_groups.h"

namespace tavrik {

struct PluginViewTab {
    std::string view_id;
    TabId tab_id = 0;
};

}  // namespace tavrik
