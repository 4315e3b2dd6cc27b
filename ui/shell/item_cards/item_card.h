#pragma once
// The sidebar's item hover card: a folder's summary, a note's title, tags, words, reading time,
// size and dates, or a file's kind, picture, size and dates; the hidden notice with its "Show
// in sidebar" button; and the plugins' cards for the item's kind. The facts come from a worker
// (ui/views/cards/card_facts_cache.h): until they arrive the card shows its header.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "ui/views/cards/card_facts.h"
#include "ui/shell/sidebar/row_look.h"
#include "ui/shell/sidebar/sidebar_state.h"

namespace tavrik {

class CardFactsCache;

struct ItemCardInputs {
    const VaultTreeNode& item;
    std::optional<Color32> tint;
    std::optional<Color32> icon_color;
    float width = 264.0f;
    float margin = 14.0f;
};

// Draws the card's content; answers the path to show again when "Show in sidebar" was pressed.
std::optional<std::filesystem::path> item_card(const ItemCardInputs& in, const SidebarContext& ctx,
                                               const CardFacts* facts, double now_seconds);

void folder_card(const ItemCardInputs& in, const CardFacts& facts, const SidebarContext& ctx, std::string_view subtitle);
void note_card(const ItemCardInputs& in, const CardFacts* facts, const SidebarContext& ctx, std::string_view subtitle);
void file_card(const ItemCardInputs& in, const CardFacts* facts, const SidebarContext& ctx, std::string_view subtitle);
// "Updated" and "Created" from the note's properties or the file's times.
void note_dates_line(const KitContext& kit, const CardFacts& facts);

// The picture's preview size in a card `width` wide: at most 170 tall, aspect kept.
ImVec2 picture_preview_size(float width, std::uint32_t pixel_width, std::uint32_t pixel_height);

// Installs the card as the sidebar rows' hover card. `vault_fs` hands the open vault's file
// system to the worker (none: no facts); `unhide` carries out "Show in sidebar".
void install_item_cards(std::function<std::shared_ptr<Fs>()> vault_fs,
                        std::function<void(const std::filesystem::path&)> unhide);

}  // namespace tavrik
