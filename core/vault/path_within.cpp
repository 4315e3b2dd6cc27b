#include "core/vault/path_within.h"

#include "core/markdown/file_kinds.h"
#include "fs/vault_path.h"

namespace tavrik {

bool is_at_or_under(std::string_view path, std::string_view folder) {
    auto p = normalize_vault_path(path);
    auto f = normalize_vault_path(folder);
    return p && f && is_same_or_inside(*p, *f);
}

}  // namespace tavrik
