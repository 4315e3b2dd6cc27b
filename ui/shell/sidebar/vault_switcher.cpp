#include "ui/shell/sidebar/vault_switcher.h"

#include "core/vault/vault_tree.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/shell/sidebar/vault_row.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"

namespace tavrik {
namespace {

bool menu_entry(const KitContext& kit, std::string_view label, std::string_view icon) {
    return menu_row({.leading = Leading::of_icon(builtin_icon(icon).value_or(Icon{})),
                     .kit = kit,
                     .label = label})
        .first.clicked;
}

void divider(const KitContext& kit) {
    inset_divider(kit, 0.0f);
}

}  // namespace

std::string open_vault_summary(const OpenVaultView& open) {
    std::string line = vault_location_text(open.root) + "  \u00b7  ";
    if (open.remote) return line + sync_status_line(open.remote->sync, open.remote->unsent);
    std::vector<const VaultTreeNode*> notes;
    if (open.tree) collect_note_nodes(*open.tree, notes);
    const std::size_t n = notes.size();
    return line + std::to_string(n) + (n == 1 ? " note" : " notes");
}

void vault_switcher(const KitContext& kit, const VaultSwitcherInput& in,
                    std::vector<SidebarAction>& actions, bool& close) {
    std::optional<SidebarAction> chosen;
    if (in.open) vault_row(kit, in.open->root, open_vault_summary(*in.open), true);
    // A download that keeps failing, named in full below the vault's short summary.
    if (in.open && in.open->remote && in.open->remote->sync.state == RemoteSyncState::Fetching &&
        !in.open->remote->sync.waiting.empty())
        hint_text(kit, in.open->remote->sync.waiting, kit.theme.warning, builtin_icon("alert").value_or(Icon{}));
    // The open vault is the row above, not one of the others.
    std::vector<const std::filesystem::path*> others;
    for (const std::filesystem::path& vault : in.recent)
        if (!in.open || (vault / "").lexically_normal() != (in.open->root / "").lexically_normal())
            others.push_back(&vault);
    if (!others.empty()) {
        section_title(kit, "RECENT", 10.0f);
        for (const std::filesystem::path* vault : others)
            if (vault_row(kit, *vault, vault_location_text(*vault), false).clicked)
                chosen = sidebar_action::SwitchVault{vault->string()};
    }
    divider(kit);
    section_title(kit, "OPEN", 10.0f);
    if (menu_entry(kit, "Folder of notes\u2026", "folder-open"))
        chosen = sidebar_action::OpenFolder{};
    if (menu_entry(kit, "Encrypted vault\u2026", "lock"))
        chosen = sidebar_action::OpenEncryptedVault{};
    if (menu_entry(kit, "On a server\u2026", "cloud")) chosen = sidebar_action::ConnectServer{};
    divider(kit);
    if (menu_entry(kit, "New vault\u2026", "vault")) chosen = sidebar_action::NewVault{};
    if (in.open && in.open->remote)
        if (menu_entry(kit, "Sign out of " + in.open->remote->host, "cloud"))
            chosen = sidebar_action::SignOut{};
    if (in.open && in.open->on_disk && !in.open->remote)
        if (menu_entry(kit, "Show in folder", "reveal"))
            chosen = sidebar_action::ShowVaultInFolder{};
    if (chosen) {
        actions.push_back(std::move(*chosen));
        close = true;
    }
}

}  // namespace tavrik
