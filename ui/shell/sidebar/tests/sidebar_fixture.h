#pragma once
// The fixture vault read into a tree and an index, and a harness that draws sidebar pieces in
// a 260-point column.

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "fs/disk_fs.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/shell/sidebar/sidebar_state.h"
#include "ui/kit/theme/theme.h"

namespace tavrik::testing_sidebar {

inline std::filesystem::path fixture_root() {
    return std::filesystem::absolute(std::filesystem::path(TAVRIK_TEST_DATA) / "sidebar_vault");
}

inline void index_notes(VaultIndex& index, const std::vector<VaultTreeNode>& nodes) {
    for (const VaultTreeNode& n : nodes) {
        if (n.children) {
            index_notes(index, *n.children);
        } else if (is_note_path(n.path.native())) {
            std::ifstream in(n.path.native());
            std::stringstream text;
            text << in.rdbuf();
            update_note_entry(index, n.path, text.str());
        }
    }
}

struct SidebarFixture {
    explicit SidebarFixture(std::filesystem::path root = fixture_root())
        : fs(root), tree(read_vault_tree(fs)) {
        index_notes(index, tree.nodes);
        ctx.vault_root = root;
        ctx.fs = &fs;
        ctx.tree = &tree.nodes;
        ctx.index = &index;
        ctx.theme = &theme;
        ctx.face = &face;
    }

    std::string path(std::string_view rel) const { return (*ctx.vault_root / rel).string(); }

    // One frame with the body drawn in a column at (0, 0).
    void frame(const std::function<void()>& body, ImVec2 size = {260, 560}) {
        h.frame([&] {
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
            ImGui::SetCursorScreenPos({0, 0});
            ImGui::BeginChild("column", size);
            body();
            ImGui::EndChild();
            ImGui::PopStyleVar();
        });
    }

    Harness h{{.screen_size = {800, 600}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    DiskFs fs;
    VaultTree tree;
    VaultIndex index;
    SidebarState state;
    SidebarContext ctx;
    std::vector<SidebarAction> actions;
};

}  // namespace tavrik::testing_sidebar
