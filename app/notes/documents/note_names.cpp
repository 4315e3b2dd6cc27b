#include "app/notes/documents/note_names.h"

#include "app/notes/documents/document_files.h"
#include "app/process/record/app.h"
#include "app/process/vault/rescan.h"
#include "app/process/vault/switch_vault.h"
#include "fs/disk_fs.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

bool unsafe_in_name(unsigned char c) {
    return c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
           c == '<' || c == '>' || c == '|';
}

}  // namespace

std::string file_name_from_title(std::string_view title) {
    std::string out;
    bool space = false;
    for (unsigned char c : title) {
        if (unsafe_in_name(c) || c == ' ' || c == '\t') {
            space = !out.empty();
            continue;
        }
        if (out.empty() && c == '.') continue;
        if (space) out += ' ';
        space = false;
        out += static_cast<char>(c);
    }
    if (out.size() > 200) {
        std::size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
        while (!out.empty() && out.back() == ' ') out.pop_back();
    }
    return out;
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
