#pragma once
// What a view tab is shown with each frame: the look, the vault's notes and links, the column it
// draws in, and the list it appends the user's requests to (a vault path to open, a command id
// to run), which the editor area carries out in order after the view is drawn.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {

struct Theme;
class FontRegistry;
struct FontFace;
struct VaultTreeNode;
struct VaultIndex;
struct LinkLookup;

struct ViewAction {
    enum class Kind : std::uint8_t { Open, RunCommand };
    Kind kind = Kind::Open;
    std::string target;  // a vault path, or a command id
    friend bool operator==(const ViewAction&, const ViewAction&) = default;
};

struct AreaViewContext {
    const Theme* theme = nullptr;
    FontRegistry* fonts = nullptr;
    const FontFace* face = nullptr;  // the interface face
    const std::vector<VaultTreeNode>* tree_nodes = nullptr;
    const VaultIndex* note_index = nullptr;
    const LinkLookup* links = nullptr;
    std::span<const std::filesystem::path> recent_notes;
    ImRect column;
    std::optional<std::filesystem::path> vault_root;
    std::optional<std::filesystem::path> current_note;  // the note in front, as a disk path
    std::vector<ViewAction> actions;
};

}  // namespace tavrik
