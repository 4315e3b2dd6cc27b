#include "core/vault/vault_tree.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <thread>
#include <system_error>

#include "core/vault/path_compare.h"
#include "fs/fs.h"
#include "fs/vault_path.h"
#include "shared/fault_seam.h"
#include "shared/text_case.h"

namespace tavrik {

namespace vault {

std::optional<std::filesystem::path> strip_root(const std::filesystem::path& path,
                                                const std::filesystem::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r) {
        if (r->empty()) continue;  // a trailing separator of the root
        if (p == path.end() || *p != *r) return std::nullopt;
        ++p;
    }
    std::filesystem::path rest;
    for (; p != path.end(); ++p) {
        if (!p->empty()) rest /= *p;
    }
    return rest;
}

bool starts_with_components(const std::filesystem::path& path, const std::filesystem::path& prefix) {
    return strip_root(path, prefix).has_value();
}

bool same_components(const std::filesystem::path& a, const std::filesystem::path& b) {
    auto rest = strip_root(a, b);
    return rest && rest->empty();
}

std::optional<std::string> last_name_of(const std::filesystem::path& path) {
    std::filesystem::path last;
    for (const auto& part : path) {
        if (!part.empty()) last = part;
    }
    if (last.empty() || last == "." || last == ".." || last.has_root_directory() ||
        last.has_root_name()) {
        return std::nullopt;
    }
    return path_component_text(last);
}

}  // namespace vault

namespace {

bool has_extension(std::string_view path, std::string_view wanted) {
    auto ext = note_path_extension(path);
    return ext && vault::equals_ascii_nocase(*ext, wanted);
}

std::string node_name_for_file(const std::string& name, const std::string& text) {
    if (is_note_path(text) || is_board_file(text) || is_drawing_file(text)) {
        if (auto stem = note_path_stem(name)) return std::string(*stem);
    }
    return name;
}

template <typename Take>
void walk_files(const std::vector<VaultTreeNode>& nodes, std::vector<const VaultTreeNode*>& out,
                Take take) {
    for (const VaultTreeNode& node : nodes) {
        if (node.children) {
            walk_files(*node.children, out, take);
        } else if (take(node)) {
            out.push_back(&node);
        }
    }
}

bool compare_paths_bytes(const std::filesystem::path& a, const std::filesystem::path& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](const auto& x, const auto& y) { return x.native() < y.native(); });
}

}  // namespace

bool is_board_file(std::string_view path) { return has_extension(path, "canvas"); }
bool is_drawing_file(std::string_view path) { return has_extension(path, "excalidraw"); }

namespace {

// The places of the level's nodes in sorted order: folders first, then by the lower-cased name;
// equal keys keep their listed order.
std::vector<std::size_t> sorted_places(const std::vector<VaultTreeNode>& nodes) {
    // The name's first eight bytes, big-endian and padded with zeros (which no name holds), order
    // two names as their bytes do wherever they differ: most comparisons of a large folder's
    // names end there.
    struct Key {
        bool file;
        std::uint64_t head;
        std::string name;
        std::size_t at;
    };
    std::vector<Key> keys;
    keys.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        std::string name = lower_code_points_utf8(nodes[i].name);
        std::uint64_t head = 0;
        for (std::size_t b = 0; b < 8; ++b) head = head << 8 | (b < name.size() ? static_cast<unsigned char>(name[b]) : 0u);
        keys.push_back({!nodes[i].is_folder(), head, std::move(name), i});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.file != b.file) return b.file;
        if (a.head != b.head) return a.head < b.head;
        if (const int order = a.name.compare(b.name); order != 0) return order < 0;
        return a.at < b.at;
    });
    std::vector<std::size_t> places;
    places.reserve(keys.size());
    for (const Key& key : keys) places.push_back(key.at);
    return places;
}

// How many nodes ahead a walk fetches what it reads out of memory order.
constexpr std::size_t kNodeLookahead = 8;

void sort_by_places(std::vector<VaultTreeNode>& nodes, const std::vector<std::size_t>& places) {
    std::vector<VaultTreeNode> sorted;
    sorted.reserve(nodes.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (i + kNodeLookahead < places.size()) {
            const char* ahead = reinterpret_cast<const char*>(&nodes[places[i + kNodeLookahead]]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + sizeof(VaultTreeNode) - 1);
        }
        sorted.push_back(std::move(nodes[places[i]]));
    }
    nodes = std::move(sorted);
}

}  // namespace

void sort_tree_level(std::vector<VaultTreeNode>& nodes) { sort_by_places(nodes, sorted_places(nodes)); }

