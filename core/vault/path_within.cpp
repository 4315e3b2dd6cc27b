#include "core/vault/path_within.h"

#include "fs/vault_path.h"

namespace tavrik {

bool is_at_or_under(std::string_view path, std::string_view folder) {
    auto p = normalize_vault_path(path);
    auto f = normalize_vault_path(folder);
    return p && f && vault::is_same_or_under(*p, *f);
}

namespace vault {

bool is_same_or_under(std::string_view path, std::string_view folder) {
    return path == folder ||
           (path.size() > folder.size() && path.substr(0, folder.size()) == folder && path[folder.size()] == '/');
}

}  // namespace vault

}  // namespace tavrik
