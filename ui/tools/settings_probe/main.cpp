// The Keybindings page in a real window, for the end-to-end check under a virtual X server.
//   ui_settings_probe CONFIG_DIR SECONDS
// Reads the settings from CONFIG_DIR, shows the Keybindings page and prints "row X Y" (the
// point to click on the Quick open row), "capturing ID" when a row starts capturing and
// "bound ID CHORD" when a chord is bound; the settings are saved as the application saves
// them, and flushed when the probe ends (after a binding, or when the time is up).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fs/disk_fs.h"
#include "ui/shell/commands/binding_edit.h"
#include "ui/pages/settings/settings_store.h"
#include "ui/pages/settings_pages/keybindings_page.h"
#include "ui/pages/settings_pages/settings_page.h"
#include "ui/tools/tool_window.h"
#include "ui/kit/window/window.h"

using namespace tavrik;

int ui_settings_probe_main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ui_settings_probe CONFIG_DIR SECONDS\n");
        return 2;
    }
    auto home = std::make_shared<DiskFs>(argv[1]);
    LoadedSettings loaded = load_settings_from(*home, kSettingsFileName, std::chrono::system_clock::now());
    Settings settings = loaded.settings;
    SettingsSaver saver(home, std::string(kSettingsFileName), loaded.writable);

    auto opened = open_tool_window("ui_settings_probe", tool_window_options("tavrik settings probe", 1000, 760));
    if (!opened) return 1;
    Window& window = *opened;
    window.gui().log_painted_text = true;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    const commands::CommandRegistry registry = commands::builtin_registry();
    SettingsPages pages = build_settings_pages({});
    split_page_path(pages, "keybindings");
    auto& page = static_cast<KeybindingsPage&>(pages.open_page());

    bool announced_row = false, announced_capture = false, bound = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(argv[2]));
    while (!bound && std::chrono::steady_clock::now() < end && !window.should_close()) {
        std::vector<SettingsAction> actions;
        window.frame([&] {
            std::vector<SettingsAction> gathered;
            PageContext context{settings, gathered, theme, face};
            context.commands = &registry;
            pages.open_page().take_key(window.gui());
            const ImVec2 size = ImGui::GetIO().DisplaySize;
            actions = show_settings(pages, context, window.gui(), size);
        });
        for (const SettingsAction& action : actions) {
            if (std::holds_alternative<settings_action::Changed>(action)) {
                saver.save(settings, std::chrono::steady_clock::now());
            }
        }
        if (!announced_row) {
            for (const PaintedText& t : window.gui().painted_text()) {
                if (t.text == "Quick open") {
                    std::printf("row %d %d\n", static_cast<int>(t.rect.Min.x + 4), static_cast<int>(t.rect.GetCenter().y));
                    std::fflush(stdout);
                    announced_row = true;
                }
            }
        }
        if (page.state().capturing && !announced_capture) {
            std::printf("capturing %s\n", page.state().capturing->c_str());
            std::fflush(stdout);
            announced_capture = true;
        }
        if (auto it = settings.bindings.find("quick_open"); it != settings.bindings.end() && it->second) {
            std::printf("bound quick_open %s\n", commands::shortcut_text(*it->second).c_str());
            std::fflush(stdout);
            bound = true;
        }
        saver.tick(std::chrono::steady_clock::now());
        window.wait(0.05);
    }
    saver.flush();
    return bound ? 0 : 1;
}
