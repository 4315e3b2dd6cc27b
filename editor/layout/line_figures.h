#pragma once
// Pictures and video thumbnails below a note line: the picture store is asked through a
// narrow interface and the figure is sized from its answer; a failure shows its text in a
// small box.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "editor/layout/laid_line.h"
#include "editor/layout/layout_context.h"
#include "ui/kit/paint/color32.h"

namespace tavrik::note_layout {

// A PDF page as the picture store answers: ready (with its height to width ratio and the
// document's page count), still rendering, or failed with a reason.
struct PdfPageAnswer {
    PictureState picture;
    float ratio = 0.0f;
    std::uint32_t page_count = 0;
};

// What the picture store knows of a picture without loading it: its natural size and, when
// known, its colour.
struct KnownPicture {
    float width = 0.0f;
    float height = 0.0f;
    std::optional<Color32> colour;
};

class PictureSource {
public:
    virtual ~PictureSource() = default;
    // A picture of the vault, at a requested width when the note gives one.
    virtual PictureState picture(std::string_view vault_path, std::optional<float> width) = 0;
    // A video thumbnail by its checked video id.
    virtual PictureState video_thumbnail(std::string_view video_id) = 0;
    // One page of a PDF of the vault, rendered `pixel_width` pixels wide; a source that renders
    // no PDF pages answers that they aren't in this build.
    virtual PdfPageAnswer pdf_page(std::string_view vault_path, std::uint32_t page_index, float pixel_width);
    // The size a picture is known to have, asked without loading it; none while it is not known.
    virtual std::optional<KnownPicture> known_picture_size(std::string_view) { return std::nullopt; }
    // Changes whenever a known size or colour changes.
    virtual std::uint64_t picture_generation() const { return 0; }
};

inline constexpr std::string_view pdf_pages_not_built = "PDF pages aren't shown in this build";
inline constexpr std::string_view no_picture_store = "Pictures aren't shown here";

// For layouts drawn where the program's picture store is not (tools, benchmarks): every
// picture stays on its way.
class NoPictures final : public PictureSource {
public:
    PictureState picture(std::string_view, std::optional<float>) override { return {}; }
    PictureState video_thumbnail(std::string_view) override { return {}; }
};

// A video id as the thumbnail path takes it: exactly 11 of A-Z, a-z, 0-9, "_" and "-".
bool is_safe_video_id(std::string_view id);

// Figure sizes from an answer; `wrap` is the line's wrap width.
FigureLayout picture_figure(const PictureState& answer, std::optional<float> requested_width,
                            float wrap);
FigureLayout video_figure(const PictureState& answer, std::string link, float wrap);

struct LineFigure {
    FigureLayout figure;
    bool hides_text = false;  // a picture line shows no text when its markers are hidden
};

// The figure of a line that is one picture embed or one video link; none for other lines
// and for video links whose id is not safe to request.
std::optional<LineFigure> picture_line_figure(const LayoutContext& ctx, std::string_view text);

// The page of a line that is one PDF page embed, `wrap` wide at most; none for other lines.
// The page's top is left to the caller.
std::optional<PdfPageLayout> pdf_page_of_line(const LayoutContext& ctx, std::string_view text, float wrap);

// The vault path ("/"-separated, below the root) of the file a media link names, resolved
// through the vault's lookup from the note's folder; none when it names no vault file. The
// file's disk path goes to `disk_path` when given.
std::optional<std::string> media_vault_path(const LayoutContext& ctx, std::string_view target,
                                            std::filesystem::path* disk_path = nullptr);

// The player strip of a line that is one link to a sound or video file, when the context shows
// embeds: the file's name, its vault path and size when the vault has it; none for other lines.
std::optional<PlayerLayout> player_of_line(const LayoutContext& ctx, std::string_view text, float wrap);

}  // namespace tavrik::note_layout
