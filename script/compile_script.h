#pragma once
// Compiling a plugin's script: the engine's default modules (no standard input or output),
// the application's modules that `install_api` returns for the plugin's permissions, the main
// script named by the manifest and its module files, all read from inside the plugin's folder.
// Diagnostics come back as plain text naming files relative to the folder.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/manifest/permission.h"
#include "plugin/manifest/plugin_manifest.h"
#include "shared/result.h"
#include "script/module.h"
#include "script/script_lint.h"
#include "script/unit.h"

namespace tavrik::script {

using ScriptLint = std::function<LintReport(const std::filesystem::path& folder)>;

// The application's modules a plugin's permissions allow, in the order to install them.
using InstallApi = std::function<Result<std::vector<Module>>(const PermissionSet& permissions)>;

struct CompiledScript {
    std::shared_ptr<const Unit> unit;
    std::shared_ptr<const Context> runtime;
    // The engine's warnings, then the lint's findings, one a line; empty when there are none.
    std::string warnings;
    LintReport lint;
    // The calls their functions' declarations refuse, rendered as errors (they are among the
    // warnings too): what `tavrik plugin check` refuses. Empty when there are none.
    std::string wrong_calls;
};

struct CompileScriptResult {
    std::optional<CompiledScript> script;
    // On failure: exactly one text (which may hold several lines).
    std::vector<std::string> errors;
};

// Of the manifest only `main` is read: the main script, relative to `folder`.
CompileScriptResult compile_script(const std::filesystem::path& folder, const PluginManifest& manifest,
                                   const PermissionSet& permissions, const InstallApi& install_api,
                                   const ScriptLint& lint = lint_plugin_scripts);

}  // namespace tavrik::script
