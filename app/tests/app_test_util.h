#pragma once
// Helpers of the application tests: a temporary folder, and a configuration home and user home
// pointed at fresh folders for one test.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "app/process/ui_registry.h"
#include "core/vault/state_writer.h"

namespace tavrik::testing_app {

// A new empty folder "/tmp/<prefix>-XXXXXX" (its canonical path); empty when it could not be made.
inline std::filesystem::path make_temp_dir(const std::string& prefix) {
    std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) return {};
    return std::filesystem::canonical(tmpl);
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Points HOME and XDG_CONFIG_HOME into a fresh folder for the life of the value.
struct TempHomes {
    std::filesystem::path root = make_temp_dir("tavrik-app-test");
    std::filesystem::path home = root / "home";
    std::filesystem::path config = root / "config";

    TempHomes() {
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(config);
        ::unsetenv("APPDATA");
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    ~TempHomes() {
        // State files still being written would land in the folders as they are removed.
        wait_for_state_writes();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path config_home() const { return config / "tavrik"; }
};

}  // namespace tavrik::testing_app

namespace tavrik {

// Whether the registry holds an extra command with this id.
inline bool has_command(const UiRegistry& registry, std::string_view id) {
    return std::any_of(registry.commands.begin(), registry.commands.end(),
                       [&](const ExtraCommand& c) { return c.id == id; });
}

}  // namespace tavrik
