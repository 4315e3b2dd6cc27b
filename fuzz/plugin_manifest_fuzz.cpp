// Any bytes as a plugin.toml: the manifest check gives a manifest or problems, never a
// crash, and an accepted manifest's paths lie inside the plugin's folder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plugin/manifest/manifest_check.h"

using namespace tavrik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto result = check_manifest(text);
    if (const auto* m = std::get_if<PluginManifest>(&result)) {
        if (m->main && !is_path_inside_folder(*m->main)) std::abort();
        for (const auto& s : m->sounds)
            if (!is_path_inside_folder(s.file)) std::abort();
        for (const auto& setting : m->settings)
            if (!check_setting_value(setting, setting.default_value).ok()) std::abort();
    } else if (std::get<std::vector<std::string>>(result).empty()) {
        std::abort();
    }
    return 0;
}
