// GIF through giflib, record by record from the stream (never the whole file slurped), with
// the frames composed onto the logical screen here: disposal and transparency by hand.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "ui/views/images/picture_codecs.h"
#include "ui/views/images/picture_frame.h"

namespace tavrik {

namespace {

int gif_from_stream(GifFileType* gif, GifByteType* data, int length) {
    auto* in = static_cast<std::istream*>(gif->UserData);
    in->read(reinterpret_cast<char*>(data), length);
    return static_cast<int>(in->gcount());
}

struct GifClose {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifClose>;

GifHandle open_gif(std::istream& in) {
    int error = 0;
    return GifHandle(DGifOpen(&in, gif_from_stream, &error));
}

// One image record drawn onto the canvas; false on damaged data.
bool draw_image(GifFileType* gif, const GraphicsControlBlock& control, std::vector<std::uint8_t>& canvas) {
    const GifImageDesc& d = gif->Image;
    const std::uint32_t sw = static_cast<std::uint32_t>(gif->SWidth), sh = static_cast<std::uint32_t>(gif->SHeight);
    if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) return false;
    const auto fw = static_cast<std::uint32_t>(d.Width), fh = static_cast<std::uint32_t>(d.Height);
    if (std::uint64_t{fw} * fh > gif_frame_pixel_limit) return false;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || !map->Colors) return false;
    std::vector<GifPixelType> line(fw);
    auto put_row = [&](std::uint32_t row) {
        const std::uint32_t y = static_cast<std::uint32_t>(d.Top) + row;
        if (y >= sh) return;
        for (std::uint32_t i = 0; i < fw; ++i) {
            const std::uint32_t x = static_cast<std::uint32_t>(d.Left) + i;
            if (x >= sw) break;
            const int index = line[i];
            if (index == control.TransparentColor || index >= map->ColorCount) continue;
            std::uint8_t* p = canvas.data() + (static_cast<std::size_t>(y) * sw + x) * 4;
            p[0] = map->Colors[index].Red, p[1] = map->Colors[index].Green, p[2] = map->Colors[index].Blue, p[3] = 255;
        }
    };
    if (d.Interlace) {
        static constexpr std::uint32_t start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (std::uint32_t row = start[pass]; row < fh; row += step[pass]) {
                if (DGifGetLine(gif, line.data(), static_cast<int>(fw)) == GIF_ERROR) return false;
                put_row(row);
            }
    } else {
        for (std::uint32_t row = 0; row < fh; ++row) {
            if (DGifGetLine(gif, line.data(), static_cast<int>(fw)) == GIF_ERROR) return false;
            put_row(row);
        }
    }
    return true;
}

void dispose(const GifFileType* gif, int disposal, const std::vector<std::uint8_t>& before, std::vector<std::uint8_t>& canvas,
             const GifImageDesc& d) {
    if (disposal == DISPOSE_PREVIOUS) {
        canvas = before;
    } else if (disposal == DISPOSE_BACKGROUND) {
        const auto sw = static_cast<std::uint32_t>(gif->SWidth), sh = static_cast<std::uint32_t>(gif->SHeight);
        for (std::uint32_t y = static_cast<std::uint32_t>(d.Top); y < std::min<std::uint32_t>(sh, d.Top + d.Height); ++y)
            for (std::uint32_t x = static_cast<std::uint32_t>(d.Left); x < std::min<std::uint32_t>(sw, d.Left + d.Width); ++x)
                std::memset(canvas.data() + (static_cast<std::size_t>(y) * sw + x) * 4, 0, 4);
    }
}

}  // namespace

std::optional<PictureSize> probe_gif(std::istream& in) {
    char head[10];
    in.read(head, sizeof head);
    if (in.gcount() != sizeof head) return std::nullopt;
    const auto u = [&](int i) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(head[i])); };
    const std::uint32_t w = u(6) | u(7) << 8, h = u(8) | u(9) << 8;
    if (!within_picture_limits(w, h)) return std::nullopt;
    return PictureSize{w, h};
}

std::optional<std::vector<AnimatedFrame>> decode_gif(std::istream& in, const std::function<bool(const AnimatedFrame&)>& more) {
    GifHandle gif = open_gif(in);
    if (!gif) return std::nullopt;
    const std::uint64_t sw = static_cast<std::uint64_t>(std::max(gif->SWidth, 0));
    const std::uint64_t sh = static_cast<std::uint64_t>(std::max(gif->SHeight, 0));
    if (!within_picture_limits(sw, sh)) return std::nullopt;
    std::vector<std::uint8_t> canvas(sw * sh * 4, 0), before;
    std::vector<AnimatedFrame> frames;
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    while (true) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) break;
        if (record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) break;
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) DGifExtensionToGCB(ext[0], ext + 1, &control);
            bool damaged = false;
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) {
                    damaged = true;
                    break;
                }
            }
            if (damaged) break;
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) break;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) break;
        const GifImageDesc desc = gif->Image;
        if (control.DisposalMode == DISPOSE_PREVIOUS) before = canvas;
        if (!draw_image(gif.get(), control, canvas)) break;
        AnimatedFrame frame{StraightPixels{static_cast<std::uint32_t>(sw), static_cast<std::uint32_t>(sh), 4, canvas},
                       control.DelayTime * 10};
        const bool go_on = more(frame);
        frames.push_back(std::move(frame));
        if (!go_on) return frames;
        dispose(gif.get(), control.DisposalMode, before, canvas, desc);
        control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
    // A damaged file keeps the frames read before the damage; none read is a failure.
    if (frames.empty()) return std::nullopt;
    return frames;
}

}  // namespace tavrik
