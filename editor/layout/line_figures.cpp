#include "editor/layout/line_figures.h"

#include <algorithm>

#include "core/markdown/embeds.h"
#include "core/markdown/unicode_text.h"

namespace tavrik::note_layout {

namespace {

constexpr std::string_view picture_on_its_way = "A picture, on its way\u2026";
constexpr std::string_view video_message = "A YouTube video: click to watch it";

}  // namespace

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
    if (auto embed = parse_picture_embed(text))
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

}  // namespace tavrik::note_layout
