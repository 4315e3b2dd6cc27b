#include "app/notes/documents/board_links.h"

#include <nlohmann/json.hpp>

#include "core/vault/note_path.h"
#include "core/vault/vault_tree.h"

namespace tavrik {

std::optional<std::string> repoint_board_files(std::string_view board_text, const std::filesystem::path& root,
                                               const Repoint& repoint) {
    nlohmann::ordered_json board = nlohmann::ordered_json::parse(board_text, nullptr, false);
    if (board.is_discarded() || !board.is_object()) return std::nullopt;
    auto nodes = board.find("nodes");
    if (nodes == board.end() || !nodes->is_array()) return std::nullopt;
    bool changed = false;
    for (nlohmann::ordered_json& node : *nodes) {
        if (!node.is_object()) continue;
        auto type = node.find("type");
        auto file = node.find("file");
        if (type == node.end() || *type != "file" || file == node.end() || !file->is_string()) continue;
        const std::optional<std::filesystem::path> moved = repoint(root / file->get<std::string>());
        if (!moved) continue;
        const std::optional<std::filesystem::path> inside = vault::strip_root(*moved, root);
        if (!inside || inside->empty()) continue;
        std::string written = vault::lossy_utf8(inside->generic_string());
        for (char& c : written)
            if (c == '\\') c = '/';
        if (*file == written) continue;
        *file = std::move(written);
        changed = true;
    }
    if (!changed) return std::nullopt;
    return board.dump(1, '\t', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace tavrik
