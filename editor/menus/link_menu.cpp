#include "editor/menus/link_menu.h"

#include <algorithm>
#include <unordered_map>

#include "core/markdown/file_kinds.h"
#include "core/markdown/unicode_text.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "shared/text_case.h"
#include "shared/utf8.h"
#include "ui/kit/widgets/color_math.h"

namespace tavrik {

namespace {

bool is_word_break(char c) { return c == ' ' || c == '\t' || c == '-' || c == '_'; }

bool name_word_starts_with(std::string_view text, std::string_view query) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((i == 0 || is_word_break(text[i - 1])) && text.substr(i).starts_with(query)) return true;
    return false;
}

std::string generic_text(const std::filesystem::path& p) {
    std::string s = p.generic_string();
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

std::string relative_text(const std::filesystem::path& note, const std::filesystem::path& root) {
    std::string path = generic_text(note);
    std::string base = generic_text(root);
    while (base.size() > 1 && base.ends_with('/')) base.pop_back();
    if (!base.empty() && path.starts_with(base) &&
        (path.size() == base.size() || path[base.size()] == '/' || base.ends_with('/'))) {
        path.erase(0, base.size());
        while (path.starts_with('/')) path.erase(0, 1);
    }
    return path;
}

bool is_note_node(const VaultTreeNode& node) { return is_note_path(node.path.native()); }

// A note goes by its name; any other file by its whole file name, extension and all.
std::string name_of(const VaultTreeNode& note) {
    if (!is_note_node(note)) return note.path.filename().string();
    return note.name.empty() ? link_file_stem(note.path.filename().string()) : note.name;
}

// What an embed can show besides notes: pictures, PDFs, boards and drawings.
bool embeddable_file(const VaultTreeNode& node) {
    const std::string& p = node.path.native();
    return !node.unreadable && (is_image_path(p) || is_pdf_path(p) || is_board_file(p) || is_drawing_file(p));
}

void collect_embeddable(const std::vector<VaultTreeNode>& nodes, std::vector<const VaultTreeNode*>& out) {
    for (const VaultTreeNode& node : nodes) {
        if (node.children) collect_embeddable(*node.children, out);
        else if (!is_note_node(node) && embeddable_file(node)) out.push_back(&node);
    }
}

std::size_t folder_depth(const LinkCandidate& c) {
    return c.folder.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(c.folder.begin(), c.folder.end(), '/'));
}

}  // namespace

std::string link_file_stem(std::string_view name) {
    if (name == "..") return std::string(name);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(name);
    return std::string(name.substr(0, dot));
}

std::string link_path_text(const std::filesystem::path& note, const std::filesystem::path& vault_root) {
    std::string rel = relative_text(note, vault_root);
    // Only the file name's extension goes; a dot in a folder name stays.
    const std::size_t slash = rel.rfind('/');
    const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    return rel.substr(0, name_start) + link_file_stem(std::string_view(rel).substr(name_start));
}

std::string link_target_text(const std::filesystem::path& note,
                             const std::vector<VaultTreeNode>& tree,
                             const std::filesystem::path& vault_root) {
    const std::string stem = link_file_stem(note.filename().string());
    const std::string lower = lower_text(stem);
    std::vector<const VaultTreeNode*> notes;
    collect_note_nodes(tree, notes);
    for (const VaultTreeNode* other : notes) {
        if (other->path == note) continue;
        if (lower_text(name_of(*other)) == lower) return link_path_text(note, vault_root);
    }
    return stem;
}

