#pragma once
// The sidebar's own state, kept by the application between frames, and the read-only view of
// the application the frame update builds for the sidebar every frame.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/vault/index_queries.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "ui/views/cards/tag_order.h"
#include "ui/shell/commands/plugin_section.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/shell/sidebar/sidebar_action.h"
#include "ui/shell/sidebar/vault_switcher.h"
#include "ui/kit/theme/theme.h"
#include "ui/kit/widgets/chips_field.h"
#include "ui/kit/widgets/hover_card.h"

namespace tavrik {

class Fs;
struct ImageStore;

// Paths ordered component by component.
struct PathOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
using OrderedPaths = std::set<std::string, PathOrder>;

struct DropSlot {
    std::string row;
    float line_y = 0.0f;
    bool after = false;
    friend bool operator==(const DropSlot&, const DropSlot&) = default;
};

struct DropBlock {
    float top = 0.0f;
    float bottom = 0.0f;
    friend bool operator==(const DropBlock&, const DropBlock&) = default;
};

struct DragTimer {
    std::string key;  // a folder path, or a group key
    double start = 0.0;
};

// The Tags section's groups, rebuilt only when the tag list or the index generation changes.
struct TagGroupCard {
    std::string name;  // as the first member writes it
    std::string label;
    std::string count;
    std::vector<std::size_t> members;  // positions in the tag list
};
struct TagCache {
    bool built = false;
    std::vector<TagCount> tags;
    std::uint64_t generation = 0;
    std::vector<TagDisplay> displays;
    std::vector<TagGroupCard> groups;
    std::vector<std::size_t> loose;
    // The chips of each flow, made once per rebuild, and their rows.
    std::vector<Chip> all_chips;
    std::vector<Chip> loose_chips;
    std::vector<std::vector<Chip>> member_chips;
    ChipsLayout all_layout;
    ChipsLayout loose_layout;
    std::vector<ChipsLayout> member_layouts;
    // The version of the list it holds (see SidebarContext).
    std::uint64_t source_version = 0;
};

struct TagAreaCache {
    bool valid = false;
    float height = 0.0f;
    float width = 0.0f;
    std::uint64_t tag_count = 0;
};

inline constexpr float sidebar_min_width = 180.0f;
inline constexpr float sidebar_max_width = 480.0f;
// A width read back from the session, kept within the handle's range.
float clamp_sidebar_width(float width);

struct SidebarState {
    // Panel
    float width = 260.0f;
    bool visible = true;
    bool vault_popover_open = false;
    // Selection: the single selection (anchor of range selection) and the multi-selection.
    std::optional<std::string> selected;
    OrderedPaths multi;
    // Tree
    OrderedPaths open_folders;
    std::optional<std::string> reveal_target;
    std::optional<std::string> rename_target;
    std::string rename_text;
    bool rename_focused = false;
    // Where each listed level's files begin, after its last folder (by the level's first node),
    // for the tree of the count `files_from_of`.
    std::unordered_map<const VaultTreeNode*, std::size_t> files_from;
    std::uint64_t files_from_of = 0;
    // Where each level's files hold the row a rename or a reveal seeks (`sought`), the node's
    // place among them or none, for the tree of the count `sought_of`.
    std::unordered_map<const VaultTreeNode*, std::optional<std::size_t>> sought_at;
    std::string sought;
    std::uint64_t sought_of = 0;
    // Sections
    std::set<std::string> collapsed_sections;
    std::set<std::string> expanded_groups;  // section id + "/" + item key
    // Tags
    TagCache tag_cache;
    // A cache being made on a worker for a long list, and the version of the list it holds;
    // the cache above is drawn meanwhile.
    std::future<TagCache> tag_cache_aside;
    std::uint64_t tag_cache_aside_of = 0;
    std::set<std::string> expanded_tag_groups;
    TagAreaCache tag_area;
    // Tree drag and drop, refreshed every frame
    std::optional<std::string> dragged;
    bool outside_files = false;
    std::optional<std::string> outside_drop_folder;
    std::optional<std::string> drop_folder;
    std::optional<DropSlot> drop_slot;
    std::optional<DropBlock> drop_block;
    // Section-item drag and drop
    std::optional<commands::DraggedItem> dragged_section_item;
    std::optional<ItemDropTarget> item_drop_target;
    std::optional<DropBlock> item_drop_block;
    bool item_hover = false;
    // Timers
    std::optional<DragTimer> folder_timer;
    std::optional<DragTimer> group_timer;
};

// A plugin's button on a section heading.
struct PluginSectionAction {
    std::string section_id;
    SectionActionTexts texts;
    std::string tooltip;
    Icon icon;
    std::optional<ItemCard> card;  // shown in place of the tooltip
};

// A plugin's card for sidebar items of the listed kinds ("note", "file", "folder").
struct PluginCardContribution {
    std::string plugin;
    std::vector<std::string> kinds;
    std::string key;  // the card's key in its plugin
};

// Named stages of the frame's timing; the application hands in its span recorder.
struct SidebarTiming {
    std::function<void(std::string_view)> begin;
    std::function<void()> end;
};

// An item section of the sidebar: Favourites, or a section a plugin adds.
using SidebarSection = commands::PluginSection;

// The vault's folder as the empty sidebar tells of it: listed, there but not listable, or gone.
enum class VaultFolderLook : std::uint8_t { Readable, Unreadable, Missing };

struct SidebarContext {
    std::optional<std::filesystem::path> vault_root;
    VaultFolderLook vault_folder = VaultFolderLook::Readable;
    Fs* fs = nullptr;
    const std::vector<VaultTreeNode>* tree = nullptr;  // the top level; none or empty: no items
    std::uint64_t tree_changes = 0;                    // the tree's VaultTree::changes
    const VaultIndex* index = nullptr;
    std::span<const TagCount> tags;  // in the index's order; the owner keeps it
    // Moves whenever the list's contents do, so a list seen before is known without reading
    // it; 0: unknown, the list is compared with the one drawn.
    std::uint64_t tags_version = 0;
    std::uint64_t tag_count = 0;
    std::optional<std::string> current_document;
    // Compared with the tree's paths by exact text.
    std::unordered_set<std::string> favourites;
    std::unordered_set<std::string> hidden;
    bool show_hidden = false;
    std::optional<commands::PluginSection> favourites_section;
    std::vector<commands::PluginSection> plugin_sections;
    std::vector<PluginSectionAction> section_actions;
    std::vector<PluginCardContribution> plugin_cards;
    // Draws a plugin's card for the item, below the item card's own facts.
    std::function<void(const PluginCardContribution&, const std::filesystem::path&)> draw_plugin_card;
    std::map<std::string, std::string> openers;  // file kind name -> opener's display name
    // For the vault switcher.
    std::vector<std::filesystem::path> recent_vaults;
    bool on_disk = true;
    std::optional<RemoteVaultStatus> remote;
    std::optional<std::string> new_note_chord;
    std::optional<std::string> today_chord;
    const Theme* theme = nullptr;
    const FontFace* face = nullptr;
    ImageStore* pictures = nullptr;  // none: pictures stay as while loading
    bool no_overlay_open = true;
    SidebarTiming timing;

    const std::vector<VaultTreeNode>& items() const;
    KitContext kit() const { return {*theme, *face}; }
};

// A timing span over a scope; nothing when the context has no recorder.
class SidebarSpan {
public:
    SidebarSpan(const SidebarContext& ctx, std::string_view name);
    ~SidebarSpan();
    SidebarSpan(const SidebarSpan&) = delete;
    SidebarSpan& operator=(const SidebarSpan&) = delete;

private:
    const SidebarContext& ctx_;
    bool open_ = false;
};

// Where the pointer is, for a menu opened there; the fallback when it is not known.
SidebarMenuPoint menu_point_or(ImVec2 fallback);

// The widget id for a word and a path or key.
Id sidebar_id(std::string_view word, std::string_view key);

}  // namespace tavrik