namespace {

bool is_folder_note(const VaultTreeNode& child, std::string_view folder_name) {
    if (child.is_folder()) return false;
    const std::string& p = child.path.native();
    // A stem longer than the name never matches it (the lossy form of a stem is no shorter than
    // the stem): most of a large folder's children are told apart by that alone.
    const std::optional<std::string_view> stem = note_path_stem(p);
    if (!stem || stem->size() > folder_name.size()) return false;
    return is_note_path(p) && stem_matches(p, folder_name);
}

const VaultTreeNode* walk_for_folder_note(const VaultTreeNode& folder) {
    const std::vector<VaultTreeNode>& children = *folder.children;
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Sorted children's path texts lie in the order they were listed: fetched ahead.
        if (i + kNodeLookahead < children.size()) __builtin_prefetch(children[i + kNodeLookahead].path.native().data());
        if (is_folder_note(children[i], folder.name)) return &children[i];
    }
    return nullptr;
}

}  // namespace

const VaultTreeNode* folder_note_of(const VaultTreeNode& folder) {
    if (!folder.children) return nullptr;
    const std::vector<VaultTreeNode>& children = *folder.children;
    const std::int32_t at = folder.folder_note_at;
    if (at == VaultTreeNode::kNoFolderNote) return nullptr;
    if (at >= 0 && static_cast<std::size_t>(at) < children.size() && is_folder_note(children[at], folder.name))
        return &children[at];
    return walk_for_folder_note(folder);
}

void index_folder_note(VaultTreeNode& folder) {
    if (!folder.children) return;
    const VaultTreeNode* note = walk_for_folder_note(folder);
    folder.folder_note_at = note ? static_cast<std::int32_t>(note - folder.children->data()) : VaultTreeNode::kNoFolderNote;
}

namespace {

// The text of folder / name, joined without splitting either into components.
std::string child_path(const std::filesystem::path& folder, const std::string& name) {
    const std::string& text = folder.native();
    if (text.empty() || name.empty() || name.front() == '/') return (folder / name).native();
    std::string joined;
    joined.reserve(text.size() + 1 + name.size());
    joined.append(text);
    if (joined.back() != '/') joined.push_back('/');
    joined.append(name);
    return joined;
}

// A note file whose name starts with a dot (".plan.md"), not a link (an editor's lock file).
bool is_dot_note(const ListEntry& entry) {
    return !entry.is_dir && !entry.is_link && !entry.is_unreadable && entry.name.size() > 4 &&
           is_note_path(entry.name);
}

// The level's nodes in listing order, each folder's children read by `read_children` (given
// the folder's vault path and its node), then the folder notes found and the level sorted.
template <typename ReadChildren>
std::vector<VaultTreeNode> build_tree_level(Fs& fs, std::optional<std::string_view> folder,
                                            std::vector<std::filesystem::path>& unaddressable,
                                            std::vector<std::filesystem::path>* unreadable,
                                            std::vector<std::filesystem::path>* dot_notes,
                                            ReadChildren&& read_children) {
    auto listed = fs.list(folder);
    if (!listed) return {};
    std::filesystem::path folder_disk = folder ? disk_path_of(fs.root(), *folder) : fs.root();
    std::vector<VaultTreeNode> nodes;
    nodes.reserve(listed->size());
    for (const ListEntry& entry : *listed) {
        if (!entry.name.empty() && entry.name.front() == '.') {
            if (dot_notes && is_dot_note(entry)) dot_notes->push_back(child_path(folder_disk, entry.name));
            continue;
        }
        std::string path = child_path(folder_disk, entry.name);
        // A name with blanks at its ends passes the vault-path test only after trimming;
        // such names are addressed exactly, so their vault path names the listed entry.
        if (!is_vault_path(entry.name) || !is_plain_component(entry.name)) {
            unaddressable.push_back(std::move(path));
            continue;
        }
        if (entry.is_unreadable) {
            if (unreadable) unreadable->push_back(path);
            nodes.push_back(VaultTreeNode{entry.name, std::move(path), std::nullopt, true});
            continue;
        }
        if (!entry.is_dir) {
            nodes.push_back(VaultTreeNode{node_name_for_file(entry.name, path), std::move(path), std::nullopt});
            continue;
        }
        std::string vault_path = folder ? std::string(*folder) + "/" + entry.name : entry.name;
        nodes.push_back(VaultTreeNode{entry.name, std::move(path), std::vector<VaultTreeNode>{}});
        read_children(std::move(vault_path), nodes.size() - 1);
    }
    return nodes;
}

void finish_tree_level(std::vector<VaultTreeNode>& nodes) {
    for (VaultTreeNode& node : nodes) index_folder_note(node);
    sort_tree_level(nodes);
}

}  // namespace