bool chars_in_order(std::string_view haystack, std::string_view needle) {
    std::size_t h = 0;
    for (std::size_t n = 0; n < needle.size();) {
        const char32_t want = next_utf8(needle, n);
        if (mdtext::is_white_space(want)) continue;
        bool found = false;
        while (h < haystack.size()) {
            if (next_utf8(haystack, h) == want) {
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

std::optional<LinkCandidate> rank_link_candidate(const LinkRankContext& context,
                                                 const VaultTreeNode& note) {
    LinkCandidate c;
    c.path = note.path;
    const std::string name = name_of(note);
    auto title = context.index ? note_title(*context.index, note.path) : std::nullopt;
    c.title = title && !title->empty() ? *title : name;
    const std::string rel = relative_text(note.path, context.vault_root);
    const std::size_t slash = rel.rfind('/');
    c.folder = slash == std::string::npos ? std::string() : rel.substr(0, slash);
    const std::string n = lower_text(name);
    const bool shared_name = context.name_count && context.name_count(n) > 1;
    if (!is_note_node(note)) c.link_text = shared_name ? rel : name;
    else c.link_text = shared_name ? link_path_text(note.path, context.vault_root) : name;
    if (context.index) {
        if (auto colour = note_color(*context.index, note.path)) {
            if (context.color_from_name) c.color = context.color_from_name(*colour);
            if (!c.color) c.color = parse_hex_color(*colour);
        }
    }
    const std::string& q = context.query;
    if (q.empty()) {
        c.rank = 0;
        return c;
    }
    const std::string t = lower_text(c.title);
    if (n.starts_with(q) || t.starts_with(q)) c.rank = 0;
    else if (name_word_starts_with(n, q) || name_word_starts_with(t, q)) c.rank = 1;
    else if (lower_text(link_path_text(note.path, context.vault_root)).find(q) != std::string::npos ||
             t.find(q) != std::string::npos)
        c.rank = 2;
    else if (chars_in_order(t, q) || chars_in_order(n, q)) c.rank = 3;
    else return std::nullopt;
    return c;
}

std::vector<LinkCandidate> rank_link_candidates(std::string_view typed,
                                           const std::vector<VaultTreeNode>& tree,
                                           const VaultIndex& index,
                                           const std::filesystem::path& vault_root,
                                           const ColorFromName& color_from_name, bool embed) {
    std::vector<const VaultTreeNode*> notes;
    collect_note_nodes(tree, notes);
    if (embed) collect_embeddable(tree, notes);
    std::unordered_map<std::string, std::size_t> counts;
    for (const VaultTreeNode* note : notes) ++counts[lower_text(name_of(*note))];
    LinkRankContext context;
    context.query = lower_text(mdtext::trim_white(typed));
    context.index = &index;
    context.vault_root = vault_root;
    context.name_count = [&](const std::string& n) {
        const auto it = counts.find(n);
        return it == counts.end() ? std::size_t{0} : it->second;
    };
    context.color_from_name = color_from_name;
    std::vector<LinkCandidate> rows;
    for (const VaultTreeNode* note : notes)
        if (auto c = rank_link_candidate(context, *note)) rows.push_back(std::move(*c));
    // Among equal titles the note nearer the vault's root comes first, else the tree's order.
    std::stable_sort(rows.begin(), rows.end(), [](const LinkCandidate& a, const LinkCandidate& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (a.title.size() != b.title.size()) return a.title.size() < b.title.size();
        if (a.title != b.title) return a.title < b.title;
        return folder_depth(a) < folder_depth(b);
    });
    if (rows.size() > link_menu_max_rows) rows.resize(link_menu_max_rows);
    return rows;
}

std::optional<std::string> new_note_option(std::string_view typed,
                                         const std::vector<LinkCandidate>& rows) {
    const std::string_view name = mdtext::trim_white(typed);
    if (name.empty()) return std::nullopt;
    for (const auto& row : rows)
        if (mdtext::equals_ignore_ascii_case(row.title, name) ||
            mdtext::equals_ignore_ascii_case(row.link_text, name))
            return std::nullopt;
    return std::string(name);
}

std::string new_note_row_label(std::string_view name) {
    return "Link to a new note \u201c" + std::string(name) + "\u201d";
}

}  // namespace tavrik
