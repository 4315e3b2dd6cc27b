#include "app/frame/stages/shell_queries.h"

#include "app/process/record/app.h"
#include "app/process/command_line/parse_cli.h"
#include "app/process/vault/switch_vault.h"
#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"

namespace tavrik {

std::optional<std::string> repoint_path(const std::filesystem::path& from, const std::filesystem::path& to,
                                        const App& app, const std::filesystem::path& path) {
    std::optional<std::filesystem::path> rest = vault::strip_root(path, from);
    if (!rest) return std::nullopt;
    std::filesystem::path moved = rest->empty() ? to : to / *rest;
    if (!app.vault_path) return std::nullopt;
    if (!vault::strip_root(moved, *app.vault_path)) return std::nullopt;
    if (std::optional<std::string> inside = vault_path_of(*app.vault_path, moved)) return inside;
    return moved.string();
}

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
