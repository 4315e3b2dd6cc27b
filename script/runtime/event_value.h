#pragma once
// The script object a handler of an application event receives: plain fields by the event's
// kind (paths written relative to the vault with "/"), then the event's `tavrik::Event`
// variant as `kind`, and for key events where the key went (`source`) and the key itself
// (`which`, when it is one of the known keys).

#include <filesystem>
#include <optional>

#include "core/value/value.h"
#include "script/runtime/script_message.h"
#include "script/value.h"
#include "script/vm.h"
#include "shared/result.h"

namespace tavrik::script {

// The event's plain fields, `name` first.
PlainData event_data(const ScriptEvent& event, const std::optional<std::filesystem::path>& vault_root);

Result<Value> event_value(Vm& vm, const ScriptEvent& event, const std::optional<std::filesystem::path>& vault_root);

}  // namespace tavrik::script
