#include "core/vault/node_path.h"

#include "fs/path_parts.h"
#include "fs/vault_path.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

bool rooted(std::string_view path) { return !path.empty() && path.front() == '/'; }

int sign(int n) { return (n > 0) - (n < 0); }

}  // namespace

int NodePath::node_path_compare(std::string_view a, std::string_view b) {
    if (a == b) return 0;
    if (rooted(a) != rooted(b)) return rooted(a) ? 1 : -1;
    PathParts pa(a), pb(b);
    std::optional<std::string_view> x = pa.next(), y = pb.next();
    for (; x && y; x = pa.next(), y = pb.next()) {
        if (const int c = x->compare(*y)) return sign(c);
    }
    if (!x) return y ? -1 : 0;
    return 1;
}

std::optional<std::string> node_vault_path(const std::filesystem::path& root, const NodePath& path) {
    return vault_path_of_text(root, path.native());
}

std::optional<std::string> node_last_name(const NodePath& path) {
    PathParts parts(path.native());
    std::string_view last;
    while (std::optional<std::string_view> part = parts.next()) {
        if (!part->empty()) last = *part;
    }
    if (last.empty() || last == "." || last == ".." || last == "/") return std::nullopt;
    return lossy_utf8(last);
}

}  // namespace tavrik
