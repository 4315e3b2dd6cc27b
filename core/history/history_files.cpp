#include "core/history/history_files.h"

#include <system_error>

#include "fs/vault_path.h"

namespace tavrik {
namespace {

// Refuses a target whose way down from the root passes through a link (the target included).
Result<void> check_no_links(Fs& fs, std::string_view path) {
    const auto disk = fs.disk_path(path);
    if (!disk) return {};
    std::filesystem::path at = fs.root();
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        if (!is_plain_component(component)) {
            return make_error(disk->string() + " isn't a plain path");
        }
        at /= std::string(component);
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(at, ec);
        if (!ec && std::filesystem::is_symlink(status)) return make_error(at.string() + " is a link");
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return {};
}

}  // namespace

Result<void> write_confined(Fs& fs, std::string_view path, std::string_view bytes) {
    if (auto checked = check_no_links(fs, path); !checked) return checked;
    return fs.write(path, bytes);
}

Result<void> append_confined(Fs& fs, std::string_view path, std::string_view bytes) {
    if (auto checked = check_no_links(fs, path); !checked) return checked;
    return fs.append(path, bytes);
}

FsResult<std::vector<std::string>> files_below(Fs& fs, std::string_view folder) {
    std::vector<std::string> files;
    std::vector<std::string> stack{std::string(folder)};
    while (!stack.empty()) {
        const std::string dir = std::move(stack.back());
        stack.pop_back();
        auto entries = fs.list(std::string_view(dir));
        if (!entries) {
            if (entries.kind() == FsErrorKind::not_found) continue;
            return std::move(entries).take_fs_error();
        }
        for (const ListEntry& entry : *entries) {
            if (entry.is_link) continue;
            auto child = join_vault_path(dir, entry.name);
            if (!child) continue;
            if (entry.is_dir) stack.push_back(std::move(*child));
            else files.push_back(std::move(*child));
        }
    }
    return files;
}

}  // namespace tavrik
