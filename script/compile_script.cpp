#include "script/compile_script.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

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

// Each module's path ("tavrik::notes") with the names of its functions and types.
using ApiIndex = std::map<std::string, std::vector<std::string>>;

ApiIndex api_index(const InstallApi& install_api, const PermissionSet& permissions) {
    ApiIndex index;
    Result<std::vector<Module>> modules = install_api(permissions);
    if (!modules) return index;
    for (const Module& m : *modules) {
        std::string module_path;
        for (const std::string& part : m.path()) module_path += (module_path.empty() ? "" : "::") + part;
        std::vector<std::string>& names = index[module_path];
        for (const Module::Entry& e : m.entries) names.push_back(e.name);
    }
    return index;
}

bool index_has(const ApiIndex& index, const std::string& path) {
    if (index.contains(path)) return true;
    const std::size_t cut = path.rfind("::");
    if (cut == std::string::npos) return false;
    auto module = index.find(path.substr(0, cut));
    if (module == index.end()) return false;
    const std::string name = path.substr(cut + 2);
    return std::find(module->second.begin(), module->second.end(), name) != module->second.end();
}

// The permissions, each alone added to what is held, that open a path, in permission order.
// The API with each one added is built once, when first asked.
class Openers {
public:
    Openers(const InstallApi& install_api, const PermissionSet& held) : install_api_(install_api), held_(held) {}
    std::vector<Permission> of(const std::string& path) {
        std::vector<Permission> out;
        for (std::size_t n = 0; n < kPermissionCount; ++n) {
            const auto p = static_cast<Permission>(n);
            if (held_.contains(p)) continue;
            if (!with_[n]) {
                PermissionSet more = held_;
                more.insert(p);
                with_[n] = api_index(install_api_, more);
            }
            if (index_has(*with_[n], path)) out.push_back(p);
        }
        return out;
    }

private:
    const InstallApi& install_api_;
    PermissionSet held_;
    std::array<std::optional<ApiIndex>, kPermissionCount> with_;
};

std::string permission_words(const std::vector<Permission>& permissions) {
    std::string out;
    for (std::size_t i = 0; i < permissions.size(); ++i) {
        if (i > 0) out += i + 1 == permissions.size() ? " or " : ", ";
        out += permission_name(permissions[i]);
    }
    out += " permission";
    // A permission that can't be listed says what asks for it instead.
    if (permissions.size() == 1)
        if (std::optional<std::string_view> how = implied_permission_how(permissions[0])) out += ": " + std::string(*how);
    return out;
}

// The permissions a fix adds to plugin.toml's list: for each call's permissions, the first,
// unless the manifest asks for one of them already (the person didn't allow it) or it can't be
// listed (its words say what asks for it).
class PermissionFix {
public:
    PermissionFix(const PermissionSet& asked, const PermissionSet& held) : asked_(asked), listed_(asked) {
        for (Permission p : held.members()) listed_.insert(p);
    }
    void need(const std::vector<Permission>& open) {
        if (open.empty() || implied_permission_how(open[0])) return;
        if (std::any_of(open.begin(), open.end(), [&](Permission p) { return asked_.contains(p); })) return;
        if (std::find(added_.begin(), added_.end(), open[0]) == added_.end()) added_.push_back(open[0]);
        choice_ = choice_ || open.size() > 1;
    }
    // ": add it in plugin.toml, `permissions = ["ui", "clipboard.write"]`", the list as the
    // manifest asks (and the script holds) with the missing ones added; empty when nothing is
    // to be added.
    std::string text() const {
        if (added_.empty()) return {};
        return ": " + permission_fix_text(listed_, added_, choice_ ? "one" : added_.size() > 1 ? "them" : "it");
    }

private:
    PermissionSet asked_;
    PermissionSet listed_;
    std::vector<Permission> added_;
    bool choice_ = false;
};

bool ident_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Where the source first writes `prefix::name` as a whole name, if it does.
std::optional<std::size_t> first_use(const std::string& text, const std::string& prefix, const std::string& name) {
    const std::string written = prefix + "::" + name;
    for (std::size_t at = text.find(written); at != std::string::npos; at = text.find(written, at + 1)) {
        const std::size_t after = at + written.size();
        if (at > 0 && (ident_byte(text[at - 1]) || text[at - 1] == ':')) continue;
        if (after < text.size() && ident_byte(text[after])) continue;
        return at;
    }
    return std::nullopt;
}

