#include "app/panels/dropped_files.h"

#include <algorithm>
#include <cmath>

#include "app/process/record/app.h"
#include "core/markdown/file_kinds.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_tree.h"
#include "fs/fs_error.h"
#include "editor/menus/link_menu.h"

namespace tavrik {
namespace {

std::string dropped_name(const std::filesystem::path& path) { return vault::lossy_utf8(path.filename().native()); }

}  // namespace

CardSize dropped_card_size(const std::filesystem::path& file, std::optional<std::pair<int, int>> picture_size) {
    const std::string text = file.generic_string();
    if (is_note_path(text)) return {400.0f, 400.0f};
    if (!is_image_path(text)) return {320.0f, 100.0f};
    if (!picture_size || picture_size->first <= 0 || picture_size->second < 0) return {360.0f, 270.0f};
    const double height = std::round(360.0 * picture_size->second / picture_size->first);
    return {360.0f, static_cast<float>(std::clamp(height, 60.0, 900.0))};
}

std::string added_to_folder_text(const std::vector<std::filesystem::path>& added, const std::filesystem::path& folder,
                                 const std::filesystem::path& vault_root) {
    const std::string what = added.size() == 1 ? curly_quoted(dropped_name(added[0])) : std::to_string(added.size()) + " files";
    const std::string where = vault::same_components(folder, vault_root)
                                  ? std::string("the vault")
                                  : curly_quoted(link_file_stem(dropped_name(folder)));
    return "Added " + what + " to " + where;
}

}  // namespace tavrik
