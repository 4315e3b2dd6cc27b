#pragma once
// The slash menu's list: the blocks and formats it offers, filtering and ranking by the text
// typed after "/", and preparing a snippet for insertion with its caret marker "$0".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/units.h"

namespace tavrik {

struct SlashItem {
    std::string id;
    std::string title;
    // A command-backed item runs the command with this id; a snippet item inserts its text.
    std::optional<std::string> command;
    std::string snippet;
    bool block = false;
    std::string description;
    std::string keywords;  // lower-case words separated by blanks
    std::string icon;      // icon name
    std::optional<std::string> callout_color;  // theme colour key; none: accent
};

// The catalogue the menu shows, in order.
const std::vector<SlashItem>& slash_catalogue();
// The ids of the catalogue, in order.
std::vector<std::string> block_catalogue();

enum class SlashMenuPhase : std::uint8_t { Open = 0, OpenScrollToSelected = 1, Closed = 2 };

struct SlashMenuState {
    CharIdx slash;  // the "/"
    std::size_t selected = 0;
    SlashMenuPhase phase = SlashMenuPhase::Closed;
};

// Rank 0 (title starts with the query) to 3 (title contains it); none: not shown. The query is
// already trimmed and lower-cased.
std::optional<std::uint8_t> slash_item_rank(std::string_view query, const SlashItem& item);

// The rows to show, in display order: the catalogue for an empty query, else the ranked items
// sorted stably by rank.
std::vector<const SlashItem*> slash_items_matching(std::string_view typed,
                                                   const std::vector<SlashItem>& items,
                                                   const std::vector<std::string>& catalogue);

struct PreparedSnippet {
    std::string text;
    std::size_t caret = 0;  // chars into text
    friend bool operator==(const PreparedSnippet&, const PreparedSnippet&) = default;
};

// A block snippet after text on its line starts on a new line; the first "$0" is removed and
// marks the caret (the end when there is none).
PreparedSnippet apply_slash_item(std::string_view snippet, bool block, bool line_before_blank);

// "{date}" becomes today's date ("%Y-%m-%d") and "{time}" the time ("%H:%M"), local time.
std::string expand_date_time(std::string_view snippet);
std::string expand_date_time_at(std::string_view snippet, std::int64_t unix_seconds);

}  // namespace tavrik
