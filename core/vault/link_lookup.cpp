#include "core/vault/link_lookup.h"

#include <span>

#include <algorithm>
#include <exception>
#include <functional>
#include <iterator>
#include <optional>

#include "core/markdown/links.h"
#include "core/vault/vault_scan.h"
#include "core/vault/vault_tree.h"
#include "shared/processors.h"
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

// The target without its heading and alias, decoded, with "/" for every "\\".
std::string path_part(std::string_view target) {
    std::string s = percent_decode(target.substr(0, target.find_first_of("|#")));
    for (char& c : s) {
        if (c == '\\') c = '/';
    }
    return s;
}

// The paths s names, in the order they are tried: from folder, then (with from_root) from root,
// each as written and with ".md". Stops at the first that `found` takes.
template <typename Found>
void probe_paths(const std::filesystem::path& root, const std::filesystem::path& folder, const std::string& s,
                 Found&& found, bool from_root = true) {
    const std::filesystem::path* bases[] = {&folder, &root};
    for (const std::filesystem::path* base : std::span(bases, from_root ? 2 : 1)) {
        for (int with_md = 0; with_md < 2; ++with_md) {
            if (found(joined_normal(*base, with_md ? s + ".md" : s))) return;
        }
    }
}

// The file s names as a path.
const std::string* file_at(const LinkLookup& lookup, const std::filesystem::path& folder, const std::string& s,
                           bool from_root = true) {
    const std::string* hit = nullptr;
    probe_paths(
        lookup.root, folder, s,
        [&](const std::string& probe) {
            auto it = lookup.files.find(std::string_view(probe));
            if (it != lookup.files.end()) hit = &*it;
            return hit != nullptr;
        },
        from_root);
    return hit;
}

// The text every path below root begins with when it was made by joining names to root (as
// the tree's are): root with one separator after it. None for a root whose components a text
// prefix might not follow (empty, or starting with "//").
std::optional<std::string> joined_root_prefix(const std::filesystem::path& root) {
    std::string prefix = root.native();
    if (prefix.empty() || prefix.starts_with("//")) return std::nullopt;
    if (prefix.back() != '/') prefix.push_back('/');
    return prefix;
}

