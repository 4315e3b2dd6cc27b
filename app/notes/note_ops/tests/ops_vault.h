#pragma once
// A vault of real files for the note operations' tests: written from a table of files,
// scanned, indexed and open in an application record with a recording shell.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/notes/documents/tests/temp_vault.h"
#include "app/desktop/shell.h"
#include "core/vault/link_lookup.h"
#include "core/vault/vault_scan.h"
#include "core/vault/vault_tree.h"

namespace tavrik::testing_app {

struct OpsVault : TempVault {
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();

    explicit OpsVault(const std::map<std::string, std::string>& files) : TempVault("tavrik-ops") {
        for (const auto& [name, text] : files) note(name, text);
        app.shell = shell;
        rescan();
    }
    void rescan() {
        app.tree = read_vault_tree(*app.fs);
        app.index = VaultIndex{};
        scan_vault(app.index, *app.fs, app.tree.nodes);
        app.links = build_link_lookup(root, app.tree.nodes);
    }
    std::string text(const std::string& name) const { return read_file(root / name); }
    bool has(const std::string& name) const { return std::filesystem::exists(root / name); }
};

}  // namespace tavrik::testing_app
