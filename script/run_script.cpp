#include "script/run_script.h"

#include "script/compiler.h"
#include "script/module_loader.h"

namespace tavrik::script {

namespace fs = std::filesystem;

RunOutcome run_script_text(std::string text, std::string name, const fs::path& folder, const RunOptions& options) {
    RunOutcome out;
    auto ctx = default_context();
    if (options.install) options.install(*ctx);
    ScriptModuleLoader loader(folder);
    Source main{std::move(name), std::move(text), (folder / "main.rn").string()};
    CompileOutput compiled = compile(std::move(main), *ctx, &loader);
    std::vector<Diagnostic> warnings;
    for (const Diagnostic& d : compiled.diagnostics) {
        if (d.severity == Severity::Warning) warnings.push_back(d);
    }
    out.warnings = render_diagnostics(compiled.sources, warnings);
    if (!compiled.unit) {
        out.status = RunOutcome::Status::Diagnostic;
        std::vector<Diagnostic> errors;
        for (const Diagnostic& d : compiled.diagnostics) {
            if (d.severity == Severity::Error) errors.push_back(d);
        }
        out.text = render_diagnostics(compiled.sources, errors);
        return out;
    }
    LimitScope scope(Limits{options.budget, options.allowance});
    {
        Vm vm(compiled.unit, ctx);
        std::optional<Value> main_fn = vm.function("main");
        if (!main_fn) {
            out.status = RunOutcome::Status::Error;
            out.error_kind = ErrorKind::Host;
            out.text = "the script has no pub fn main()";
        } else {
            CallResult r = vm.call(*main_fn, {});
            out.budget_left = current_limits().budget;
            if (r.ok) {
                // Showing the value runs under the same limits: when they run out, what was
                // shown so far is no value.
                std::string shown, debug;
                bool showed = vm.debug(r.value, debug);
                if (showed && (r.value.kind() == Kind::String || r.value.kind() == Kind::Char))
                    showed = vm.display(r.value, shown);
                else shown = debug;
                out.budget_left = current_limits().budget;
                if (showed) {
                    out.status = RunOutcome::Status::Value;
                    out.debug_text = std::move(debug);
                    out.text = std::move(shown);
                } else {
                    out.status = RunOutcome::Status::Error;
                    out.error_kind = vm.last_error().kind;
                    out.text = describe(vm.last_error());
                }
            } else {
                out.status = RunOutcome::Status::Error;
                out.error_kind = r.error.kind;
                out.text = describe(r.error);
            }
        }
        if (options.before_values_go) options.before_values_go();
    }
    out.allowance_left = current_limits().allowance;
    return out;
}

RunOutcome run_script_file(const fs::path& file, const RunOptions& options) {
    fs::path abs = fs::absolute(file).lexically_normal();
    fs::path folder = abs.parent_path();
    Result<std::string> text = read_script_file(abs, folder);
    if (!text) {
        RunOutcome out;
        out.status = RunOutcome::Status::Diagnostic;
        out.text = file.string() + ": " + text.error() + "\n";
        return out;
    }
    ScriptModuleLoader loader(folder);
    RunOutcome out = run_script_text(std::move(text).value(), abs.filename().string(), folder, options);
    return out;
}

}  // namespace tavrik::script
