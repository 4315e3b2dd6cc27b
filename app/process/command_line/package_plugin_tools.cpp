#include "app/process/command_line/package_plugin_tools.h"

#include "plugin/grants.h"
#include "plugin/installed_plugins.h"
#include "plugin/package/package_check.h"
#include "plugin/package/package_install.h"
#include "plugin/package/package_pack.h"
#include "script/api/install_api.h"
#include "script/compile_script.h"
#include "script/runtime/script_services.h"

namespace tavrik {

namespace {

namespace stdfs = std::filesystem;

LoadedPlugin facts_of(const PluginManifest& manifest, const stdfs::path& folder) {
    LoadedPlugin facts;
    facts.folder = folder;
    facts.id = manifest.id;
    facts.name = manifest.name;
    facts.version = format_version(manifest.version);
    facts.main = manifest.main;
    for (const PreviewSpec& p : manifest.previews) facts.previews.push_back({p.name, p.summary});
    return facts;
}

PluginLoad load_of(const PluginOrProblems& loaded, const stdfs::path& folder) {
    if (const auto* problems = std::get_if<std::vector<std::string>>(&loaded)) return *problems;
    return facts_of(std::get<PluginManifest>(loaded), folder);
}

const CheckedPackage& contents_of(const PackageReview& review) {
    return *static_cast<const CheckedPackage*>(review.contents.get());
}

class PackagePluginTools final : public PluginTools {
public:
    bool available() const override { return true; }

    PluginLoad load_installed_plugin(const stdfs::path& folder) const override {
        LoadedPluginOrProblems loaded = tavrik::load_installed_plugin(folder);
        if (auto* problems = std::get_if<std::vector<std::string>>(&loaded)) return std::move(*problems);
        PluginWithProblems& plugin = std::get<PluginWithProblems>(loaded);
        if (!plugin.file_problems.empty()) return std::move(plugin.file_problems);
        return facts_of(plugin.manifest, folder);
    }

    std::vector<PluginLoad> list_plugin_folders(const stdfs::path& config_home) const override {
        std::vector<PluginLoad> list;
        for (const InstalledPlugin& plugin : tavrik::list_plugin_folders(config_home))
            list.push_back(load_of(plugin.loaded, plugin.path));
        return list;
    }

    std::variant<PackFiles, Problems> plugin_files(const stdfs::path& folder) const override {
        FilesToPackOrProblems files = tavrik::plugin_files(folder);
        if (auto* problems = std::get_if<std::vector<std::string>>(&files)) return std::move(*problems);
        PackFiles out;
        for (const FileToPack& f : std::get<std::vector<FileToPack>>(files)) out.paths.push_back(f.package_path);
        return out;
    }

    ScriptCheck compile_script(const stdfs::path& folder, const LoadedPlugin& plugin) const override {
        LoadedPluginOrProblems loaded = tavrik::load_installed_plugin(folder);
        auto* read = std::get_if<PluginWithProblems>(&loaded);
        if (!read) return {false, {}, std::get<std::vector<std::string>>(loaded)};
        (void)plugin;
        const PluginManifest& manifest = read->manifest;
        // The compile sees the script API as the plugin's permissions open it.
        auto api = [](const PermissionSet& permissions) {
            return script::install_api(permissions, script::api::api_installers());
        };
        script::CompileScriptResult compiled = script::compile_script(folder, manifest, manifest.permissions, api);
        if (!compiled.script) return {false, {}, compiled.errors};
        // A call the reference refuses is an error here, as a compile error is.
        if (!compiled.script->wrong_calls.empty()) return {false, {}, {compiled.script->wrong_calls}};
        return {true, compiled.script->warnings, {}};
    }

    std::variant<PackedPlugin, Problems> pack_plugin(const stdfs::path& folder, const SigningKey* key) const override {
        PackedPluginOrProblems packed = tavrik::pack_plugin(folder, key);
        if (auto* problems = std::get_if<std::vector<std::string>>(&packed)) return std::move(*problems);
        return std::move(std::get<PackedPlugin>(packed));
    }

    Result<LoadedPlugin> link_dev_plugin(const stdfs::path& folder, const stdfs::path& config_home) const override {
        Result<InstalledPlugin> linked = tavrik::link_dev_plugin(folder, config_home);
        if (!linked) return std::move(linked).take_error();
        return facts_of(std::get<PluginManifest>(linked->loaded), linked->path);
    }

    std::variant<PackageReview, Problems> check_package(const std::string& bytes) const override {
        CheckedPackageOrProblems checked = tavrik::check_package(bytes, {});
        if (auto* problems = std::get_if<std::vector<std::string>>(&checked)) return std::move(*problems);
        auto package = std::make_shared<CheckedPackage>(std::move(std::get<CheckedPackage>(checked)));
        PackageReview review;
        review.plugin = facts_of(package->manifest, {});
        review.author_key = package->author;
        review.contents = package;
        return review;
    }

    Result<Pinned> check_update_trust(const PackageReview& review, const std::optional<Pinned>& pinned) const override {
        std::optional<Trust> trust;
        if (pinned) {
            Grants grants;
            grants.signers[review.plugin.id] = *pinned;
            trust = pinned_signers(grants, review.plugin.id);
        }
        Result<Trust> result = tavrik::check_update_trust(contents_of(review), trust);
        if (!result) return std::move(result).take_error();
        return Pinned{std::move(*result)};
    }

    std::optional<LoadedPlugin> read_installed_manifest(const stdfs::path& config_home, std::string_view id) const override {
        PluginOrProblems loaded = check_plugin_folder(config_home / "plugins" / std::string(id));
        if (const auto* manifest = std::get_if<PluginManifest>(&loaded))
            return facts_of(*manifest, config_home / "plugins" / std::string(id));
        // A copy whose named files went missing still tells its version.
        CheckedPackage probe;
        probe.manifest.id = std::string(id);
        if (std::optional<SemVersion> version = tavrik::read_installed_manifest(config_home, probe)) {
            LoadedPlugin facts;
            facts.id = std::string(id);
            facts.version = format_version(*version);
            return facts;
        }
        return std::nullopt;
    }

    Result<stdfs::path> install_package(const PackageReview& review, const stdfs::path& config_home) const override {
        return tavrik::install_package(contents_of(review), config_home);
    }

    Result<void> delete_installed_plugin(const stdfs::path& config_home, std::string_view id, bool keep_data) const override {
        return tavrik::delete_installed_plugin(config_home, id, keep_data);
    }
};

}  // namespace

const PluginTools& package_plugin_tools() {
    static const PackagePluginTools* tools = new PackagePluginTools;  // outlives every static user
    return *tools;
}

}  // namespace tavrik
