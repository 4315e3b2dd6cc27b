#include "ui/views/images/picture_decode.h"

#include <array>

#include "fs/fs.h"
#include "shared/ascii_upper.h"
#include "ui/views/images/avif/avif_decode.h"
#include "ui/views/images/file_previews.h"
#include "ui/views/images/picture_animation.h"

namespace tavrik {

namespace {

constexpr std::size_t sniff_bytes = 64;

std::string upper_extension(std::string_view path) {
    const std::string_view name = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    return ascii_uppercase(name.substr(dot + 1));
}

std::optional<std::array<std::uint8_t, sniff_bytes>> read_head(std::istream& in, std::size_t& got) {
    std::array<std::uint8_t, sniff_bytes> head{};
    in.read(reinterpret_cast<char*>(head.data()), sniff_bytes);
    if (in.bad()) return std::nullopt;
    got = static_cast<std::size_t>(in.gcount());
    return head;
}

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

bool avif_brand(std::span<const std::uint8_t> b, std::size_t at) {
    const std::string_view brand(reinterpret_cast<const char*>(b.data() + at), 4);
    return brand == "avif" || brand == "avis";
}

std::optional<StraightPixels> decode_still(PictureFormat format, std::istream& in) {
    switch (format) {
        case PictureFormat::Png: return decode_png(in);
        case PictureFormat::Jpeg: return decode_jpeg(in);
        case PictureFormat::Bmp: return decode_bmp(in);
        case PictureFormat::Ico: return decode_ico(in);
        default: return std::nullopt;
    }
}

}  // namespace

bool is_avif_head(std::span<const std::uint8_t> head) {
    if (head.size() < 8 || std::string_view(reinterpret_cast<const char*>(head.data() + 4), 4) != "ftyp") return false;
    if (head.size() >= 12 && avif_brand(head, 8)) return true;
    const std::uint32_t box = be32(head, 0);
    if (box < 16 || head.size() < 16) return false;
    const std::size_t end = std::min<std::size_t>(box, head.size()) / 4 * 4;
    for (std::size_t at = 16; at + 4 <= end; at += 4)
        if (avif_brand(head, at)) return true;
    return false;
}

std::optional<PictureSize> probe_picture_size(Fs& fs, std::string_view path) {
    FsResult<std::unique_ptr<std::istream>> opened = fs.open_read(path);
    if (!opened || !*opened) return std::nullopt;
    std::istream& in = **opened;
    std::size_t got = 0;
    std::optional<std::array<std::uint8_t, sniff_bytes>> head = read_head(in, got);
    if (!head) return std::nullopt;
    in.clear();
    in.seekg(0);
    if (!in) return std::nullopt;
    switch (sniff_picture_format(std::span(head->data(), got))) {
        case PictureFormat::Png: return probe_png(in);
        case PictureFormat::Jpeg: return probe_jpeg(in);
        case PictureFormat::Gif: return probe_gif(in);
        case PictureFormat::WebP: return probe_webp(in);
        case PictureFormat::Bmp: return probe_bmp(in);
        case PictureFormat::Ico: return probe_ico(in);
        case PictureFormat::Unknown: return std::nullopt;
    }
    return std::nullopt;
}

DecodedPicture decode_picture_file(Fs& fs, std::string_view path) {
    const std::string ext = upper_extension(path);
    if (ext == "EXCALIDRAW") return decode_drawing_preview(fs, path);
    if (ext == "CANVAS") return decode_board_preview(fs, path);
    if (ext == "SVG") return decode_svg_picture(fs, path);

    FsResult<std::unique_ptr<std::istream>> opened = fs.open_read(path);
    if (!opened || !*opened) return DecodedPicture::failed(couldnt_read_image);
    FsResult<FsMeta> meta = fs.metadata(path);
    const bool too_large = meta && meta->len > whole_read_limit;
    std::size_t got = 0;
    std::optional<std::array<std::uint8_t, sniff_bytes>> head = read_head(**opened, got);
    if (!head) return DecodedPicture::failed(couldnt_read_image);
    const std::span<const std::uint8_t> first(head->data(), got);

    if (is_avif_head(first) || ext == "AVIF") {
        if (too_large) return DecodedPicture::failed(image_too_large);
        FsResult<std::string> bytes = fs.read(path);
        if (!bytes) return DecodedPicture::failed(couldnt_read_image);
        return decode_avif(*bytes);
    }

    opened = fs.open_read(path);
    if (!opened || !*opened) return DecodedPicture::failed(couldnt_read_image);
    std::istream& in = **opened;
    const PictureFormat format = sniff_picture_format(first);
    if (format == PictureFormat::Gif || format == PictureFormat::WebP) {
        const AnimationFormat kind = format == PictureFormat::Gif ? AnimationFormat::Gif : AnimationFormat::WebP;
        std::variant<DecodedPicture, NotAnimated> animation = decode_animation(fs, path, kind);
        if (DecodedPicture* moving = std::get_if<DecodedPicture>(&animation)) return std::move(*moving);
    }
    std::optional<StraightPixels> still;
    if (format == PictureFormat::Gif) {
        std::optional<std::vector<AnimatedFrame>> first_frame = decode_gif(in, [](const AnimatedFrame&) { return false; });
        if (first_frame) still = std::move(first_frame->front().image);
    } else if (format == PictureFormat::WebP) {
        // WebP is read whole; a file past the whole-read limit is a failed read.
        if (too_large) return DecodedPicture::failed(couldnt_read_image);
        FsResult<std::string> bytes = fs.read(path);
        if (!bytes) return DecodedPicture::failed(couldnt_read_image);
        still = decode_webp(*bytes);
    } else {
        still = decode_still(format, in);
    }
    if (!still) return DecodedPicture::failed(unsupported_image);
    StraightPixels fitted = fit_straight(*still);
    Swatches swatches = extract_swatches(fitted.bytes);
    DecodedPicture out = DecodedPicture::still(premultiplied(std::move(fitted)));
    out.first_swatches = std::move(swatches);
    return out;
}

}  // namespace tavrik