std::vector<VaultTreeNode> read_tree_level(Fs& fs, std::optional<std::string_view> folder,
                                           std::vector<std::filesystem::path>& unaddressable,
                                           std::vector<std::filesystem::path>* unreadable,
                                           std::vector<std::filesystem::path>* dot_notes) {
    std::vector<std::pair<std::string, std::size_t>> folders;
    std::vector<VaultTreeNode> nodes = build_tree_level(
        fs, folder, unaddressable, unreadable, dot_notes,
        [&](std::string vault_path, std::size_t at) { folders.emplace_back(std::move(vault_path), at); });
    for (auto& [vault_path, at] : folders)
        *nodes[at].children = read_tree_level(fs, vault_path, unaddressable, unreadable, dot_notes);
    finish_tree_level(nodes);
    return nodes;
}

void note_tree_changed(VaultTree& tree) {
    static std::atomic<std::uint64_t> last{0};
    tree.changes = last.fetch_add(1, std::memory_order_relaxed) + 1;
}

VaultTree read_vault_tree_in_parallel(Fs& fs, unsigned workers) {
    VaultTree tree;
    note_tree_changed(tree);
    std::vector<std::pair<std::string, std::size_t>> folders;
    tree.nodes = build_tree_level(
        fs, std::nullopt, tree.unaddressable, &tree.unreadable, &tree.dot_notes,
        [&](std::string vault_path, std::size_t at) { folders.emplace_back(std::move(vault_path), at); });
    // The root is sorted first (its order does not depend on what the folders hold), so that the
    // folders are read in tree order.
    {
        const std::vector<std::size_t> places = sorted_places(tree.nodes);
        std::vector<std::size_t> place_of(places.size());
        for (std::size_t p = 0; p < places.size(); ++p) place_of[places[p]] = p;
        sort_by_places(tree.nodes, places);
        for (auto& folder : folders) folder.second = place_of[folder.second];
        std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    }
    // Each worker takes the next folder of the root and keeps its own lists of odd names; one
    // that fails makes the others stop taking folders.
    struct Lists {
        std::vector<std::filesystem::path> unaddressable, unreadable, dot_notes;
        std::exception_ptr fault;
    };
    std::vector<Lists> lists(std::max(1u, workers));
    std::atomic<std::size_t> next{0};
    auto work = [&](Lists& own) {
        try {
            for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < folders.size();) {
                VaultTreeNode& folder = tree.nodes[folders[i].second];
                *folder.children =
                    read_tree_level(fs, folders[i].first, own.unaddressable, &own.unreadable, &own.dot_notes);
                // Found here while the children are fresh, on this worker: a walk of a large
                // folder's children is the root level's longest part.
                index_folder_note(folder);
            }
        } catch (...) {
            own.fault = std::current_exception();
            next.store(folders.size(), std::memory_order_relaxed);
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t w = 1; w < lists.size() && w < folders.size(); ++w) {
            try {
                fault_point(FaultSite::chunk_threads, Fault::no_thread);
                helpers.emplace_back(work, std::ref(lists[w]));
            } catch (const std::system_error&) {
                break;  // this thread reads what is left
            } catch (const std::bad_alloc&) {
                break;
            }
        }
        work(lists[0]);
    }
    for (Lists& own : lists) {
        if (own.fault) std::rethrow_exception(own.fault);
    }
    for (Lists& own : lists) {
        for (auto& p : own.unaddressable) tree.unaddressable.push_back(std::move(p));
        for (auto& p : own.unreadable) tree.unreadable.push_back(std::move(p));
        for (auto& p : own.dot_notes) tree.dot_notes.push_back(std::move(p));
    }
    // Every folder of the root found its folder note on a worker.
    std::sort(tree.unaddressable.begin(), tree.unaddressable.end(), compare_paths_bytes);
    std::sort(tree.unreadable.begin(), tree.unreadable.end(), compare_paths_bytes);
    std::sort(tree.dot_notes.begin(), tree.dot_notes.end(), compare_paths_bytes);
    return tree;
}

VaultTree read_vault_tree(Fs& fs, std::optional<std::string_view> folder) {
    VaultTree tree;
    note_tree_changed(tree);
    tree.nodes = read_tree_level(fs, folder, tree.unaddressable, &tree.unreadable, &tree.dot_notes);
    std::sort(tree.unaddressable.begin(), tree.unaddressable.end(), compare_paths_bytes);
    std::sort(tree.unreadable.begin(), tree.unreadable.end(), compare_paths_bytes);
    std::sort(tree.dot_notes.begin(), tree.dot_notes.end(), compare_paths_bytes);
    return tree;
}

