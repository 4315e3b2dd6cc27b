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

namespace {

class GifFrames final : public FrameSequence {
public:
    GifFrames(std::unique_ptr<std::istream> owned, GifHandle gif, std::uint32_t sw, std::uint32_t sh)
        : owned_(std::move(owned)), gif_(std::move(gif)), sw_(sw), sh_(sh), canvas_(std::size_t{sw} * sh * 4, 0) {}

    FrameStep next() override {
        if (done_) return {};
        GifFileType* gif = gif_.get();
        while (true) {
            GifRecordType record = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif, &record) == GIF_ERROR) return fail();
            if (record == TERMINATE_RECORD_TYPE) {
                done_ = true;
                return {};
            }
            if (record == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* ext = nullptr;
                if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return fail();
                if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) DGifExtensionToGCB(ext[0], ext + 1, &control_);
                while (ext)
                    if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return fail();
                continue;
            }
            if (record != IMAGE_DESC_RECORD_TYPE) return fail();
            if (DGifGetImageDesc(gif) == GIF_ERROR) return fail();
            const GifImageDesc desc = gif->Image;
            if (control_.DisposalMode == DISPOSE_PREVIOUS) before_ = canvas_;
            if (!draw_image(gif, control_, canvas_)) return fail();
            FrameStep step{FrameStep::Kind::Frame, AnimatedFrame{StraightPixels{sw_, sh_, 4, canvas_}, control_.DelayTime * 10}};
            dispose(gif, control_.DisposalMode, before_, canvas_, desc);
            control_ = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
            return step;
        }
    }

private:
    FrameStep fail() {
        done_ = true;
        return {FrameStep::Kind::Error, {}};
    }

    std::unique_ptr<std::istream> owned_;  // read by `gif_`, so it outlives it
    GifHandle gif_;
    std::uint32_t sw_, sh_;
    std::vector<std::uint8_t> canvas_, before_;
    GraphicsControlBlock control_{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    bool done_ = false;
};

}  // namespace

std::unique_ptr<FrameSequence> open_gif_frames(std::unique_ptr<std::istream> owned, std::istream& in,
                                               std::uint64_t screen_limit) {
    GifHandle gif = open_gif(in);
    if (!gif) return nullptr;
    const std::uint64_t sw = static_cast<std::uint64_t>(std::max(gif->SWidth, 0));
    const std::uint64_t sh = static_cast<std::uint64_t>(std::max(gif->SHeight, 0));
    if (!within_picture_limits(sw, sh) || sw * sh > screen_limit) return nullptr;
    return std::make_unique<GifFrames>(std::move(owned), std::move(gif), static_cast<std::uint32_t>(sw),
                                       static_cast<std::uint32_t>(sh));
}

std::optional<std::vector<AnimatedFrame>> decode_gif(std::istream& in, const std::function<bool(const AnimatedFrame&)>& more) {
    std::unique_ptr<FrameSequence> frames_in = open_gif_frames(nullptr, in, picture_memory_limit / 4);
    if (!frames_in) return std::nullopt;
    return read_frames(*frames_in, more);
}

}  // namespace tavrik
