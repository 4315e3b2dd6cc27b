#pragma once
// A vault tree node's disk path held as its text alone. A std::filesystem::path also keeps
// its split into components (about 300 bytes for a note six folders deep, several times its
// text), which a vault of a million notes pays a million times over. This one answers the
// questions asked of a node's path from the text, and converts to a std::filesystem::path
// wherever one is wanted. Comparisons go component by component, as std::filesystem::path's.

#include <compare>
#include <concepts>
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavrik {

class NodePath {
public:
    NodePath() = default;
    NodePath(std::string text) : text_(std::move(text)) {}
    NodePath(const char* text) : text_(text) {}
    NodePath(std::string_view text) : text_(text) {}
    NodePath(const std::filesystem::path& path) : text_(path.native()) {}

    const std::string& native() const noexcept { return text_; }
    const char* c_str() const noexcept { return text_.c_str(); }
    std::string string() const { return text_; }
    std::string generic_string() const { return fs_path().generic_string(); }
    bool empty() const noexcept { return text_.empty(); }
    std::filesystem::path fs_path() const { return std::filesystem::path(text_); }
    operator std::filesystem::path() const { return fs_path(); }

    std::filesystem::path filename() const { return fs_path().filename(); }
    std::filesystem::path stem() const { return fs_path().stem(); }
    std::filesystem::path extension() const { return fs_path().extension(); }
    std::filesystem::path parent_path() const { return fs_path().parent_path(); }
    std::filesystem::path lexically_relative(const std::filesystem::path& base) const {
        return fs_path().lexically_relative(base);
    }
    std::filesystem::path lexically_normal() const { return fs_path().lexically_normal(); }

    friend bool operator==(const NodePath& a, const NodePath& b) { return node_path_compare(a.text_, b.text_) == 0; }
    template <typename P>
        requires std::same_as<P, std::filesystem::path>
    friend bool operator==(const NodePath& a, const P& b) {
        return node_path_compare(a.text_, b.native()) == 0;
    }
    friend std::strong_ordering operator<=>(const NodePath& a, const NodePath& b) {
        return node_path_compare(a.text_, b.text_) <=> 0;
    }
    template <typename P>
        requires std::same_as<P, std::filesystem::path>
    friend std::strong_ordering operator<=>(const NodePath& a, const P& b) {
        return node_path_compare(a.text_, b.native()) <=> 0;
    }
    // Written as std::filesystem::path writes itself: quoted.
    friend std::ostream& operator<<(std::ostream& out, const NodePath& path) { return out << std::quoted(path.text_); }
    friend std::filesystem::path operator/(const NodePath& a, const std::filesystem::path& b) {
        return a.fs_path() / b;
    }

private:
    // std::filesystem::path::compare on two path texts, without making either path: negative,
    // zero or positive.
    static int node_path_compare(std::string_view a, std::string_view b);

    std::string text_;
};

// vault_path_of(root, path) and vault::last_name_of(path), read from the path's text.
std::optional<std::string> node_vault_path(const std::filesystem::path& root, const NodePath& path);
std::optional<std::string> node_last_name(const NodePath& path);

}  // namespace tavrik
