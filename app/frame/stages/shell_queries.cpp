#include "app/frame/stages/shell_queries.h"

#include "app/process/record/app.h"
#include "app/process/command_line/parse_cli.h"
#include "app/process/vault/switch_vault.h"
#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"

namespace tavrik {

std::optional<std::filesystem::path> second_start_vault(const InstanceRequest& request) {
    std::optional<std::filesystem::path> vault = handed_over_vault(request.args);
    if (!vault) return std::nullopt;
    std::filesystem::path asked = *vault;
    if (asked.is_relative()) {
        // Resolved against the folder the second start ran in, never this process's own.
        const std::filesystem::path base(request.working_dir);
        if (!base.is_absolute()) return std::nullopt;
        asked = base / asked;
    }
    return canonical_or_same(asked.lexically_normal());
}

}  // namespace tavrik
