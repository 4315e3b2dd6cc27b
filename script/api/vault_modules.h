#pragma once
// The vault-data modules: `notes`, `hidden`, `vault`, `links`, `editor` and `templates`. Each
// function sends one question or request to the application and hands its answer back; the
// application resolves paths and checks the permission again when it answers.

#include <cstdint>
#include <string_view>

#include "plugin/manifest/permission.h"
#include "script/module.h"
#include "script/vm.h"
#include "shared/result.h"

namespace tavrik::script::api {

Result<void> install_notes_module(Module& module, const PermissionSet& permissions);
Result<void> install_hidden_module(Module& module, const PermissionSet& permissions);
Result<void> install_vault_module(Module& module, const PermissionSet& permissions);
Result<void> install_links_module(Module& module, const PermissionSet& permissions);
Result<void> install_editor_module(Module& module, const PermissionSet& permissions);
Result<void> install_templates_module(Module& module);

// Replaces the characters from `from` to `to` of the note in front (either order, a negative
// position as 0) by `text`; a refusal is the call's error.
bool ask_replace(Vm& vm, std::string_view text, std::int64_t from, std::int64_t to);

}  // namespace tavrik::script::api
