#include "app/process/vault/rescan.h"

#include <chrono>

#include "app/process/record/app.h"
#include "app/process/timing_seam.h"
#include "app/process/vault/switch_vault.h"
#include "app/process/vault/vault_notice.h"
#include "core/vault/manual_order.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_scan.h"

namespace tavrik {

void mark_links_panel_stale(App& app) {
    LinksPanelCache& cache = app.vault_state.links_panel;
    if (!cache.note) return;
    cache.backlinks_stale = true;
    cache.mentions_stale = true;
}

namespace {

std::string first_names_text(const std::vector<std::filesystem::path>& paths) {
    std::string text;
    const std::size_t named = std::min<std::size_t>(paths.size(), 3);
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) text += ", ";
        std::filesystem::path name = paths[i].filename();
        text += vault::lossy_utf8(name.empty() ? paths[i].native() : name.native());
    }
    if (paths.size() > 3) text += ", and " + std::to_string(paths.size() - 3) + " more";
    return text;
}

std::size_t count_notes_up_to(const std::vector<VaultTreeNode>& nodes, std::size_t limit, std::size_t counted) {
    for (const VaultTreeNode& node : nodes) {
        if (counted >= limit) break;
        if (node.children) {
            counted = count_notes_up_to(*node.children, limit, counted);
        } else if (!node.unreadable && is_note_path(node.path.native())) {
            ++counted;
        }
    }
    return counted;
}

}  // namespace

bool first_scan_in_background(const std::vector<VaultTreeNode>& nodes) {
    return count_notes_up_to(nodes, kBackgroundFirstScanNotes, 0) >= kBackgroundFirstScanNotes;
}

std::string unusable_names_text(const std::vector<std::filesystem::path>& paths) {
    return first_names_text(paths) +
           ": a name with a colon or a backslash in it can't be used in a vault. Rename them to see them here.";
}

std::string dot_notes_text(const std::vector<std::filesystem::path>& paths) {
    return first_names_text(paths) +
           ": a name that starts with a dot is hidden, in a vault as on the system. Rename them without the dot to "
           "see them here.";
}

std::string unreadable_files_text(const std::vector<std::filesystem::path>& paths) {
    return first_names_text(paths) +
           ": each is a pipe, a device, or a link that leads out of the vault or to nothing, so tavrik lists "
           "it but never reads it as a note.";
}

void rescan_vault(App& app, std::optional<VaultTree> tree, std::optional<LinkLookup> links, double now) {
    app.vault_state.rescan_count += 1;
    app.vault_state.last_rescan = std::chrono::steady_clock::now();
    if (!app.vault_path || !app.fs) {
        rescan_tail(app, {}, now);
        return;
    }
    std::vector<std::filesystem::path> unusable;
    {
        SpanGuard span("rescan: folders");
        app.tree = tree ? std::move(*tree) : read_vault_tree(*app.fs);
        unusable = app.tree.unaddressable;
    }
    {
        SpanGuard span("rescan: links");
        app.links = links ? std::move(*links) : build_link_lookup(*app.vault_path, app.tree.nodes);
        mark_links_panel_stale(app);
    }
    // With no index yet (a first start) a large vault shows its tree at once: its notes are
    // read on a worker and taken in by a later frame. A tree handed in comes with an index the
    // start-up job read against it moments ago: what changed since is looked for on a worker too.
    const bool scanned = tree.has_value() && !app.index.entries.empty();
    const bool in_background = app.fs->is_on_disk() &&
                               (scanned || (app.index.entries.empty() && first_scan_in_background(app.tree.nodes)));
    const bool behind = app.index_behind != nullptr;
    if (behind) {
        // The index file's entries are still being decoded: the scan follows them
        // (take_index_behind), and so do the tag names.
    } else if (!in_background) {
        SpanGuard span("rescan: tags");
        scan_vault(app.index, *app.fs, app.tree.nodes);
        app.tags = tag_names_of(app.index);
    } else if (scanned) {
        app.tags = tag_names_of(app.index);
    }
    app.index_generation += 1;
    if (in_background && !behind) scan_for_changes(app);
    rescan_tail(app, std::move(unusable), now);
}

bool scan_for_changes(App& app) {
    app.last_scan_at.reset();
    if (spawn_vault_scan(app)) return false;
    SpanGuard span("rescan: tags");
    scan_vault(app.index, *app.fs, app.tree.nodes);
    app.tags = tag_names_of(app.index);
    return true;
}

void rescan_tail(App& app, std::vector<std::filesystem::path> unusable, double now) {
    if (app.vault_path && !app.vault_state.note_order.empty()) {
        sort_tree_by_manual_order(app.vault_state.note_order, *app.vault_path, *app.vault_path, app.tree.nodes);
    }
    // Every rescan ends here, whatever tree it put in place.
    note_tree_changed(app.tree);
    if (app.tree.unreadable != app.vault_state.unreadable_files) {
        app.vault_state.unreadable_files = app.tree.unreadable;
        if (!app.vault_state.unreadable_files.empty()) {
            post_warning(app, "Some files can't be read", unreadable_files_text(app.vault_state.unreadable_files), now);
        }
    }
    if (unusable != app.vault_state.unusable_names) {
        app.vault_state.unusable_names = std::move(unusable);
        if (!app.vault_state.unusable_names.empty()) {
            post_warning(app, "Some files aren't shown", unusable_names_text(app.vault_state.unusable_names), now);
        }
    }
    if (app.tree.dot_notes != app.vault_state.dot_notes) {
        app.vault_state.dot_notes = app.tree.dot_notes;
        if (!app.vault_state.dot_notes.empty())
            post_warning(app, "Some notes are hidden", dot_notes_text(app.vault_state.dot_notes), now);
    }
    mark_links_panel_stale(app);
    SpanGuard span("rescan: index file");
    save_index(app);
}

}  // namespace tavrik
