#include "editor/layout/embed_layout.h"

#include <algorithm>
#include <cmath>

#include "core/markdown/embeds.h"
#include "core/markdown/file_kinds.h"
#include "core/markdown/parse.h"
#include "core/vault/link_lookup.h"
#include "core/vault/note_path.h"
#include "editor/layout/column_block.h"
#include "editor/layout/layout_blocks.h"
#include "editor/layout/line_figures.h"
#include "editor/layout/table_rows.h"
#include "ui/kit/fonts/font_registry.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/text/galley.h"

namespace tavrik::note_layout {

namespace {

constexpr float title_row = 36.0f;
constexpr float card_padding = 16.0f;
constexpr float empty_card_height = 82.0f;
constexpr float picture_room = 520.0f;

std::string title_of(const Embed& e) {
    if (!e.fragment) return e.target;
    return e.target + std::string(embed_title_separator) + *e.fragment;
}

std::string last_part(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

const ParseOptions& options_of(const LayoutContext& ctx) {
    return ctx.parse_options ? *ctx.parse_options : default_parse_options();
}

GalleyPtr lay_out_title(const LayoutContext& ctx, std::string_view title, float width) {
    TextFormat f;
    f.family = std::string(family_proportional);
    f.size = 13.0f * ctx.zoom;
    f.color = ctx.theme->text_muted;
    LayoutJob job;
    job.wrap.max_width = std::max(width - 80.0f, 1.0f);
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    job.append(title, 0.0f, std::move(f));
    return layout(*ctx.fonts, std::move(job));
}

// The column block of the content that opens at `line`, if any.
const BlockGroup* column_block_opening(const EmbedContent& content, std::uint64_t line) {
    for (const BlockGroup& g : content.column_blocks)
        if (g.open == line) return &g;
    return nullptr;
}

EmbedLayout title_only(const LayoutContext& ctx, const std::string& title, std::string_view target,
                       std::string_view icon, float top, float inset, bool found) {
    EmbedLayout card = layout_embedded_note(ctx, title, target, builtin_icon_or_none(icon), std::nullopt, std::nullopt, top, inset);
    card.found = found ? 1 : 0;
    return card;
}

std::string_view card_icon(const EmbedBoardCard& card) {
    switch (card.kind) {
        case EmbedCardKind::Text: return "text";
        case EmbedCardKind::File: return is_image_path(card.file) ? "image" : "file";
        case EmbedCardKind::Link: return "link";
        case EmbedCardKind::Group: return "folder";
        case EmbedCardKind::Other: break;
    }
    return "canvas";
}

std::string_view card_text(const EmbedBoardCard& card) {
    switch (card.kind) {
        case EmbedCardKind::Text:
        case EmbedCardKind::Link: return card.text;
        case EmbedCardKind::Group: return card.label;
        default: return {};
    }
}

EmbedLayout board_card(const LayoutContext& ctx, const Embed& embed, const std::filesystem::path& board, float top,
                       float inset) {
    const std::string id = embed.fragment->substr(1);
    const std::string plain_title = embed.target + std::string(embed_title_separator) + id;
    std::shared_ptr<const EmbedBoard> content;
    if (ctx.embeds && ctx.fs) content = embed_board(*ctx.embeds, *ctx.fs, board);
    const EmbedBoardCard* card = nullptr;
    if (content) {
        for (const EmbedBoardCard& c : content->cards)
            if (c.id == id) card = &c;
    }
    if (!card) return title_only(ctx, plain_title, embed.target, "canvas", top, inset, false);
    if (card->kind == EmbedCardKind::File && !is_image_path(card->file)) {
        EmbedLayout out = layout_embed(ctx, Embed{card->file, std::nullopt}, top, inset);
        out.icon = builtin_icon_or_none("file");
        return out;
    }
    const std::string title = card->kind == EmbedCardKind::File
                                  ? embed.target + std::string(embed_title_separator) + last_part(card->file)
                                  : plain_title;
    EmbedSpan span;
    span.content = embed_text_content(*ctx.embeds, board, id, card_text(*card), options_of(ctx));
    span.first = 0;
    span.end = span.content->lines.size();
    span.folder = board.parent_path();
    return layout_embedded_note(ctx, title, embed.target, builtin_icon_or_none(card_icon(*card)), span, std::nullopt, top, inset);
}

}  // namespace

std::shared_ptr<const EmbedContent> embedded_content_from_text(std::string_view text, const ParseOptions& options) {
    return std::make_shared<const EmbedContent>(embed_content_from_text(text, options));
}

bool is_board_embed_target(std::string_view target) { return is_board_embed_path(target); }

std::optional<Embed> parse_wiki_embed(std::string_view line) {
    auto e = parse_note_embed(line);
    if (!e) return std::nullopt;
    return Embed{std::move(e->path), std::move(e->section)};
}

EmbedLayout layout_embedded_note(const LayoutContext& ctx, std::string_view title, std::string_view target, Icon icon,
                                 const std::optional<EmbedSpan>& span, std::optional<std::string> message, float top,
                                 float inset) {
    EmbedLayout card;
    const float w = ctx.available_width - inset;
    card.target = std::string(target);
    card.icon = icon;
    card.message = std::move(message);
    card.title = lay_out_title(ctx, title, w);
    card.width = w;
    card.top = top;
    if (!span || !span->content) {
        card.height = empty_card_height;
        card.empty = 1;
        return card;
    }
    const EmbedContent& content = *span->content;

    // One level deep: no links, no embed cache and no drawn pictures inside the card; inner
    // embed lines still show as (title-only) cards.
    TableLayoutCache tables;
    LayoutContext nested = ctx;
    nested.tables = &tables;
    nested.drawn_blocks = nullptr;
    nested.code_blocks = nullptr;
    nested.highlighter = nullptr;
    if (content.language && ctx.highlighter) {
        nested.code_blocks = embed_highlights(content, *ctx.highlighter).get();
        nested.highlighter = ctx.highlighter;
    }
    nested.link_folder = span->folder;
    nested.links = nullptr;
    nested.embeds = nullptr;
    nested.diagrams = nullptr;
    nested.embed_cards = true;
    nested.first_line_top_space = 0.0f;
    nested.available_width = w - 32.0f;

    const std::uint64_t end = std::min<std::uint64_t>(span->end, content.lines.size());
    float y = 0.0f;
    for (std::uint64_t l = span->first; l < end;) {
        if (y > embed_content_limit) {
            card.truncated = 1;
            break;
        }
        LineLayout laid;
        std::uint64_t next = l + 1;
        if (const BlockGroup* block = column_block_opening(content, l)) {
            laid = layout_column_block(nested, content.text, content.lines, *block, l);
            next = block->close + 1;
        } else {
            laid = layout_blocks(nested, content.text, content.lines, l, true, {});
        }
        if (card.lines.empty()) laid.top_space = 0.0f;
        const float full = line_layout_height(laid).full;
        card.lines.push_back(PlacedLine{std::move(laid), l, y});
        y += full;
        l = next;
    }
    card.height = std::min(y, embed_content_limit) + title_row + card_padding;
    card.empty = 0;
    return card;
}

EmbedLayout layout_embed(const LayoutContext& ctx, const Embed& embed, float top, float inset) {
    const std::string title = title_of(embed);
    const std::string* resolved = nullptr;
    if (ctx.links && !ctx.link_folder.empty()) resolved = resolve_link(*ctx.links, ctx.link_folder, embed.target);
    if (!resolved) return title_only(ctx, title, embed.target, "file", top, inset, false);
    const std::filesystem::path path = *resolved;
    const std::string generic = path.generic_string();

    if (is_board_embed_path(generic) && embed.fragment && embed.fragment->starts_with('^'))
        return board_card(ctx, embed, path, top, inset);
    const bool note = is_note_path(generic);
    if (!note && !embeds_as_listing(path)) return title_only(ctx, title, embed.target, "file", top, inset, true);

    std::shared_ptr<const EmbedContent> content;
    if (ctx.embeds && ctx.fs) content = load_embed(*ctx.embeds, *ctx.fs, path, options_of(ctx));
    const std::string_view icon = content && content->language ? "file-code" : "file";
    if (!content) return title_only(ctx, title, embed.target, icon, top, inset, ctx.embeds == nullptr);
    std::optional<std::string_view> fragment;
    if (embed.fragment) fragment = *embed.fragment;
    const auto range = embed_fragment_lines(*content, fragment);
    if (!range) return title_only(ctx, title, embed.target, icon, top, inset, false);
    EmbedSpan span{content, range->first, range->second, path.parent_path()};
    return layout_embedded_note(ctx, title, embed.target, builtin_icon_or_none(icon), span, std::nullopt, top, inset);
}

EmbedLayout layout_picture(const LayoutContext& ctx, std::string_view target, float top, float inset) {
    const float room = ctx.available_width - inset - 32.0f;
    const PictureState answer = ctx.pictures ? ctx.pictures->picture(target, std::nullopt)
                                             : PictureState{PictureState::Kind::Failed, 0.0f, 0.0f,
                                                            std::string(no_picture_store)};
    FigureLayout f;
    f.picture = answer;
    const bool known = answer.width > 0.0f && answer.height > 0.0f;
    if (answer.kind == PictureState::Kind::Failed) {
        f.width = room;
        f.height = 44.0f;
        f.message = answer.error;
    } else if (known) {
        const float s = std::min({room / answer.width, picture_room / answer.height, 1.0f});
        f.width = answer.width * s;
        f.height = answer.height * s;
        if (answer.kind == PictureState::Kind::Pending) f.message = "A picture, on its way\u2026";
    } else {
        f.width = room;
        f.height = 160.0f;
    }
    f.top = 0.0f;
    f.left = 16.0f;
    f.drawn = 0;

    const std::string_view icon = is_board_embed_target(target)    ? "canvas"
                                  : has_drawing_extension(target) ? "pen"
                                                                  : "image";
    EmbedLayout card =
        layout_embedded_note(ctx, target, target, builtin_icon_or_none(icon), std::nullopt, std::nullopt, top, inset);
    card.height = f.height + 68.0f;
    card.width = ctx.available_width - inset;
    card.figure = std::move(f);
    return card;
}

}  // namespace tavrik::note_layout