std::vector<const VaultTreeNode*> note_nodes(const std::vector<VaultTreeNode>& nodes) {
    std::vector<const VaultTreeNode*> out;
    collect_note_nodes(nodes, out);
    return out;
}

void collect_note_nodes(const std::vector<VaultTreeNode>& nodes, std::vector<const VaultTreeNode*>& out) {
    walk_files(nodes, out, [](const VaultTreeNode& n) { return !n.unreadable && is_note_path(n.path.native()); });
}

void collect_attachment_nodes(const std::vector<VaultTreeNode>& nodes,
                              std::vector<const VaultTreeNode*>& out) {
    walk_files(nodes, out, [](const VaultTreeNode& n) {
        const std::string& p = n.path.native();
        return !is_note_path(p) && !is_board_file(p) && !is_drawing_file(p);
    });
}

namespace {

// A path text's last component and how many components it has, as PathComponents walks them.
std::pair<std::string_view, std::size_t> last_and_count(std::string_view path) {
    PathComponents parts(path);
    std::string_view last;
    std::size_t count = 0;
    while (std::optional<std::string_view> part = parts.next()) {
        last = *part;
        ++count;
    }
    return {last, count};
}

}  // namespace

const VaultTreeNode* find_tree_node(const std::vector<VaultTreeNode>& nodes,
                                    const std::filesystem::path& path) {
    std::vector<std::string_view> wanted;
    PathComponents parts(path.native());
    while (std::optional<std::string_view> part = parts.next()) wanted.push_back(*part);
    const std::vector<VaultTreeNode>* level = &nodes;
    while (true) {
        const VaultTreeNode* found = nullptr;
        for (const VaultTreeNode& node : *level) {
            // The node's last component is looked at first, in place: the full test copies each
            // component, and a vault's root may hold tens of thousands of entries.
            const auto [last, count] = last_and_count(node.path.native());
            if (count == 0 || count > wanted.size() || wanted[count - 1] != last) continue;
            if (vault::starts_with_components(path, node.path)) {
                found = &node;
                break;
            }
        }
        if (found == nullptr) return nullptr;
        if (vault::same_components(found->path, path)) return found;
        if (!found->children || found->children->empty()) return nullptr;
        level = &*found->children;
    }
}

const std::vector<VaultTreeNode>* tree_folder_children(const std::vector<VaultTreeNode>& nodes,
                                                       const std::filesystem::path& root,
                                                       const std::filesystem::path& folder) {
    auto rest = vault::strip_root(folder, root);
    if (!rest) return nullptr;
    const std::vector<VaultTreeNode>* level = &nodes;
    for (const auto& part : *rest) {
        if (level->empty()) return nullptr;
        const VaultTreeNode* found = nullptr;
        for (const VaultTreeNode& node : *level) {
            if (node.children && node.path.filename() == part) {
                found = &node;
                break;
            }
        }
        if (found == nullptr) return nullptr;
        level = &*found->children;
    }
    return level;
}

FileNameIndex folder_file_name_index(const std::filesystem::path& root) {
    FileNameIndex index;
    std::vector<std::filesystem::path> stack{root};
    while (!stack.empty()) {
        std::filesystem::path folder = std::move(stack.back());
        stack.pop_back();
        std::error_code ec;
        std::filesystem::directory_iterator it(folder, ec);
        if (ec) continue;
        for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            std::string name = path_component_text(it->path().filename());
            if (!name.empty() && name.front() == '.') continue;
            std::error_code kind_ec;
            if (it->is_directory(kind_ec) && !it->is_symlink(kind_ec)) {
                stack.push_back(it->path());
            } else {
                index.emplace(std::move(name), it->path());
            }
        }
    }
    return index;
}

FileNameIndex file_name_index(Fs& fs) {
    FileNameIndex index;
    std::vector<std::optional<std::string>> stack{std::nullopt};
    while (!stack.empty()) {
        std::optional<std::string> folder = std::move(stack.back());
        stack.pop_back();
        auto listed = fs.list(folder ? std::optional<std::string_view>(*folder) : std::nullopt);
        if (!listed) continue;
        for (const ListEntry& entry : *listed) {
            if (!entry.name.empty() && entry.name.front() == '.') continue;
            auto path = folder ? join_vault_path(*folder, entry.name) : normalize_vault_path(entry.name);
            if (!path) continue;
            if (entry.is_dir) {
                stack.push_back(std::move(*path));
            } else {
                index.emplace(entry.name, disk_path_of(fs.root(), *path));
            }
        }
    }
    return index;
}

}  // namespace tavrik
