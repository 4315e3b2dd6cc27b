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
