#pragma once
// Builds the sidebar's plugin heading buttons and chosen openers again when they are stale.

#include "app/frame/regions/sidebar_plugin_rows.h"

namespace tavrik {

struct App;

// Builds `rows` again when stale (and takes the places' changed mark); else leaves them.
void refresh_sidebar_plugin_rows(App& app, SidebarPluginRows& rows);
// The frame's step: the application's rows, only while the sidebar is shown.
void refresh_sidebar_plugin_rows(App& app);

}  // namespace tavrik
