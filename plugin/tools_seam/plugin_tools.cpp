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
    std::variant<PackFiles, Problems> plugin_files(const std::filesystem::path&) const override {
        return Problems{absent()};
    }
    ScriptCheck compile_script(const std::filesystem::path&, const LoadedPlugin&) const override {
        return {false, {}, {absent()}};
    }
    std::variant<PackedPlugin, Problems> pack_plugin(const std::filesystem::path&, const SigningKey*) const override {
        return Problems{absent()};
    }
    Result<LoadedPlugin> link_dev_plugin(const std::filesystem::path&, const std::filesystem::path&) const override {
        return make_error(absent());
    }
    std::variant<PackageReview, Problems> check_package(const std::string&) const override { return Problems{absent()}; }
    Result<Pinned> check_update_trust(const PackageReview&, const std::optional<Pinned>&) const override {
        return make_error(absent());
    }
    std::optional<LoadedPlugin> read_installed_manifest(const std::filesystem::path&, std::string_view) const override {
        return std::nullopt;
    }
    Result<std::filesystem::path> install_package(const PackageReview&, const std::filesystem::path&) const override {
        return make_error(absent());
    }
    Result<void> delete_installed_plugin(const std::filesystem::path&, std::string_view, bool) const override {
        return make_error(absent());
    }

private:
    static std::string absent() { return std::string(kPluginPackagesNotInBuild); }
};

}  // namespace

const PluginTools& plugin_tools() {
    static const AbsentPluginTools tools;
    return tools;
}

}  // namespace tavrik
