#include "script/api/install_api.h"

#include <utility>

#include "script/api/api_signature.h"
#include "script/api/api_support.h"
#include "script/api/board_drawing_modules.h"
#include "script/api/data_format_modules.h"
#include "script/api/events_module.h"
#include "script/api/files_module.h"
#include "script/api/icon_notice_modules.h"
#include "script/api/log_module.h"
#include "script/api/math_module.h"
#include "script/api/net_modules.h"
#include "script/api/note_type.h"
#include "script/api/perf_module.h"
#include "script/api/preview_modules.h"
#include "script/api/socket_module.h"
#include "script/api/store_modules.h"
#include "script/api/sound_module.h"
#include "script/api/time_module.h"
#include "script/api/ui_modules.h"
#include "script/api/vault_modules.h"
#include "script/api/view_modules.h"
#include "script/names.h"

namespace tavrik::script::api {

namespace {

using Installer = Result<void> (*)(Module&, const PermissionSet&);

Result<void> install_root(Module& root, const PermissionSet&) {
    if (auto r = install_script_enum(root, ScriptEnum::Event); !r) return r;
    if (auto r = install_script_enums(root); !r) return r;
    return install_note_type(root);
}

// The modules every plugin gets, in their order.
struct BaseRow {
    const char* name;  // nullptr for the root
    Installer install;
};
constexpr BaseRow kBaseRows[] = {
    {nullptr, install_root},
    {"log", [](Module& m, const PermissionSet&) { return install_log_module(m); }},
    {"events", install_events_module},
    {"store", [](Module& m, const PermissionSet&) { return install_store_module(m); }},
    {"settings", [](Module& m, const PermissionSet&) { return install_settings_module(m); }},
    {"secrets", [](Module& m, const PermissionSet&) { return install_secrets_module(m); }},
    {"json", [](Module& m, const PermissionSet&) { return install_json_module(m); }},
    {"toml", [](Module& m, const PermissionSet&) { return install_toml_module(m); }},
    {"yaml", [](Module& m, const PermissionSet&) { return install_yaml_module(m); }},
    {"preview", [](Module& m, const PermissionSet&) { return install_preview_module(m); }},
    {"perf", [](Module& m, const PermissionSet&) { return install_perf_module(m); }},
    {"time", [](Module& m, const PermissionSet&) { return install_time_module(m); }},
    {"math", [](Module& m, const PermissionSet&) { return install_math_module(m); }},
    {"tex", [](Module& m, const PermissionSet&) { return install_tex_module(m); }},
    {"files", install_files_module},
    {"icons", [](Module& m, const PermissionSet&) { return install_icons_module(m); }},
    {"canvas", [](Module& m, const PermissionSet&) { return install_canvas_module(m); }},
    {"view", [](Module& m, const PermissionSet&) { return install_view_module(m); }},
};

bool holds_any(const PermissionSet& held, const std::vector<Permission>& any) {
    for (Permission p : any) {
        if (held.contains(p)) return true;
    }
    return false;
}

// The modules behind a gate, in their order after the base ones.
struct GatedRow {
    const char* name;
    std::vector<Permission> gate;  // any one of them opens it
    Installer install;
};

Result<void> build_row(std::vector<Module>& modules, const char* name, Installer install,
                       const PermissionSet& held) {
    std::vector<std::string> path{"tavrik"};
    if (name) path.emplace_back(name);
    Module module(std::move(path));
    if (auto r = install(module, held); !r) return r;
    modules.push_back(std::move(module));
    return {};
}

}  // namespace

Result<void> add_functions(Module& module, std::vector<NativeFunction> functions) {
    for (NativeFunction& f : functions) {
        if (auto r = module.function(std::move(f)); !r) return r;
    }
    return {};
}

Result<std::vector<Module>> build_api(const PermissionSet& held) {
    using P = Permission;
    std::vector<Module> modules;
    for (const BaseRow& row : kBaseRows) {
        if (auto r = build_row(modules, row.name, row.install, held); !r) return std::move(r).take_error();
    }
    if (held.contains(P::Templates)) {
        if (auto r = build_row(modules, "templates", [](Module& m, const PermissionSet&) { return install_templates_module(m); }, held);
            !r)
            return std::move(r).take_error();
    }
    if (held.contains(P::Commands)) {
        Result<Module> commands = install_commands_module();
        if (!commands) return std::move(commands).take_error();
        modules.push_back(std::move(*commands));
    }
    if (held.contains(P::Ui)) {
        Result<std::vector<Module>> ui = install_ui_modules();
        if (!ui) return std::move(ui).take_error();
        for (Module& m : *ui) modules.push_back(std::move(m));
        for (auto [name, install] : {std::pair<const char*, Installer>{"hidden", install_hidden_module},
                                     std::pair<const char*, Installer>{"vault", install_vault_module}}) {
            if (auto r = build_row(modules, name, install, held); !r) return std::move(r).take_error();
        }
    }
    const GatedRow gated[] = {
        {"notes", {P::NotesRead, P::NotesWrite}, install_notes_module},
        {"boards", {P::NotesRead, P::NotesWrite, P::Ui}, install_boards_module},
        {"drawings", {P::NotesRead, P::NotesWrite}, install_drawings_module},
        {"editor", {P::Editor}, install_editor_module},
        {"notices", {P::Notify}, install_notices_module},
        {"clipboard", {P::ClipboardRead, P::ClipboardWrite}, install_clipboard_module},
        {"links", {P::LinksOpen, P::Net}, install_links_module},
        {"net", {P::Net}, install_net_module},
        {"ipc", {P::Ipc}, install_ipc_module},
        {"sound", {P::Sound}, install_sound_module},
        {"blocks", {P::Markdown}, install_blocks_module},
        {"accounts", {P::Accounts}, install_accounts_module},
    };
    for (const GatedRow& row : gated) {
        if (!holds_any(held, row.gate)) continue;
        if (auto r = build_row(modules, row.name, row.install, held); !r) return std::move(r).take_error();
    }
    lay_signatures(modules);
    return modules;
}

ModuleInstaller api_installer() {
    return {std::nullopt, [](const PermissionSet& permissions, std::vector<Module>& modules) -> Result<void> {
        Result<std::vector<Module>> built = build_api(permissions);
        if (!built) return std::move(built).take_error();
        for (Module& m : *built) modules.push_back(std::move(m));
        return {};
    }};
}

std::vector<ModuleInstaller> api_installers() { return {api_installer()}; }

}  // namespace tavrik::script::api
