#include "core/vault/manual_order.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "core/markdown/file_kinds.h"
#include "core/vault/state_writer.h"
#include "core/vault/tree_order.h"
#include "fs/byte_order.h"
#include "fs/prefix_varint.h"
#include "fs/state_writes.h"
#include "shared/utf8.h"
#include "fs/vault_path.h"

namespace tavrik {

namespace {

constexpr std::string_view kManualOrderMagic{"tdo\x02", 4};
constexpr std::string_view kOrderFile = kOrderFilePath;
constexpr double kSpacing = 1024.0;


const FolderOrder* folder_list(const ManualOrder& order, const std::filesystem::path& root,
                               const std::filesystem::path& folder) {
    auto key = order_folder_key(root, folder);
    if (!key) return nullptr;
    auto found = order.find(*key);
    return found == order.end() ? nullptr : &found->second;
}

std::vector<std::pair<std::string, double>> sorted_entries(const FolderOrder& list) {
    std::vector<std::pair<std::string, double>> entries(list.begin(), list.end());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second < b.second;
        return a.first < b.first;
    });
    return entries;
}

struct Reader {
    std::string_view bytes;
    std::size_t pos = 0;

    std::optional<std::uint64_t> count() {
        auto v = decode_varint(bytes, pos);
        if (!v) return std::nullopt;
        pos = v->end;
        return v->value;
    }
    std::optional<std::string_view> text() {
        auto t = decode_prefixed(bytes, pos);
        if (!t || !is_utf8(t->bytes)) return std::nullopt;
        pos = t->end;
        return t->bytes;
    }
    std::optional<double> number() {
        if (bytes.size() - pos < 8) return std::nullopt;
        double value = std::bit_cast<double>(load_le<std::uint64_t>(bytes.data() + pos));
        pos += 8;
        return value;
    }
    bool at_end() const { return pos == bytes.size(); }
};

}  // namespace

std::optional<std::string> order_folder_key(const std::filesystem::path& root, const std::filesystem::path& folder) {
    if (vault::same_components(folder, root)) return std::string();
    return vault_path_of(root, folder);
}

ManualOrder parse_order_file(std::string_view bytes, bool* whole) {
    ManualOrder order;
    if (whole) *whole = false;
    if (bytes.size() < 4 || bytes.substr(0, 4) != kManualOrderMagic) return order;
    Reader in{bytes, 4};
    auto folders = in.count();
    if (!folders) return order;
    for (std::uint64_t f = 0; f < *folders; ++f) {
        auto key = in.text();
        if (!key) return order;
        auto entries = in.count();
        if (!entries) return order;
        FolderOrder& list = order[std::string(*key)];
        for (std::uint64_t e = 0; e < *entries; ++e) {
            auto name = in.text();
            if (!name) return order;
            auto position = in.number();
            if (!position) return order;
            if (name->empty() || !std::isfinite(*position)) continue;
            list[std::string(*name)] = *position;
        }
    }
    if (whole) *whole = in.at_end();
    return order;
}

std::string encode_order_file(const ManualOrder& order) {
    std::vector<const std::pair<const std::string, FolderOrder>*> folders;
    folders.reserve(order.size());
    for (const auto& folder : order) folders.push_back(&folder);
    std::sort(folders.begin(), folders.end(), [](const auto* a, const auto* b) { return a->first < b->first; });

    std::string bytes(kManualOrderMagic);
    encode_varint(bytes, folders.size());
    for (const auto* folder : folders) {
        encode_prefixed(bytes, folder->first);
        encode_varint(bytes, folder->second.size());
        for (const auto& [name, position] : sorted_entries(folder->second)) {
            encode_prefixed(bytes, name);
            put_le(bytes, std::bit_cast<std::uint64_t>(position));
        }
    }
    return bytes;
}

ManualOrder read_order_file(Fs& fs) {
    wait_for_state_file_writes();
    auto path = normalize_vault_path(kOrderFile);
    if (!path) return {};
    auto bytes = fs.read(*path);
    if (!bytes) return {};
    return parse_order_file(*bytes);
}

