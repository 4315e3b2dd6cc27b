#pragma once
// Small routines of the shell: the vault a second start names, and the names under which
// built-in block renderers register.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/process/instance/instance_request.h"

namespace tavrik {

// The second start's vault argument, a relative one joined to the start's working folder, made
// canonical (the joined path when that fails); none without a vault argument, or for a relative
// one whose working folder is not an absolute path.
std::optional<std::filesystem::path> second_start_vault(const InstanceRequest& request);

}  // namespace tavrik
