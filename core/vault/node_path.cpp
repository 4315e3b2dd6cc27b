#include "core/vault/node_path.h"

#include "fs/vault_path.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

// A path text's components as std::filesystem::path iterates them on POSIX: "/" for a leading
// run of separators, then the names between runs of separators, and an empty name for a
// trailing separator.
class TextParts {
public:
    explicit TextParts(std::string_view path) : path_(path) {}

    std::optional<std::string_view> next() {
        const std::size_t n = path_.size();
        if (pos_ == 0 && n > 0 && path_[0] == '/' && !root_given_) {
            root_given_ = true;
            while (pos_ < n && path_[pos_] == '/') ++pos_;
            return std::string_view("/");
        }
        if (trailing_) {
            trailing_ = false;
            return std::string_view();
        }
        if (pos_ >= n) return std::nullopt;
        const std::size_t start = pos_;
        while (pos_ < n && path_[pos_] != '/') ++pos_;
        const std::string_view part = path_.substr(start, pos_ - start);
        if (pos_ < n) {
            while (pos_ < n && path_[pos_] == '/') ++pos_;
            trailing_ = pos_ == n;
        }
        return part;
    }

private:
    std::string_view path_;
    std::size_t pos_ = 0;
    bool root_given_ = false;
    bool trailing_ = false;
};

bool rooted(std::string_view path) { return !path.empty() && path.front() == '/'; }

int sign(int n) { return (n > 0) - (n < 0); }

}  // namespace

int NodePath::node_path_compare(std::string_view a, std::string_view b) {
    if (a == b) return 0;
    if (rooted(a) != rooted(b)) return rooted(a) ? 1 : -1;
    TextParts pa(a), pb(b);
    std::optional<std::string_view> x = pa.next(), y = pb.next();
    for (; x && y; x = pa.next(), y = pb.next()) {
        if (const int c = x->compare(*y)) return sign(c);
    }
    if (!x) return y ? -1 : 0;
    return 1;
}

std::optional<std::string> node_vault_path(const std::filesystem::path& root, const NodePath& path) {
    TextParts disk(path.native());
    TextParts top(root.native());
    while (std::optional<std::string_view> part = top.next()) {
        // A trailing separator of the root is an empty last component.
        if (part->empty()) continue;
        if (disk.next() != part) return std::nullopt;
    }
    std::string out;
    bool any = false;
    while (std::optional<std::string_view> part = disk.next()) {
        if (part->empty()) continue;
        if (*part == "." || *part == ".." || *part == "/") return std::nullopt;
        const std::string name = lossy_utf8(*part);
        if (!is_plain_component(name)) return std::nullopt;
        if (any) out.push_back('/');
        out += name;
        any = true;
    }
    if (!any) return std::nullopt;
    return out;
}

std::optional<std::string> node_last_name(const NodePath& path) {
    TextParts parts(path.native());
    std::string_view last;
    while (std::optional<std::string_view> part = parts.next()) {
        if (!part->empty()) last = *part;
    }
    if (last.empty() || last == "." || last == ".." || last == "/") return std::nullopt;
    return lossy_utf8(last);
}

}  // namespace tavrik
