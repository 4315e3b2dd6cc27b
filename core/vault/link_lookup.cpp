#include "core/vault/link_lookup.h"

#include "core/markdown/links.h"
#include "shared/text_case.h"

namespace tavrik {
namespace {

// base joined with candidate (an absolute candidate replaces base), then "." dropped and ".."
// applied lexically; ".." never removes the root.
std::string joined_normal(const std::filesystem::path& base, std::string_view candidate) {
    std::filesystem::path joined = base / std::filesystem::path(std::string(candidate));
    std::vector<std::string_view> kept;
    bool absolute = false;
    const std::string& text = joined.native();
    PathComponents parts(text);
    while (auto part = parts.next()) {
        if (*part == "/") {
            absolute = true;
        } else if (*part == "..") {
            if (!kept.empty()) kept.pop_back();
        } else {
            kept.push_back(*part);
        }
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out.push_back('/');
        out.append(kept[i]);
    }
    return out;
}

const std::string* find_in(const std::unordered_map<std::string, const std::string*>& map,
                                     const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

std::string after_last_slash(const std::string& text) {
    auto slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// Fills the link tables from the tree, depth first in node order; the first node met keeps
// every key.
void add_tree_files(const std::vector<VaultTreeNode>& nodes, LinkLookup& lookup) {
    for (const VaultTreeNode& node : nodes) {
        if (node.children) {
            add_tree_files(*node.children, lookup);
            continue;
        }
        const std::string* file = &*lookup.files.insert(node.path.native()).first;
        if (is_note_path(node.path.native())) {
            if (auto rel = vault::strip_root(node.path, lookup.root)) {
                std::string key = vault::lossy_utf8(rel->native());
                if (auto ext = note_path_extension(key)) key.resize(key.size() - ext->size() - 1);
                for (char& c : key) {
                    if (c == '\\') c = '/';
                }
                lookup.note_paths.emplace(lower_text(key), file);
            }
            lookup.note_names.emplace(lower_text(node.name), file);
        } else {
            lookup.file_names.emplace(lower_text(node.name), file);
        }
    }
}

std::size_t count_tree_files(const std::vector<VaultTreeNode>& nodes) {
    std::size_t files = 0;
    for (const VaultTreeNode& node : nodes) files += node.children ? count_tree_files(*node.children) : 1;
    return files;
}

}  // namespace

LinkLookup::LinkLookup(const LinkLookup& other) : root(other.root), files(other.files) {
    auto repoint = [this](const auto& from, auto& to) {
        to.reserve(from.size());
        for (const auto& [key, file] : from) to.emplace(key, &*files.find(*file));
    };
    repoint(other.note_paths, note_paths);
    repoint(other.note_names, note_names);
    repoint(other.file_names, file_names);
}

LinkLookup& LinkLookup::operator=(const LinkLookup& other) {
    if (this != &other) *this = LinkLookup(other);
    return *this;
}

LinkLookup build_link_lookup(const std::filesystem::path& root, const std::vector<VaultTreeNode>& tree) {
    LinkLookup lookup;
    lookup.root = root;
    const std::size_t files = count_tree_files(tree);
    lookup.files.reserve(files);
    lookup.note_paths.reserve(files);
    lookup.note_names.reserve(files);
    add_tree_files(tree, lookup);
    return lookup;
}

const std::string* resolve_link(const LinkLookup& lookup, const std::filesystem::path& folder,
                                          std::string_view target) {
    std::size_t cut = target.find_first_of("|#");
    std::string s = percent_decode(target.substr(0, cut));
    for (char& c : s) {
        if (c == '\\') c = '/';
    }
    if (s.empty()) return nullptr;

    const std::filesystem::path* bases[] = {&folder, &lookup.root};
    for (const std::filesystem::path* base : bases) {
        for (int with_md = 0; with_md < 2; ++with_md) {
            std::string probe = joined_normal(*base, with_md ? s + ".md" : s);
            auto it = lookup.files.find(std::string_view(probe));
            if (it != lookup.files.end()) return &*it;
        }
    }

    std::string lower = lower_text(s);
    std::string k1 = lower;
    if (k1.size() >= 3 && k1.compare(k1.size() - 3, 3, ".md") == 0) k1.resize(k1.size() - 3);
    if (auto hit = find_in(lookup.note_paths, k1)) return hit;
    if (auto hit = find_in(lookup.note_names, after_last_slash(k1))) return hit;
    return find_in(lookup.file_names, after_last_slash(lower));
}

std::filesystem::path link_folder_of(const LinkLookup& lookup, const std::filesystem::path& note) {
    std::filesystem::path parent = note.parent_path();
    return parent.empty() ? lookup.root : parent;
}

}  // namespace tavrik