void write_order_file(const ManualOrder& order, std::shared_ptr<Fs> fs) {
    auto path = normalize_vault_path(kOrderFile);
    if (!path || !fs) return;
    std::filesystem::path disk = disk_path_of(fs->root(), *path);
    queue_order_write(std::move(disk), std::move(*path), std::move(fs), order);
}

std::optional<double> folder_entry_position(const ManualOrder& order, const std::filesystem::path& root,
                                            const std::filesystem::path& folder, std::string_view name) {
    const FolderOrder* list = folder_list(order, root, folder);
    if (list == nullptr) return std::nullopt;
    auto found = list->find(std::string(name));
    if (found == list->end()) return std::nullopt;
    return found->second;
}

std::pair<std::optional<double>, std::optional<double>> neighbour_positions(
    const ManualOrder& order, const std::filesystem::path& root, const std::filesystem::path& folder,
    const std::vector<VaultTreeNode>& children, std::size_t index) {
    auto position_of = [&](const VaultTreeNode& child) -> std::optional<double> {
        const auto name = node_last_name(child.path);
        return name ? folder_entry_position(order, root, folder, *name) : std::nullopt;
    };
    std::optional<double> before, at;
    if (index > 0 && index - 1 < children.size()) before = position_of(children[index - 1]);
    if (index < children.size()) at = position_of(children[index]);
    return {before, at};
}

bool folder_has_manual_order(const ManualOrder& order, const std::filesystem::path& root,
                             const std::filesystem::path& folder) {
    const FolderOrder* list = folder_list(order, root, folder);
    return list != nullptr && !list->empty();
}

bool set_manual_position(ManualOrder& order, const std::filesystem::path& root, const std::filesystem::path& folder,
                         std::string_view name, std::optional<double> before, std::optional<double> after) {
    auto key = order_folder_key(root, folder);
    if (!key) return false;

    double candidate = before && after ? (*before + *after) * 0.5
                       : before        ? *before + kSpacing
                       : after         ? *after - kSpacing
                                       : kSpacing;
    bool usable = std::isfinite(candidate) && (!before || candidate != *before) && (!after || candidate != *after);
    if (usable) {
        FolderOrder& list = order[*key];
        auto [it, inserted] = list.try_emplace(std::string(name), candidate);
        if (!inserted) {
            if (it->second == candidate) return false;
            it->second = candidate;
        }
        return true;
    }

    auto found = order.find(*key);
    if (found == order.end()) return false;
    FolderOrder& list = found->second;
    auto entries = sorted_entries(list);
    std::erase_if(entries, [&](const auto& e) { return e.first == name; });
    std::size_t at = 0;
    if (before) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].second == *before) {
                at = i + 1;
                break;
            }
        }
    }
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), {std::string(name), 0.0});
    list.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        list[std::move(entries[i].first)] = static_cast<double>(i + 1) * kSpacing;
    }
    return true;
}

void set_folder_order(ManualOrder& order, const std::filesystem::path& root, const std::filesystem::path& folder,
                      const std::vector<std::string>& names) {
    auto key = order_folder_key(root, folder);
    if (!key) return;
    FolderOrder& list = order[*key];
    list.clear();
    for (std::size_t i = 0; i < names.size(); ++i) list[names[i]] = static_cast<double>(i + 1) * kSpacing;
}

bool clear_folder_order(ManualOrder& order, const std::filesystem::path& root, const std::filesystem::path& folder) {
    auto key = order_folder_key(root, folder);
    if (!key) return false;
    auto found = order.find(*key);
    if (found == order.end()) return false;
    bool had_entries = !found->second.empty();
    order.erase(found);
    return had_entries;
}

