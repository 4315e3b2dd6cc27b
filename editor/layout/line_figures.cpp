#include "editor/layout/line_figures.h"

#include <algorithm>

#include "core/markdown/embeds.h"
#include "core/markdown/file_kinds.h"
#include "core/markdown/links.h"
#include "core/markdown/unicode_text.h"
#include "core/vault/link_lookup.h"
#include "editor/embeds/embed_cache.h"
#include "fs/vault_path.h"

namespace tavrik::note_layout {

namespace {

constexpr std::string_view picture_on_its_way = "A picture, on its way\u2026";
constexpr std::string_view video_message = "A YouTube video: click to watch it";

}  // namespace

PdfPageAnswer PictureSource::pdf_page(std::string_view, std::uint32_t, float) {
    return {{PictureState::Kind::Failed, 0.0f, 0.0f, std::string(pdf_pages_not_built)}, 0.0f, 0};
}

bool is_safe_video_id(std::string_view id) {
    if (id.size() != 11) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

FigureLayout picture_figure(const PictureState& answer, std::optional<float> requested_width,
                            float wrap) {
    FigureLayout f;
    f.picture = answer;
    const bool known = answer.width > 0.0f && answer.height > 0.0f;
    if (answer.kind == PictureState::Kind::Failed) {
        f.width = std::min(wrap, 380.0f);
        f.height = 44.0f;
        f.message = answer.error;
    } else if (known) {
        float base = requested_width ? std::max(*requested_width, 16.0f) : answer.width;
        float g = std::min(std::min(base, wrap) / answer.width, 520.0f / answer.height);
        f.width = answer.width * g;
        f.height = answer.height * g;
        if (answer.kind == PictureState::Kind::Pending) f.message = std::string(picture_on_its_way);
    } else {
        f.height = 160.0f;
        f.width = requested_width ? std::min(std::max(*requested_width, 16.0f), wrap) : wrap;
        if (answer.kind == PictureState::Kind::Pending) f.message = std::string(picture_on_its_way);
    }
    return f;
}

FigureLayout video_figure(const PictureState& answer, std::string link, float wrap) {
    FigureLayout f;
    f.picture = answer;
    f.link = std::move(link);
    f.width = std::min(wrap, 480.0f);
    switch (answer.kind) {
        case PictureState::Kind::Ready:
            f.height = f.width * answer.height / std::max(answer.width, 1.0f);
            break;
        case PictureState::Kind::Pending: f.height = f.width * 9.0f / 16.0f; break;
        case PictureState::Kind::Failed:
            f.width = std::min(wrap, 380.0f);
            f.height = 44.0f;
            f.message = std::string(video_message);
            break;
    }
    return f;
}

std::optional<LineFigure> picture_line_figure(const LayoutContext& ctx, std::string_view text) {
    if (!ctx.pictures) return std::nullopt;
    const float wrap = ctx.available_width;
    if (auto embed = parse_embed_line(text))
        return LineFigure{
            picture_figure(ctx.pictures->picture(embed->path, embed->width), embed->width, wrap),
            true};
    if (auto video = parse_video_line(mdtext::trim_white(text))) {
        if (!is_safe_video_id(video->id)) return std::nullopt;
        return LineFigure{video_figure(ctx.pictures->video_thumbnail(video->id), video->url, wrap),
                          false};
    }
    return std::nullopt;
}

std::optional<PdfPageLayout> pdf_page_of_line(const LayoutContext& ctx, std::string_view text, float wrap) {
    if (!ctx.pictures) return std::nullopt;
    auto pdf = parse_pdf_embed(text);
    if (!pdf) return std::nullopt;
    PdfPageLayout out;
    out.path = pdf->path;
    float w = pdf->width ? std::min(std::max(*pdf->width, 120.0f), wrap) : wrap;
    std::uint32_t index = pdf->page > 0 ? pdf->page - 1 : 0;
    auto ask = [&] { return ctx.pictures->pdf_page(out.path, index, w * ctx.pixels_per_point); };
    PdfPageAnswer answer = ask();
    if (answer.page_count > 0 && index >= answer.page_count) {
        index = answer.page_count - 1;
        answer = ask();
    }
    if (answer.picture.kind == PictureState::Kind::Ready) {
        // No page is drawn taller than 1600 points.
        const float tallest = 1600.0f / std::max(answer.ratio, 0.001f);
        if (tallest < w - 1.0f) {
            w = tallest;
            answer = ask();
        }
    }
    switch (answer.picture.kind) {
        case PictureState::Kind::Ready:
            out.picture_height = answer.ratio * w;
            out.shown = 1;
            out.has_picture = 1;
            break;
        case PictureState::Kind::Pending: out.picture_height = w * 1.2941177f; break;
        case PictureState::Kind::Failed:
            w = std::min(wrap, 380.0f);
            out.picture_height = 44.0f;
            out.message = answer.picture.error;
            break;
    }
    out.width = w;
    out.page_index = index;
    out.page_count = answer.page_count;
    out.picture = std::move(answer.picture);
    out.header = ctx.embeds ? 1 : 0;
    out.height = out.picture_height + (out.header ? 36.0f : 0.0f);
    return out;
}

std::optional<std::string> media_vault_path(const LayoutContext& ctx, std::string_view target,
                                            std::filesystem::path* disk_path) {
    // Web addresses are not vault files, whatever their last component is called.
    if (!ctx.links || ctx.link_folder.empty() || target.find("://") != std::string_view::npos)
        return std::nullopt;
    const std::string* resolved = resolve_link(*ctx.links, ctx.link_folder, target);
    if (!resolved) return std::nullopt;
    auto vault = vault_path_of(ctx.links->root, *resolved);
    if (!vault) return std::nullopt;
    if (disk_path) *disk_path = *resolved;
    return vault;
}

std::optional<PlayerLayout> player_of_line(const LayoutContext& ctx, std::string_view text, float wrap) {
    if (!ctx.embeds) return std::nullopt;
    auto media = parse_media_embed(text);
    if (!media) return std::nullopt;
    PlayerLayout out;
    out.width = std::min(wrap, 560.0f * std::max(ctx.zoom, 1.0f));
    out.height = 64.0f;
    out.video = media->kind == MediaKind::Video;

    const std::string_view target = std::string_view(media->path).substr(0, media->path.find('#'));
    std::string name = percent_decode(target);
    std::replace(name.begin(), name.end(), '\\', '/');
    out.title = std::string(file_name_of(name));
    if (out.title.empty()) out.title = name;

    // Only a file the vault's lookup resolves is named to the player: never a path as written.
    std::filesystem::path disk;
    out.path = media_vault_path(ctx, target, &disk);
    if (out.path && ctx.fs) out.size = embedded_file_size(*ctx.embeds, *ctx.fs, disk);
    return out;
}

}  // namespace tavrik::note_layout
