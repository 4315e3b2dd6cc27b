#include "plugin/installed_copy.h"

#include "fs/disk_file.h"
#include "plugin/package_list.h"
#include "plugin/package_signatures.h"
#include "plugin/reach/reach_rules.h"
#include "shared/utf8.h"

namespace tavrik {

namespace fs = std::filesystem;

std::optional<fs::path> dev_link_target(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(folder, ec)) || ec) return std::nullopt;
    fs::path target = fs::read_symlink(folder, ec);
    if (ec) return std::nullopt;
    return target;
}

std::optional<std::string> installed_package_signer(const fs::path& folder) {
    // A development link is not an installed copy, whatever its source holds.
    if (dev_link_target(folder)) return std::nullopt;
    auto signature = read_disk_file(folder / "SIGNATURE");
    auto package = read_disk_file(folder / "PACKAGE");
    if (!signature || !package) return std::nullopt;
    auto check = check_signatures(*signature, *package, {});
    if (!check || !check->author) return std::nullopt;
    if (!is_utf8(*package)) return std::nullopt;
    auto list = parse_package_list(*package);
    if (!list) return std::nullopt;
    for (const PackageEntry& entry : list->files) {
        if (!is_path_inside_folder(entry.path)) return std::nullopt;
        fs::path file = folder / fs::path(entry.path);
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(file, ec)) || ec) return std::nullopt;
        auto bytes = read_disk_file(file);
        if (!bytes || bytes->size() != entry.size || sha256_hex(*bytes) != entry.sha256) return std::nullopt;
    }
    return check->author;
}

}  // namespace tavrik
