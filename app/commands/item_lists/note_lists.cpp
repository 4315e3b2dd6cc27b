#include "app/commands/item_lists/note_lists.h"

#include "app/process/record/app.h"
#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

// Every component of `folder` begins `path`, compared one by one.
bool under(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

}  // namespace

std::string vault_relative_or_whole(const std::filesystem::path& path, const std::filesystem::path& vault) {
    if (std::optional<std::string> inside = vault_path_of(vault, path)) return *inside;
    return lossy_utf8(path.native());
}

Result<std::vector<std::string>> notes_under_folder(const std::filesystem::path& vault,
                                                    const std::vector<std::filesystem::path>& notes,
                                                    std::string_view folder) {
    std::filesystem::path base = vault;
    if (!folder.empty()) {
        std::optional<std::string> normal = normalize_vault_path(folder);
        if (!normal || normal->empty()) {
            return make_error("\u201c" + std::string(folder) + "\u201d isn't a folder in the vault");
        }
        base = disk_path_of(vault, *normal);
    }
    std::vector<std::string> out;
    for (const std::filesystem::path& note : notes) {
        if (under(note, base)) out.push_back(vault_relative_or_whole(note, vault));
    }
    return out;
}

Result<std::vector<std::string>> notes_under_folder(const App& app, std::string_view folder) {
    if (!app.vault_path) return make_error("No vault is open");
    std::vector<std::filesystem::path> notes;
    for (const VaultTreeNode* node : note_nodes(app.tree.nodes)) notes.push_back(node->path);
    return notes_under_folder(*app.vault_path, notes, folder);
}

}  // namespace tavrik
