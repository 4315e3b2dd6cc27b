#pragma once
// A tab showing a view: the graph, the sample dashboard or a view a plugin made, by the id of
// its kind (see view_kinds.h).

#include <memory>
#include <string>

#include "app/process/area_state/view_kinds.h"
#include "app/process/tabs/tab_groups.h"

namespace tavrik {

struct PluginViewTab {
    std::string view_id;
    TabId tab_id = 0;
    std::shared_ptr<PluginView> view;
};

}  // namespace tavrik
