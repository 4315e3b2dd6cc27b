#include "app/notes/documents/note_names.h"

#include "app/notes/documents/document_files.h"
#include "app/process/record/app.h"
#include "app/process/vault/rescan.h"
#include "app/process/vault/switch_vault.h"
#include "fs/disk_fs.h"
#include "shared/utf8.h"
#include "shared/white_space.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

// Characters a file name cannot hold, and those that would break a wiki link to it.
bool unsafe_in_name(char32_t c) {
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
    return std::u32string_view(U"\"#*/:<>?[\\]^|").find(c) != std::u32string_view::npos;
}

}  // namespace

std::string file_name_from_title(std::string_view title) {
    std::string kept;
    for (std::size_t i = 0; i < title.size();) {
        const std::size_t start = i;
        if (!unsafe_in_name(next_utf8(title, i))) kept.append(title.substr(start, i - start));
    }
    std::string_view name = trim_unicode_white(kept);
    // A dot followed by white space leaves that space leading: it goes as well.
    while (name.starts_with('.')) name = trim_unicode_white_start(name.substr(1));
    if (name.size() > 200) {
        std::size_t cut = 200;
        while (cut > 0 && is_utf8_continuation(name[cut])) --cut;
        name = name.substr(0, cut);
    }
    return std::string(trim_unicode_white_end(name));
}

FsResult<void> move_path(const App& app, const std::filesystem::path& from, const std::filesystem::path& to) {
    std::optional<std::string> old_inside = path_in_vault(app, from);
    std::optional<std::string> new_inside = path_in_vault(app, to);
    if (old_inside && new_inside) return app.fs->rename_new(*old_inside, *new_inside);
    if (old_inside || new_inside) {
        if (!app.fs->is_on_disk()) return fs_other("can't move files into or out of this vault");
    }
    return rename_no_replace(from, to);
}

void rescan_vault(App& app) {
    if (!app.fs) return;
    // A vault held in memory (an encrypted one) has no folder to scan in the background: its
    // tree is read again at once, so a note made in it shows in the sidebar.
    if (!app.fs->is_on_disk()) {
        const GuiContext* g = gui_if_any();
        rescan_vault(app, std::nullopt, std::nullopt, g ? g->time() : 0.0);
        return;
    }
    (void)spawn_vault_scan(app);
}

void rescan_vault_and_workspace(App& app) {
    rescan_vault(app);
    save_workspace(app);
}

}  // namespace tavrik