bool forget_order_path(ManualOrder& order, const std::filesystem::path& root, const std::filesystem::path& path) {
    bool changed = false;
    if (auto key = order_folder_key(root, path)) {
        changed |= std::erase_if(order, [&](const auto& folder) { return is_same_or_inside(folder.first, *key); }) > 0;
    }
    auto name = vault::last_name_of(path);
    if (name && path.has_parent_path()) {
        if (auto parent_key = order_folder_key(root, path.parent_path())) {
            auto found = order.find(*parent_key);
            if (found != order.end()) changed |= found->second.erase(*name) > 0;
        }
    }
    return changed;
}

bool rename_in_order(ManualOrder& order, const std::filesystem::path& root, const std::filesystem::path& old_path,
                     const std::filesystem::path& new_path) {
    bool changed = false;
    auto old_key = order_folder_key(root, old_path);
    auto new_key = order_folder_key(root, new_path);
    if (old_key && new_key) {
        std::vector<std::pair<std::string, FolderOrder>> moved;
        for (auto it = order.begin(); it != order.end();) {
            if (is_same_or_inside(it->first, *old_key)) {
                moved.emplace_back(*new_key + it->first.substr(old_key->size()), std::move(it->second));
                it = order.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& [key, list] : moved) order[key] = std::move(list);
        changed = !moved.empty();
    }

    auto old_name = vault::last_name_of(old_path);
    auto new_name = vault::last_name_of(new_path);
    if (old_name && new_name && old_path.has_parent_path() && new_path.has_parent_path()) {
        auto old_parent = order_folder_key(root, old_path.parent_path());
        if (old_parent) {
            auto found = order.find(*old_parent);
            if (found != order.end()) {
                auto entry = found->second.find(*old_name);
                if (entry != found->second.end()) {
                    double position = entry->second;
                    found->second.erase(entry);
                    changed = true;
                    auto new_parent = order_folder_key(root, new_path.parent_path());
                    if (new_parent && *new_parent == *old_parent) found->second[*new_name] = position;
                }
            }
        }
    }
    return changed;
}

void sort_tree_by_manual_order(const ManualOrder& order, const std::filesystem::path& root,
                               const std::filesystem::path& folder, std::vector<VaultTreeNode>& children) {
    for (VaultTreeNode& child : children) {
        if (!child.children) continue;
        sort_tree_by_manual_order(order, root, child.path, *child.children);
        index_folder_note(child);
    }
    const FolderOrder* list = folder_list(order, root, folder);
    if (list == nullptr || list->empty() || children.size() < 2) return;
    std::vector<std::pair<std::optional<double>, std::size_t>> keys;
    keys.reserve(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) keys.emplace_back(manual_order_position(*list, children[i].path), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) {
        return x.first && (!y.first || *x.first < *y.first);
    });
    std::vector<VaultTreeNode> sorted;
    sorted.reserve(children.size());
    for (const auto& key : keys) sorted.push_back(std::move(children[key.second]));
    children = std::move(sorted);
}

void collect_folder_children(const std::filesystem::path& root, const std::filesystem::path& folder,
                             const std::vector<VaultTreeNode>& children, FolderChildren& out) {
    auto key = order_folder_key(root, folder);
    if (!key) return;
    std::vector<std::string>& names = out[*key];
    for (const VaultTreeNode& child : children) {
        if (auto name = node_last_name(child.path)) names.push_back(std::move(*name));
    }
    for (const VaultTreeNode& child : children) {
        if (child.children) collect_folder_children(root, child.path, *child.children, out);
    }
}

bool prune_manual_order(ManualOrder& order, const FolderChildren& children) {
    bool changed = false;
    for (auto it = order.begin(); it != order.end();) {
        if (it->second.empty()) {
            it = order.erase(it);
            continue;
        }
        auto names = children.find(it->first);
        if (names == children.end()) {
            it = order.erase(it);
            changed = true;
            continue;
        }
        std::unordered_set<std::string_view> present(names->second.begin(), names->second.end());
        changed |= std::erase_if(it->second, [&](const auto& entry) { return !present.count(entry.first); }) > 0;
        if (it->second.empty()) {
            it = order.erase(it);
        } else {
            ++it;
        }
    }
    return changed;
}

}  // namespace tavrik
