#include "core/waypoints/waypoint.h"

#include "core/vault/note_path.h"

namespace tavrik {

namespace {

std::string without_extension(std::string text) {
    if (auto ext = note_path_extension(text)) text.resize(text.size() - ext->size() - 1);
    return text;
}

}  // namespace

std::string waypoint_link(const WaypointLinkContext& context, const VaultTreeNode& node) {
    std::string target;
    const std::filesystem::path folder = context.note_path.parent_path();
    const auto resolved =
        context.resolve_link ? context.resolve_link(folder, node.name) : std::nullopt;
    if (resolved && vault::same_components(*resolved, node.path)) {
        target = node.name;
    } else {
        const auto rel = vault::strip_root(node.path, context.root);
        target = without_extension(vault::lossy_utf8(rel ? rel->native() : node.path.native()));
        for (char& c : target) {
            if (c == '\\') c = '/';
        }
    }
    std::optional<std::string> title =
        context.note_title ? context.note_title(node.path) : std::nullopt;
    const std::string shown = title ? *title : node.name;
    return shown == target ? "[[" + target + "]]" : "[[" + target + "|" + shown + "]]";
}

void waypoint_list_lines(const std::vector<VaultTreeNode>& nodes, std::size_t depth,
                         const std::filesystem::path& skipped, const WaypointLinkContext& context,
                         std::string& out) {
    for (const VaultTreeNode& node : nodes) {
        if (vault::same_components(node.path, skipped)) continue;
        const std::string indent(depth, '\t');
        if (!node.is_folder()) {
            if (is_note_path(node.path.native()))
                out += indent + "- " + waypoint_link(context, node) + "\n";
            continue;
        }
        const VaultTreeNode* folder_note = folder_note_of(node);
        out += indent + "- **" + (folder_note ? waypoint_link(context, *folder_note) : node.name) +
               "**\n";
        waypoint_list_lines(*node.children, depth + 1,
                            folder_note ? folder_note->path.fs_path() : std::filesystem::path(), context,
                            out);
    }
}

std::string folder_children(const std::vector<VaultTreeNode>& nodes,
                            const WaypointLinkContext& context) {
    const std::filesystem::path folder = context.note_path.parent_path();
    const std::vector<VaultTreeNode>* list = nullptr;
    if (vault::same_components(folder, context.root)) {
        list = &nodes;
    } else {
        const std::vector<VaultTreeNode>* level = &nodes;
        while (level && !list) {
            const std::vector<VaultTreeNode>* next = nullptr;
            for (const VaultTreeNode& node : *level) {
                if (!node.is_folder()) continue;
                if (vault::same_components(node.path, folder)) {
                    list = &*node.children;
                    break;
                }
                if (vault::starts_with_components(folder, node.path)) {
                    next = &*node.children;
                    break;
                }
            }
            level = list ? nullptr : next;
        }
    }
    std::string out;
    if (list) waypoint_list_lines(*list, 0, context.note_path, context, out);
    return out;
}

std::optional<std::pair<WaypointRange, std::string>> waypoint_update(std::string_view text,
                                                                     std::string_view list) {
    const auto range = find_waypoint(text);
    if (!range) return std::nullopt;
    std::string block = std::string(waypoint_begin_line) + "\n" + std::string(list) + std::string(waypoint_end_line);
    if (text.substr(range->start, range->end - range->start) == block) return std::nullopt;
    return std::make_pair(*range, std::move(block));
}

}  // namespace tavrik
