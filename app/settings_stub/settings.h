#pragma once
// The user's settings and the app-wide session, as far as the shell reads them. This first
// body gives the defaults; the settings issue replaces it with the settings and session files.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/registry/ui_registry.h"

namespace tavrik {

struct Settings {
    bool see_through_window = false;
    bool developer = false;
    int log_detail = 2;  // 0 errors, 1 warnings, 2 info, 3 debug
    bool motion = true;
    bool quiet_notices = false;
    bool screen_reader = false;
    double autosave_delay = 3.0;
    KeyBindings key_bindings;
};

struct SessionWindow {
    float width = 0.0f;
    float height = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    bool maximised = false;
    bool position_read = false;
};

struct AppSession {
    std::optional<std::filesystem::path> vault;
    std::optional<SessionWindow> window;
    std::optional<float> sidebar_width;
    std::optional<bool> sidebar_visible;
    std::set<std::string> sidebar_collapsed;
    std::optional<float> panel_width;
    std::vector<std::filesystem::path> open_tabs;
    std::size_t current_tab = 0;
};

// The defaults: no settings file is read in this build.
Settings load_settings();
// An empty session: no session file is read in this build.
AppSession read_session_file();

}  // namespace tavrik
