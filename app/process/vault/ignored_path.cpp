#include "app/process/vault/ignored_path.h"

#include "core/vault/path_compare.h"
#include "fs/atomic_write.h"
#include "shared/utf8.h"

namespace tavrik {

bool is_ignored_vault_path(const std::filesystem::path& changed, const std::filesystem::path& vault_root) {
    if (std::optional<std::string_view> rest = path_remainder(changed.native(), vault_root.native())) {
        PathComponents components(*rest);
        if (std::optional<std::string_view> first = components.next(); first && *first == ".tavrik") return true;
    }
    std::string_view name;
    PathComponents components(changed.native());
    while (std::optional<std::string_view> c = components.next()) name = *c;
    if (is_write_temporary_name(name)) return true;
    return is_utf8(name) && name.starts_with('.') && utf8_char_count(name) >= 11 && name.ends_with(".tavrik-tmp");
}

}  // namespace tavrik
