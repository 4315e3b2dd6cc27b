#pragma once
// Compiles a script file (with its module files beside it), calls its `pub fn main()` under
// an instruction budget and a memory allowance, and reports the outcome as text: the entry
// point of the script_run tool and of the engine's corpus tests.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "script/module.h"
#include "script/vm.h"

namespace tavrik::script {

struct RunOptions {
    std::uint64_t budget = 1'000'000;
    std::uint64_t allowance = 64ull * 1024 * 1024;
    // Installs extra modules into the context before compiling.
    std::function<void(Context&)> install;
    // Called once main has run, before the script's values go: a host that keeps handlers
    // lets go of them here.
    std::function<void()> before_values_go;
};

struct RunOutcome {
    enum class Status { Value, Diagnostic, Error } status = Status::Value;
    std::string text;        // the value's text form, the rendered diagnostics, or the error
    std::string debug_text;  // the value's debug form
    std::string warnings;
    ErrorKind error_kind = ErrorKind::Panic;
    std::uint64_t budget_left = 0;
    std::uint64_t allowance_left = 0;  // after every script value was freed
};

// `folder` holds the script's module files; the file must lie inside it.
RunOutcome run_script_file(const std::filesystem::path& file, const RunOptions& options);
// A script given as text, named `name` in diagnostics; `mod name;` reads files from `folder`.
RunOutcome run_script_text(std::string text, std::string name, const std::filesystem::path& folder,
                           const RunOptions& options);

}  // namespace tavrik::script
