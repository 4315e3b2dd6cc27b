// Renames, moves or merges inside a vault of real files the way the application does, and
// prints what it reported as one JSON line: the counts and the status line. The link
// rewriting test drives it.
//   link_rewrite_probe VAULT rename FROM TO
//   link_rewrite_probe VAULT merge SOURCE TARGET
// FROM, TO, SOURCE and TARGET are vault paths.

#include <chrono>
#include <cstdio>
#include <thread>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/notes/documents/rename_entry.h"
#include "app/notes/note_ops/merge_notes.h"
#include "app/process/record/app.h"
#include "app/process/vault/switch_vault.h"
#include "core/vault/link_lookup.h"
#include "core/vault/vault_scan.h"
#include "core/vault/vault_tree.h"
#include "fs/disk_fs.h"

using namespace tavrik;

int link_rewrite_probe_main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: link_rewrite_probe VAULT rename|merge FROM TO\n");
        return 2;
    }
    const std::filesystem::path root = std::filesystem::canonical(argv[1]);
    const std::string_view op = argv[2];
    App app;
    app.vault_path = root;
    app.fs = std::make_shared<DiskFs>(root);
    app.device_id = "0123456789abcdef";
    app.persists = false;
    app.saves_settings = false;
    app.tree = read_vault_tree(*app.fs);
    scan_vault(app.index, *app.fs, app.tree.nodes);
    app.links = build_link_lookup(root, app.tree.nodes);

    const std::filesystem::path from = root / argv[3];
    const std::filesystem::path to = root / argv[4];
    nlohmann::json out;
    if (op == "rename") {
        FsResult<RewriteCounts> renamed = rename_entry(app, from, to, 0);
        out["ok"] = static_cast<bool>(renamed);
        if (renamed) {
            out["links"] = renamed->links;
            out["notes"] = renamed->notes;
            out["failed"] = renamed->failed;
        } else {
            out["error"] = renamed.error();
        }
    } else if (op == "merge") {
        merge_notes(app, from, to, 0);
        out["ok"] = !std::filesystem::exists(from);
    } else {
        std::fprintf(stderr, "link_rewrite_probe: unknown operation %s\n", argv[2]);
        return 2;
    }
    out["status"] = app.status.text.value_or("");
    // The rescan the operation started runs on a worker: let it finish before the record goes.
    for (int i = 0; i < 3000 && app.scan_rx; ++i) {
        take_scan_result(app);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::printf("%s\n", out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return 0;
}
