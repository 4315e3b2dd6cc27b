#pragma once
// The vault popover's body: the open vault with a summary line, the recent vaults, and the
// ways to open or make another vault. Choices become SidebarActions; nothing changes here.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/kit/basics/kit_context.h"
#include "ui/shell/sidebar/sidebar_action.h"
#include "ui/shell/sidebar/vault_texts.h"

namespace tavrik {

class Fs;
struct VaultTreeNode;

// What the open remote vault reports; the remote subsystem fills it in.
struct RemoteVaultStatus {
    RemoteSync sync;
    std::uint64_t unsent = 0;
    std::string host;
};

struct OpenVaultView {
    std::filesystem::path root;
    bool on_disk = true;
    const std::vector<VaultTreeNode>* tree = nullptr;  // the vault tree's top level
    std::optional<RemoteVaultStatus> remote;           // none for a vault that is not remote
};

struct VaultSwitcherInput {
    std::optional<OpenVaultView> open;
    std::span<const std::filesystem::path> recent;
};

// The open vault's second line: its location, "  ·  " and its note count or sync state.
std::string open_vault_summary(const OpenVaultView& open);

// Appends at most one action and sets `close` when a row was chosen.
void vault_switcher(const KitContext& kit, const VaultSwitcherInput& input,
                    std::vector<SidebarAction>& actions, bool& close);

}  // namespace tavrik