// A module the permissions leave out: what the source calls from it, each with the permission
// that opens it ("`tavrik::notes::write` needs the notes.write permission"). Without a call to
// find, the permissions that open the module itself.
std::string missing_module_message(Openers& openers, PermissionFix& fix, const ApiIndex& all,
                                   const std::string& module, const std::string& text) {
    const std::string last = module.substr(module.rfind(':') == std::string::npos ? 0 : module.rfind(':') + 1);
    std::vector<std::pair<std::size_t, std::string>> used;
    for (const std::string& name : all.at(module)) {
        std::optional<std::size_t> at = first_use(text, module, name);
        if (std::optional<std::size_t> short_at = first_use(text, last, name); short_at && (!at || *short_at < *at))
            at = short_at;
        if (at) used.emplace_back(*at, name);
    }
    std::sort(used.begin(), used.end());
    std::string message;
    for (const auto& [at, name] : used) {
        const std::string path = module + "::" + name;
        const std::vector<Permission> open = openers.of(path);
        if (open.empty()) continue;
        fix.need(open);
        message += (message.empty() ? "" : "; ") + ("`" + path + "` needs the " + permission_words(open));
    }
    if (!message.empty()) return message;
    const std::vector<Permission> open = openers.of(module);
    if (open.empty()) return {};
    fix.need(open);
    return "`" + module + "` needs the " + permission_words(open);
}

// A name the script's permissions leave out says which permission opens it: a function by its
// own permission, also when its module is open but not that part of it; and, when the manifest
// doesn't ask for it, the line plugin.toml then needs.
void name_missing_permissions(std::vector<Diagnostic>& diagnostics, const Sources& sources, const PermissionSet& held,
                              const PermissionSet& asked, const InstallApi& install_api) {
    PermissionSet every;
    for (std::size_t n = 0; n < kPermissionCount; ++n) every.insert(static_cast<Permission>(n));
    std::optional<ApiIndex> all;
    Openers openers(install_api, held);
    for (Diagnostic& d : diagnostics) {
        if (!d.message.starts_with('`') || !d.message.ends_with(kMissingTail)) continue;
        const std::string written = d.message.substr(1, d.message.size() - 1 - kMissingTail.size());
        if (!all) all = api_index(install_api, every);
        // A `use tavrik::notes;` leaves `notes::write`.
        std::string path = written;
        if (!index_has(*all, path) && index_has(*all, "tavrik::" + written)) path = "tavrik::" + written;
        if (!index_has(*all, path)) continue;
        std::string message;
        PermissionFix fix(asked, held);
        if (all->contains(path)) {
            const std::string& text = d.span.source < sources.size() ? sources[d.span.source].text : std::string();
            message = missing_module_message(openers, fix, *all, path, text);
        } else if (const std::vector<Permission> open = openers.of(path); !open.empty()) {
            fix.need(open);
            message = "`" + written + "` needs the " + permission_words(open);
        }
        if (!message.empty()) d.message = std::move(message) + fix.text();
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
    if (!out.unit && install_api) name_missing_permissions(out.diagnostics, out.sources, permissions, manifest.permissions, install_api);

    std::string rendered = render_diagnostics(out.sources, out.diagnostics);
    strip_all(rendered, folder.string() + "/");
    if (!out.unit) return failure(rendered.empty() ? "it doesn't compile" : rendered);

    CompiledScript script;
    script.unit = out.unit;
    script.runtime = runtime;
    script.warnings = rendered;
    std::vector<Diagnostic> wrong_calls;
    for (const Diagnostic& d : out.diagnostics) {
        if (!d.wrong_call) continue;
        wrong_calls.push_back(d);
        wrong_calls.back().severity = Severity::Error;
    }
    script.wrong_calls = render_diagnostics(out.sources, wrong_calls);
    strip_all(script.wrong_calls, folder.string() + "/");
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
