#include "core/vault/hidden_paths.h"

#include <vector>

#include "core/markdown/file_kinds.h"
#include "core/vault/note_path.h"
#include "core/vault/path_within.h"
#include "core/vault/state_writer.h"
#include "fs/fs.h"
#include "fs/state_writes.h"
#include "shared/utf8.h"
#include "fs/vault_path.h"

namespace tavrik {

namespace {

constexpr std::string_view kHiddenFile = kHiddenFilePath;

}  // namespace

HiddenPaths read_hidden_file(Fs& fs) {
    wait_for_state_file_writes();
    HiddenPaths hidden;
    auto path = normalize_vault_path(kHiddenFile);
    if (!path) return hidden;
    auto bytes = fs.read(*path);
    if (!bytes || !is_utf8(*bytes)) return hidden;
    std::string_view text = *bytes;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = vault::trim_blanks(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (auto member = normalize_vault_path(line)) hidden.insert(std::move(*member));
    }
    return hidden;
}

std::string hidden_list_text(const HiddenPaths& hidden) {
    std::string text;
    for (const auto& member : hidden) {
        text += member;
        text += '\n';
    }
    return text;
}

void write_hidden_file(const HiddenPaths& hidden, std::shared_ptr<Fs> fs) {
    auto path = normalize_vault_path(kHiddenFile);
    if (!path || !fs) return;
    std::filesystem::path disk = disk_path_of(fs->root(), *path);
    queue_hidden_write(std::move(disk), std::move(*path), hidden_list_text(hidden), std::move(fs));
}

bool mark_hidden(HiddenPaths& hidden, const std::filesystem::path& root, const std::filesystem::path& path,
                 bool hide) {
    auto vault_path = relative_to_vault(root, path);
    if (!vault_path) return false;
    if (hide) return hidden.insert(std::move(*vault_path)).second;
    return hidden.erase(*vault_path) > 0;
}

bool move_hidden_paths(HiddenPaths& hidden, const std::filesystem::path& root,
                       const std::filesystem::path& old_path, const std::filesystem::path& new_path) {
    auto from = relative_to_vault(root, old_path);
    auto to = relative_to_vault(root, new_path);
    if (!from || !to) return false;
    auto from_norm = normalize_vault_path(*from);
    if (!from_norm) return false;
    std::vector<std::string> moved;
    for (const auto& member : hidden) {
        if (is_at_or_under(member, *from_norm)) moved.push_back(member);
    }
    for (const auto& member : moved) {
        hidden.erase(member);
        std::string norm = normalize_vault_path(member).value_or(member);
        hidden.insert(*to + norm.substr(from_norm->size()));
    }
    return !moved.empty();
}

bool is_path_hidden(const HiddenPaths& hidden, const std::filesystem::path& root,
                    const std::filesystem::path& path) {
    auto vault_path = relative_to_vault(root, path);
    if (!vault_path) return false;
    for (const auto& member : hidden) {
        if (is_at_or_under(*vault_path, member)) return true;
    }
    return false;
}

DiskPathSet hidden_disk_paths(const HiddenPaths& hidden, const std::filesystem::path& root) {
    DiskPathSet paths;
    for (const auto& member : hidden) paths.insert(disk_path_of(root, member));
    return paths;
}

}  // namespace tavrik
