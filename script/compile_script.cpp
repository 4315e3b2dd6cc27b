#include "script/compile_script.h"

#include "script/compiler.h"
#include "script/diagnostics.h"
#include "script/module_loader.h"

namespace tavrik::script {

namespace fs = std::filesystem;

namespace {

CompileScriptResult failure(std::string text) {
    CompileScriptResult r;
    r.errors.push_back(std::move(text));
    return r;
}

void strip_all(std::string& text, const std::string& prefix) {
    if (prefix.empty()) return;
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
        text.erase(at, prefix.size());
    }
}

constexpr std::string_view kMissingTail = "` doesn't exist for this script (is its module installed?)";

// Whether the API built for `permissions` has the module, function or type at `path`.
bool api_has(const InstallApi& install_api, const PermissionSet& permissions, std::string_view path) {
    Result<std::vector<Module>> modules = install_api(permissions);
    if (!modules) return false;
    for (const Module& m : *modules) {
        std::string module_path;
        for (const std::string& part : m.path()) module_path += (module_path.empty() ? "" : "::") + part;
        if (module_path == path) return true;
        for (const Module::Entry& e : m.entries) {
            if (module_path + "::" + e.name == path) return true;
        }
    }
    return false;
}

// A name the script's permissions leave out says which permission would open it.
void name_missing_permissions(std::vector<Diagnostic>& diagnostics, const PermissionSet& held,
                              const InstallApi& install_api) {
    for (Diagnostic& d : diagnostics) {
        if (!d.message.starts_with('`') || !d.message.ends_with(kMissingTail)) continue;
        const std::string path = d.message.substr(1, d.message.size() - 1 - kMissingTail.size());
        for (std::size_t n = 0; n < kPermissionCount; ++n) {
            const auto p = static_cast<Permission>(n);
            if (held.contains(p)) continue;
            PermissionSet more = held;
            more.insert(p);
            if (!api_has(install_api, more, path)) continue;
            d.message = "`" + path + "` needs the " + std::string(permission_name(p)) + " permission";
            break;
        }
    }
}

}  // namespace

CompileScriptResult compile_script(const fs::path& folder, const PluginManifest& manifest,
                                   const PermissionSet& permissions, const InstallApi& install_api,
                                   const ScriptLint& lint) {
    const std::optional<std::string>& main = manifest.main;
    if (!main) return failure("it has no script to run (main)");

    auto context = default_context();
    if (install_api) {
        Result<std::vector<Module>> modules = install_api(permissions);
        if (!modules) return failure(modules.error());
        for (Module& m : modules.value()) {
            if (auto ok = context->install(std::move(m)); !ok) return failure(ok.error());
        }
    }
    std::shared_ptr<const Context> runtime = context;

    fs::path path = folder / *main;
    if (auto ok = check_script_path(path, folder); !ok) return failure(ok.error());
    Result<std::string> text = read_script_file(path, folder);
    if (!text) return failure(*main + ": " + text.error());

    ScriptModuleLoader loader(folder);
    Source source{relative_path_text(path, folder), std::move(text).value(), path.string()};
    CompileOutput out = compile(std::move(source), *runtime, &loader);
    if (!out.unit && install_api) name_missing_permissions(out.diagnostics, permissions, install_api);

    std::string rendered = render_diagnostics(out.sources, out.diagnostics);
    strip_all(rendered, folder.string() + "/");
    if (!out.unit) return failure(rendered.empty() ? "it doesn't compile" : rendered);

    CompiledScript script;
    script.unit = out.unit;
    script.runtime = runtime;
    script.warnings = rendered;
    script.lint = lint ? lint(folder) : lint_plugin_scripts(folder);
    for (const std::string& finding : script.lint.findings) {
        if (!script.warnings.empty() && script.warnings.back() != '\n') script.warnings += '\n';
        script.warnings += finding;
    }
    CompileScriptResult r;
    r.script = std::move(script);
    return r;
}

}  // namespace tavrik::script
