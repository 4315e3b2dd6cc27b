#pragma once
// Disk paths compared, hashed and ordered as paths: "/" and "\" both separate components,
// repeated separators and "." components do not count, and component texts compare byte for
// byte. So "notes/a.md" and "notes\\a.md" are one key. A leading separator is a component of
// its own, so an absolute path never equals a relative one.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/vault/node_path.h"

namespace tavrik {

// A path text shared between an index key and the entry that carries it.
using SharedPath = std::shared_ptr<const std::string>;

// Walks the components of a path text one at a time.
class PathComponents {
public:
    explicit PathComponents(std::string_view path);
    // The next component ("/" for a leading separator), or none at the end.
    std::optional<std::string_view> next();
    // The text after the last component returned, separators at its start skipped.
    std::string_view rest() const;

private:
    std::string_view path_;
    std::size_t pos_ = 0;
};

std::size_t path_hash(std::string_view path);
bool same_path(std::string_view a, std::string_view b);
// Path order: component by component, each by its bytes, a path before those that continue it.
bool path_less(std::string_view a, std::string_view b);

// The part of path after all of prefix's components ("" when they are equal); none when path
// does not lie at or under prefix.
std::optional<std::string_view> path_remainder(std::string_view path, std::string_view prefix);

// Stable sort in path order, then equal neighbours dropped.
void sort_unique_paths(std::vector<std::filesystem::path>& paths);

struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view p) const { return path_hash(p); }
    std::size_t operator()(const std::string& p) const { return path_hash(p); }
    std::size_t operator()(const std::filesystem::path& p) const { return path_hash(p.native()); }
    std::size_t operator()(const SharedPath& p) const { return path_hash(*p); }
    std::size_t operator()(const NodePath& p) const { return path_hash(p.native()); }
};

// The text of a path however it is held, for tables looked up by any of them.
inline std::string_view path_text(std::string_view p) { return p; }
inline std::string_view path_text(const std::string& p) { return p; }
inline std::string_view path_text(const std::filesystem::path& p) { return p.native(); }
inline std::string_view path_text(const SharedPath& p) { return *p; }
inline std::string_view path_text(const NodePath& p) { return p.native(); }

struct PathEqual {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
        return same_path(path_text(a), path_text(b));
    }
};

// Views of paths held elsewhere (a scan's set of the notes it listed views its tree's nodes):
// the texts must outlive the set's lookups.
using PathSet = std::unordered_set<std::string_view, PathHash, PathEqual>;

}  // namespace tavrik