// path's components below root, "/"-joined, into out (replaced): the text after the root
// prefix when path begins with it, else by comparing components (vault::strip_root). False
// when path does not lie below root.
bool relative_text(const std::string& path, const std::filesystem::path& root,
                   const std::optional<std::string>& prefix, std::string& out) {
    out.clear();
    if (prefix && path.starts_with(*prefix)) {
        // Separators repeated or at the end make no component, as in a path's own split.
        std::string_view rest = std::string_view(path).substr(prefix->size());
        while (!rest.empty()) {
            const std::size_t slash = rest.find('/');
            const std::string_view part = rest.substr(0, slash);
            if (!part.empty()) {
                if (!out.empty()) out.push_back('/');
                out.append(part);
            }
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        return true;
    }
    std::optional<std::filesystem::path> rel = vault::strip_root(path, root);
    if (!rel) return false;
    out = rel->native();
    return true;
}

// Every file node of the tree, depth first in node order.
void collect_files(const std::vector<VaultTreeNode>& nodes, std::vector<const VaultTreeNode*>& out) {
    for (const VaultTreeNode& node : nodes) {
        if (node.children) {
            collect_files(*node.children, out);
        } else {
            out.push_back(&node);
        }
    }
}

// Trees of more files than this have their keys made, and their tables filled, on several
// threads at once.
constexpr std::size_t kParallelLookupFiles = 4096;
// The most chunks a large tree's keys are made in.
constexpr std::size_t kMostKeyChunks = 8;

// A key table filled beside the file set: each new entry notes which file (its place in tree
// order) it stands for, and gets the pointer into the set once the set is full.
struct KeyTable {
    std::unordered_map<std::string, const std::string*>& map;
    std::vector<std::pair<const std::string**, std::size_t>> pending;
    std::vector<std::string> repeated;  // keys a later file had too

    // The first file met keeps a key.
    void add(std::string key, std::size_t file) {
        auto [it, added] = map.try_emplace(std::move(key), nullptr);
        if (added) pending.emplace_back(&it->second, file);
        else repeated.push_back(std::move(key));  // try_emplace leaves a key it did not insert
    }

    void note_repeated(std::unordered_set<std::string>& shared, char letter) {
        for (std::string& key : repeated) shared.insert(letter + std::move(key));
        repeated = {};
    }

    void point(const std::vector<const std::string*>& files) {
        for (auto [slot, file] : pending) *slot = files[file];
        pending = {};
    }
};

// One file's share of its tree's digest, at its place in tree order: the shares are summed,
// so chunks of the files may be taken in any order.
std::uint64_t file_share(std::size_t at, const VaultTreeNode& node) {
    const std::uint64_t path = std::hash<std::string_view>{}(node.path.native());
    const std::uint64_t name = std::hash<std::string_view>{}(node.name);
    std::uint64_t x = path ^ (name * 0x9E3779B97F4A7C15ull) ^ (static_cast<std::uint64_t>(at) * 0xD6E8FEB86659FD93ull);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::uint64_t digest_of(std::uint64_t shares, std::size_t files) {
    const std::uint64_t d = shares + static_cast<std::uint64_t>(files) * 0x9E3779B97F4A7C15ull;
    return d == 0 ? 1 : d;
}

// How far ahead of the file whose keys are made its successor's path text is fetched.
constexpr std::size_t kKeyLookahead = 8;

constexpr unsigned char kNoteFile = 1;
constexpr unsigned char kHasPathKey = 2;

// Every file's keys in tree order, made apart from the tables so that filling them is
// only their inserts. Each table reads arrays of its own: the fills on their threads never
// write the same memory.
struct KeyBlock {
    std::vector<std::string> files;  // the disk paths' texts
    std::vector<std::string> paths;  // note path keys; empty unless kHasPathKey
    std::vector<std::string> names;
    std::vector<unsigned char> kinds;
    std::uint64_t digest = 0;  // tree_files_digest of the files

    void resize(std::size_t n) {
        files.resize(n);
        paths.resize(n);
        names.resize(n);
        kinds.resize(n);
    }
};

// A note's path key is its path below root without its last extension, "/"-joined; lower_text
// replaces invalid UTF-8 itself, and the extension and separators cut and swapped first are
// ASCII, which that replacement never touches.
class KeyMaker {
public:
    explicit KeyMaker(const std::filesystem::path& root) : root_(root), prefix_(joined_root_prefix(root)) {}

    // The keys of nodes[from, to) into the same places of block (sized for nodes); returns
    // their shares of the tree's digest.
    std::uint64_t make(const std::vector<const VaultTreeNode*>& nodes, std::size_t from, std::size_t to,
                       KeyBlock& block) const {
        std::string relative;
        std::uint64_t shares = 0;
        for (std::size_t i = from; i < to; ++i) {
            // The texts of a large folder's paths lie apart from their nodes, in the order they
            // were listed rather than sorted: the next ones are fetched while this one is read.
            if (i + kKeyLookahead < to) __builtin_prefetch(nodes[i + kKeyLookahead]->path.native().data());
            const std::string& path = nodes[i]->path.native();
            unsigned char kind = 0;
            if (is_note_path(path)) {
                kind = kNoteFile;
                if (relative_text(path, root_, prefix_, relative)) {
                    if (auto ext = note_path_extension(relative)) relative.resize(relative.size() - ext->size() - 1);
                    std::replace(relative.begin(), relative.end(), '\\', '/');
                    block.paths[i] = lower_text(relative);
                    kind |= kHasPathKey;
                }
            }
            block.kinds[i] = kind;
            block.names[i] = lower_text(nodes[i]->name);
            block.files[i] = path;
            shares += file_share(i, *nodes[i]);
        }
        return shares;
    }

    // Every node's keys; in chunks on several threads for many nodes.
    KeyBlock make_all(const std::vector<const VaultTreeNode*>& nodes) const {
        KeyBlock block;
        block.resize(nodes.size());
        if (nodes.size() <= kParallelLookupFiles) {
            block.digest = digest_of(make(nodes, 0, nodes.size(), block), nodes.size());
            return block;
        }
        const std::size_t chunks = std::clamp<std::size_t>(logical_processors(), 1, kMostKeyChunks);
        const std::size_t length = (nodes.size() + chunks - 1) / chunks;
        std::vector<std::exception_ptr> faults(chunks);
        std::vector<std::uint64_t> shares(chunks, 0);
        run_chunk_tasks(
            chunks,
            [&](std::size_t c) {
                try {
                    shares[c] = make(nodes, std::min(nodes.size(), c * length),
                                     std::min(nodes.size(), (c + 1) * length), block);
                } catch (...) {
                    faults[c] = std::current_exception();
                }
            },
            true, spawn_thread);
        for (const std::exception_ptr& fault : faults) {
            if (fault) std::rethrow_exception(fault);
        }
        std::uint64_t sum = 0;
        for (std::uint64_t share : shares) sum += share;
        block.digest = digest_of(sum, nodes.size());
        return block;
    }

private:
    const std::filesystem::path& root_;
    std::optional<std::string> prefix_;
};

// Fills a lookup's tables from a key block in tree order: the first file met keeps a key. For
// more than kParallelLookupFiles files each table fills on a thread of its own.
void fill_tables(LinkLookup& lookup, KeyBlock& block) {
    const std::size_t total = block.files.size();
    std::vector<const std::string*> files;  // each file's text in lookup.files, in tree order
    KeyTable note_paths{lookup.note_paths, {}};
    KeyTable note_names{lookup.note_names, {}};
    KeyTable file_names{lookup.file_names, {}};
    // Each fill reserves its own table, so that no pass over the keys comes before them, and
    // lets go of the keys it moved from.
    auto fill_files = [&] {
        lookup.files.reserve(total);
        files.reserve(total);
        for (std::string& file : block.files) {
            const std::string* kept = &*lookup.files.insert(std::move(file)).first;
            files.push_back(kept);
            if (is_board_file(*kept)) lookup.boards.insert(kept);
        }
        block.files = {};
    };
    auto fill_note_paths = [&] {
        lookup.note_paths.reserve(total);
        for (std::size_t i = 0; i < block.kinds.size(); ++i) {
            if (block.kinds[i] & kHasPathKey) note_paths.add(std::move(block.paths[i]), i);
        }
        block.paths = {};
    };
    auto fill_names = [&] {
        lookup.note_names.reserve(total);
        for (std::size_t i = 0; i < block.kinds.size(); ++i)
            ((block.kinds[i] & kNoteFile) ? note_names : file_names).add(std::move(block.names[i]), i);
        block.names = {};
    };
    if (total <= kParallelLookupFiles) {
        fill_files();
        fill_note_paths();
        fill_names();
    } else {
        const std::function<void()> fills[] = {fill_files, fill_note_paths, fill_names};
        std::exception_ptr faults[std::size(fills)];
        run_chunk_tasks(
            std::size(fills),
            [&](std::size_t f) {
                try {
                    fills[f]();
                } catch (...) {
                    faults[f] = std::current_exception();
                }
            },
            true, spawn_thread);
        for (const std::exception_ptr& fault : faults) {
            if (fault) std::rethrow_exception(fault);
        }
    }
    note_paths.point(files);
    note_names.point(files);
    file_names.point(files);
    note_paths.note_repeated(lookup.shared_keys, 'p');
    note_names.note_repeated(lookup.shared_keys, 'n');
    file_names.note_repeated(lookup.shared_keys, 'f');
}

}  // namespace

LinkLookup::LinkLookup(const LinkLookup& other)
    : root(other.root), files(other.files), shared_keys(other.shared_keys), tree_digest(other.tree_digest) {
    auto repoint = [this](const auto& from, auto& to) {
        to.reserve(from.size());
        for (const auto& [key, file] : from) to.emplace(key, &*files.find(*file));
    };
    repoint(other.note_paths, note_paths);
    repoint(other.note_names, note_names);
    repoint(other.file_names, file_names);
    boards.reserve(other.boards.size());
    for (const std::string* board : other.boards) boards.insert(&*files.find(*board));
}

LinkLookup& LinkLookup::operator=(const LinkLookup& other) {
    if (this != &other) *this = LinkLookup(other);
    return *this;
}

LinkLookup build_link_lookup(const std::filesystem::path& root, const std::vector<VaultTreeNode>& tree) {
    LinkLookup lookup;
    lookup.root = root;
    std::vector<const VaultTreeNode*> nodes;
    collect_files(tree, nodes);
    KeyBlock block = KeyMaker(root).make_all(nodes);
    lookup.tree_digest = block.digest;
    fill_tables(lookup, block);
    return lookup;
}

std::uint64_t tree_files_digest(const std::vector<VaultTreeNode>& tree) {
    std::vector<const VaultTreeNode*> nodes;
    collect_files(tree, nodes);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) sum += file_share(i, *nodes[i]);
    return digest_of(sum, nodes.size());
}

