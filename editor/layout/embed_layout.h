#pragma once
// Embed cards: a title row with an icon, and below it the embedded note, section, board card or
// file laid out line by line, a picture, or nothing. Embedding is one level deep: an embedded
// note is laid out without links, embed cache or drawn pictures, so a note that embeds itself,
// or a cycle of notes, costs one level per embed line and its inner embeds are title-only cards.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/embeds/embed_cache.h"
#include "editor/layout/laid_line.h"
#include "editor/layout/layout_context.h"

namespace tavrik::note_layout {

// An embed as written: ![[target]] or ![[target#fragment]]; a fragment starting with "^" names a
// block or a board card.
struct Embed {
    std::string target;
    std::optional<std::string> fragment;
    friend bool operator==(const Embed&, const Embed&) = default;
};

// The embed a line is made of: one wiki embed of a note, a section or block of it, a board
// card or another file. Pictures, drawings, boards, PDF pages and media are not embeds here.
std::optional<Embed> parse_wiki_embed(std::string_view line);
// The same reader under the name some callers still use.
inline std::optional<Embed> embed_of_line(std::string_view line) { return parse_wiki_embed(line); }

// What a card shows: lines first..end of the content, and the folder its relative links and
// pictures start from.
struct EmbedSpan {
    std::shared_ptr<const EmbedContent> content;
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    std::filesystem::path folder;
};

inline constexpr float embed_content_limit = 380.0f;

// A text parsed for display like the body of an embedded note, shared so a card can keep it.
std::shared_ptr<const EmbedContent> embedded_content_from_text(std::string_view text, const ParseOptions& options);

// The card; `inset` is taken off the available width. Without a span the card is title-only.
EmbedLayout layout_embedded_note(const LayoutContext& ctx, std::string_view title, std::string_view target,
                                 Icon icon, const std::optional<EmbedSpan>& span,
                                 std::optional<std::string> message, float top, float inset);

// The card of an embed line: resolved through the context's link lookup and filled from its
// embed cache.
EmbedLayout layout_embed(const LayoutContext& ctx, const Embed& embed, float top, float inset);

// A picture, drawing or board shown as a picture in a card, sized from the picture store's answer.
EmbedLayout layout_picture(const LayoutContext& ctx, std::string_view target, float top, float inset);

// A board shown whole: no "#" and the extension "canvas".
bool is_board_embed_target(std::string_view target);

// " › " between a target and the part of it shown.
inline constexpr std::string_view embed_title_separator = "  \u203a  ";

}  // namespace tavrik::note_layout
