#include "plugin/tools_seam/plugin_tools.h"

namespace tavrik {
namespace {

class AbsentPluginTools final : public PluginTools {
public:
    bool available() const override { return false; }
    PluginLoad load_installed_plugin(const std::filesystem::path&) const override {
        return std::vector<std::string>{std::string(kPluginPackagesNotInBuild)};
    }
    std::vector<PluginLoad> list_plugin_folders(const std::filesystem::path&) const override { return {}; }
};

}  // namespace

const PluginTools& plugin_tools() {
    static const AbsentPluginTools tools;
    return tools;
}

}  // namespace tavrik