VaultTreeLinks read_vault_tree_with_links(Fs& fs, const std::filesystem::path& root, unsigned workers) {
    VaultTreeLinks out;
    out.tree = read_vault_tree_in_parallel(fs, workers);
    out.links = build_link_lookup(root, out.tree.nodes);
    return out;
}

const std::string* resolve_link_by_path(const LinkLookup& lookup, const std::filesystem::path& folder,
                                        std::string_view target, bool from_root) {
    const std::string s = path_part(target);
    return s.empty() ? nullptr : file_at(lookup, folder, s, from_root);
}

std::optional<std::string> resolve_link_by_path_among(const std::filesystem::path& root,
                                                      const std::filesystem::path& folder, std::string_view target,
                                                      const std::function<bool(const std::string&)>& is_file,
                                                      bool from_root) {
    const std::string s = path_part(target);
    if (s.empty()) return std::nullopt;
    std::optional<std::string> hit;
    probe_paths(
        root, folder, s,
        [&](std::string probe) {
            if (is_file(probe)) hit = std::move(probe);
            return hit.has_value();
        },
        from_root);
    return hit;
}

const std::string* resolve_link(const LinkLookup& lookup, const std::filesystem::path& folder,
                                          std::string_view target) {
    const std::string s = path_part(target);
    if (s.empty()) return nullptr;
    if (const std::string* hit = file_at(lookup, folder, s)) return hit;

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
