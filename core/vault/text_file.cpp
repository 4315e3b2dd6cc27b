#include "core/vault/text_file.h"

#include "core/vault/note_path.h"
#include "core/vault/vault_tree.h"
#include "fs/confined_write.h"
#include "fs/disk_file.h"
#include "fs/state_writes.h"
#include "fs/vault_path.h"
#include "shared/utf8.h"

namespace tavrik {

namespace {

FsResult<std::string> as_text(FsResult<std::string> bytes) {
    if (!bytes) return bytes;
    if (!is_utf8(*bytes)) return fs_error(FsErrorKind::invalid_data, "not UTF-8 text");
    return bytes;
}

// The vault path of a folder, none for the root itself; false when it is not in the vault.
bool folder_in_vault(Fs& fs, const std::filesystem::path& folder, std::optional<std::string>& vault_path) {
    if (vault::same_components(folder, fs.root())) {
        vault_path.reset();
        return true;
    }
    vault_path = vault_path_of(fs.root(), folder);
    return vault_path.has_value();
}

}  // namespace

FsResult<std::string> read_text(Fs& fs, std::string_view path) {
    wait_for_state_file_writes();
    return as_text(fs.read(path));
}

void read_texts_with_meta(Fs& fs, std::span<const std::string_view> paths, std::uint64_t max_bytes,
                          const Fs::EachRead& take, bool read_offline) {
    wait_for_state_file_writes();
    fs.read_each_with_meta(
        paths, max_bytes,
        [&](std::size_t i, FsResult<FsMeta> meta, std::string& bytes) {
            if (meta && !is_utf8(bytes)) {
                bytes.clear();
                meta = fs_error(FsErrorKind::invalid_data, "not UTF-8 text");
            }
            take(i, std::move(meta), bytes);
        },
        read_offline);
}

std::string_view without_byte_order_mark(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    return text;
}

bool take_byte_order_mark(std::string& text) {
    if (!text.starts_with(kByteOrderMark)) return false;
    text.erase(0, kByteOrderMark.size());
    return true;
}

std::string_view note_file_bytes(std::string_view text, bool byte_order_mark, std::string& room) {
    if (!byte_order_mark) return text;
    room.reserve(kByteOrderMark.size() + text.size());
    room.assign(kByteOrderMark);
    room.append(text);
    return room;
}

FsResult<std::string> read_text_file(const std::filesystem::path& path) {
    wait_for_state_file_writes();
    return as_text(read_disk_file(path));
}

FsResult<void> write_vault_file(Fs& fs, std::string_view path, std::string_view bytes) {
    wait_for_state_file_writes();
    return write_confined(fs, path, bytes);
}

FsResult<void> append_vault_file(Fs& fs, std::string_view path, std::string_view bytes) {
    return append_confined(fs, path, bytes);
}

FsResult<std::string> read_bytes_anywhere(Fs& fs, const std::filesystem::path& path) {
    if (auto vault_path = vault_path_of(fs.root(), path)) return fs.read(*vault_path);
    return read_disk_file(path);
}

bool is_folder(Fs& fs, const std::filesystem::path& path) {
    if (auto vault_path = vault_path_of(fs.root(), path)) {
        auto meta = fs.metadata(*vault_path);
        return meta && meta->is_dir;
    }
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

std::optional<std::filesystem::path> find_note_by_stem(Fs& fs, const std::filesystem::path& folder,
                                                       std::string_view name) {
    std::optional<std::string> vault_folder;
    if (!folder_in_vault(fs, folder, vault_folder)) return std::nullopt;
    auto listed = fs.list(vault_folder ? std::optional<std::string_view>(*vault_folder) : std::nullopt);
    if (!listed) return std::nullopt;
    for (const ListEntry& entry : *listed) {
        if (entry.is_dir) continue;
        std::filesystem::path path = folder / entry.name;
        if (is_note_path(path.native()) && stem_matches(path.native(), name)) return path;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> find_folder_note(Fs& fs, const std::filesystem::path& folder) {
    auto name = vault::last_name_of(folder);
    if (!name) return std::nullopt;
    return find_note_by_stem(fs, folder, *name);
}

std::filesystem::path free_path_in(Fs& fs, const std::filesystem::path& folder, std::string_view base) {
    auto taken = [&](const std::filesystem::path& candidate) {
        if (auto vault_path = vault_path_of(fs.root(), candidate)) return fs.exists(*vault_path);
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(candidate, ec));
    };
    std::filesystem::path candidate = folder / (std::string(base) + ".md");
    for (std::uint64_t n = 2; taken(candidate); ++n) {
        candidate = folder / (std::string(base) + " " + std::to_string(n) + ".md");
    }
    return candidate;
}

FsResult<std::vector<std::string>> list_files_below(Fs& fs, std::string_view folder) {
    std::vector<std::string> files;
    std::vector<std::string> stack{std::string(folder)};
    while (!stack.empty()) {
        std::string current = std::move(stack.back());
        stack.pop_back();
        auto listed = fs.list(current);
        if (!listed) {
            if (listed.kind() == FsErrorKind::not_found) continue;
            return std::move(listed).take_fs_error();
        }
        for (const ListEntry& entry : *listed) {
            if (entry.is_link) continue;
            auto path = join_vault_path(current, entry.name);
            if (!path) continue;
            if (entry.is_dir) {
                stack.push_back(std::move(*path));
            } else {
                files.push_back(std::move(*path));
            }
        }
    }
    return files;
}

}  // namespace tavrik
