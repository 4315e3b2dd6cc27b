#include "core/vault/trash.h"

#include <algorithm>

#include "core/vault/note_path.h"
#include "shared/utf8.h"
#include "fs/vault_path.h"

namespace tavrik {

namespace {

constexpr std::string_view kTrashFolder = ".tavrik/trash";
constexpr std::string_view kNoPlace = "no place in the trash for it";
constexpr std::string_view kGone = "it isn't in the trash any more";

// Numbering goes on while item names are taken. Folders that cannot be made for another
// reason (a read-only or full vault) end the search after a few tries, and a bound on all
// attempts keeps a file system that always answers "taken" from looping for ever.
constexpr int kMaxOtherFailures = 8;
constexpr std::uint64_t kMaxAttempts = 100000;

std::string_view last_component(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view line_at(std::string_view text, std::size_t start, bool& found) {
    if (start > text.size()) {
        found = false;
        return {};
    }
    found = true;
    std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::optional<std::uint64_t> parse_unsigned(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<TrashItem> read_item(Fs& fs, const std::string& trash, const std::string& name) {
    auto was = join_vault_path(trash, name + "/was");
    if (!was) return std::nullopt;
    auto bytes = fs.read(*was);
    if (!bytes || !is_utf8(*bytes)) return std::nullopt;
    std::string_view text = *bytes;
    std::size_t first_end = text.find('\n');
    if (first_end == std::string_view::npos) return std::nullopt;  // no second line
    std::string_view first = text.substr(0, first_end);
    if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
    auto origin = normalize_vault_path(first);
    if (!origin) return std::nullopt;
    bool found = false;
    std::string_view second = line_at(text, first_end + 1, found);
    if (!found) return std::nullopt;
    auto time = parse_unsigned(vault::trim_blanks(second));
    if (!time) return std::nullopt;
    return TrashItem{name, std::move(*origin), *time};
}

}  // namespace

FsResult<TrashItem> move_to_trash(Fs& fs, std::string_view path, std::uint64_t now) {
    auto trash = normalize_vault_path(kTrashFolder);
    if (!trash) return fs_error(FsErrorKind::invalid_input, std::string(kNoPlace));
    if (auto made = fs.create_dir_all(*trash); !made) return std::move(made).take_fs_error();

    std::string name;
    std::string folder;
    int other_failures = 0;
    for (std::uint64_t n = 0;; ++n) {
        if (n >= kMaxAttempts) return fs_error(FsErrorKind::invalid_input, std::string(kNoPlace));
        std::string candidate = std::to_string(now) + "-" + std::to_string(n);
        auto candidate_folder = join_vault_path(*trash, candidate);
        if (!candidate_folder) continue;
        auto made = fs.create_dir(*candidate_folder);
        if (made) {
            name = std::move(candidate);
            folder = std::move(*candidate_folder);
            break;
        }
        if (made.kind() != FsErrorKind::already_exists && ++other_failures >= kMaxOtherFailures) {
            return std::move(made).take_fs_error();
        }
    }

    auto was = join_vault_path(folder, "was");
    if (!was) return fs_error(FsErrorKind::invalid_input, std::string(kNoPlace));
    std::string record = std::string(path) + "\n" + std::to_string(now) + "\n";
    if (auto written = fs.write(*was, record); !written) return std::move(written).take_fs_error();

    auto destination = join_vault_path(folder, last_component(path));
    if (!destination) return fs_error(FsErrorKind::invalid_input, std::string(kNoPlace));
    if (auto moved = fs.rename(path, *destination); !moved) {
        (void)fs.remove(folder);
        return std::move(moved).take_fs_error();
    }
    return TrashItem{std::move(name), std::string(path), now};
}

std::vector<TrashItem> list_trash(Fs& fs) {
    std::vector<TrashItem> items;
    auto trash = normalize_vault_path(kTrashFolder);
    if (!trash) return items;
    auto listed = fs.list(*trash);
    if (!listed) return items;
    for (const ListEntry& entry : *listed) {
        if (!entry.is_dir) continue;
        if (auto item = read_item(fs, *trash, entry.name)) items.push_back(std::move(*item));
    }
    std::stable_sort(items.begin(), items.end(), [](const TrashItem& a, const TrashItem& b) {
        if (a.time != b.time) return a.time > b.time;
        return a.name > b.name;
    });
    return items;
}

std::optional<std::string> trash_item_file(const TrashItem& item) {
    auto trash = normalize_vault_path(kTrashFolder);
    if (!trash) return std::nullopt;
    auto folder = join_vault_path(*trash, item.name);
    if (!folder) return std::nullopt;
    return join_vault_path(*folder, last_component(item.origin));
}

FsResult<std::string> restore_from_trash(Fs& fs, const TrashItem& item) {
    auto source = trash_item_file(item);
    if (!source || !fs.exists(*source)) return fs_error(FsErrorKind::invalid_input, std::string(kGone));

    auto parent = parent_of(item.origin);
    if (parent) {
        if (auto made = fs.create_dir_all(*parent); !made) return std::move(made).take_fs_error();
    }

    std::optional<std::string> destination;
    if (!fs.exists(item.origin)) {
        destination = item.origin;
    } else {
        std::string_view file = last_component(item.origin);
        std::size_t dot = file.rfind('.');
        std::string_view stem = dot == std::string_view::npos ? file : file.substr(0, dot);
        std::string extension = dot == std::string_view::npos || dot + 1 == file.size()
                                    ? std::string()
                                    : "." + std::string(file.substr(dot + 1));
        for (int n = 1; n <= 999 && !destination; ++n) {
            std::string candidate = std::string(stem) +
                                    (n == 1 ? " (restored)" : " (restored " + std::to_string(n) + ")") + extension;
            auto path = parent ? join_vault_path(*parent, candidate) : normalize_vault_path(candidate);
            if (path && !fs.exists(*path)) destination = std::move(path);
        }
        if (!destination) return fs_error(FsErrorKind::invalid_input, std::string(kGone));
    }

    if (auto moved = fs.rename(*source, *destination); !moved) return std::move(moved).take_fs_error();
    if (auto trash = normalize_vault_path(kTrashFolder)) {
        if (auto folder = join_vault_path(*trash, item.name)) (void)fs.remove(*folder);
    }
    return std::move(*destination);
}

FsResult<void> delete_from_trash(Fs& fs, std::string_view name) {
    auto trash = normalize_vault_path(kTrashFolder);
    if (!trash) return {};
    auto folder = join_vault_path(*trash, name);
    if (!folder) return {};
    return fs.remove(*folder);
}

}  // namespace tavrik
