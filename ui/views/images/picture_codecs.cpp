#include "ui/views/images/picture_codecs.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "ui/views/images/picture_frame.h"

namespace tavrik {

namespace {

bool starts(std::span<const std::uint8_t> head, std::string_view sig, std::size_t at = 0) {
    return head.size() >= at + sig.size() && std::memcmp(head.data() + at, sig.data(), sig.size()) == 0;
}

}  // namespace

PictureFormat sniff_picture_format(std::span<const std::uint8_t> head) {
    if (starts(head, "\x89PNG\r\n\x1a\n")) return PictureFormat::Png;
    if (starts(head, "\xff\xd8\xff")) return PictureFormat::Jpeg;
    if (starts(head, "GIF87a") || starts(head, "GIF89a")) return PictureFormat::Gif;
    if (starts(head, "RIFF") && starts(head, "WEBP", 8)) return PictureFormat::WebP;
    if (starts(head, "BM")) return PictureFormat::Bmp;
    if (starts(head, std::string_view("\0\0\1\0", 4))) return PictureFormat::Ico;
    return PictureFormat::Unknown;
}

bool within_picture_limits(std::uint64_t width, std::uint64_t height, std::uint32_t bytes_per_pixel) {
    if (width == 0 || height == 0 || width > picture_side_limit || height > picture_side_limit) return false;
    return width * height * bytes_per_pixel <= picture_memory_limit;
}

std::optional<PictureSize> probe_webp(std::istream& in) {
    // The sizes sit in the first chunk's header, within the first 30 bytes.
    std::uint8_t head[64];
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const auto got = static_cast<std::size_t>(in.gcount());
    WebPBitstreamFeatures f;
    if (WebPGetFeatures(head, got, &f) != VP8_STATUS_OK) return std::nullopt;
    if (!within_picture_limits(static_cast<std::uint64_t>(f.width), static_cast<std::uint64_t>(f.height)))
        return std::nullopt;
    return PictureSize{static_cast<std::uint32_t>(f.width), static_cast<std::uint32_t>(f.height)};
}

std::optional<StraightPixels> decode_webp(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    WebPBitstreamFeatures f;
    if (WebPGetFeatures(data, bytes.size(), &f) != VP8_STATUS_OK) return std::nullopt;
    if (!f.has_animation) {
        if (!within_picture_limits(static_cast<std::uint64_t>(f.width), static_cast<std::uint64_t>(f.height)))
            return std::nullopt;
        StraightPixels out{static_cast<std::uint32_t>(f.width), static_cast<std::uint32_t>(f.height), 4, {}};
        out.bytes.resize(static_cast<std::size_t>(out.width) * out.height * 4);
        if (!WebPDecodeRGBAInto(data, bytes.size(), out.bytes.data(), out.bytes.size(),
                                static_cast<int>(out.width) * 4))
            return std::nullopt;
        return out;
    }
    // An animation: its first frame, composed on its canvas.
    std::optional<std::vector<AnimatedFrame>> frames = decode_webp_frames(bytes, [](const AnimatedFrame&) { return false; });
    if (!frames || frames->empty()) return std::nullopt;
    return std::move(frames->front().image);
}

namespace {

using AnimDecoder = std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)>;

class WebPFrames final : public FrameSequence {
public:
    WebPFrames(std::string bytes, std::uint32_t cw, std::uint32_t ch)
        : bytes_(std::move(bytes)), cw_(cw), ch_(ch), dec_(nullptr, WebPAnimDecoderDelete) {}

    bool open() {
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options)) return false;
        options.color_mode = MODE_RGBA;
        options.use_threads = 0;
        const WebPData whole{reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()};
        dec_.reset(WebPAnimDecoderNew(&whole, &options));
        return dec_ != nullptr;
    }

    FrameStep next() override {
        if (!WebPAnimDecoderHasMoreFrames(dec_.get())) return {};
        std::uint8_t* frame = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(dec_.get(), &frame, &timestamp) || !frame) return {FrameStep::Kind::Error, {}};
        FrameStep step{FrameStep::Kind::Frame, AnimatedFrame{StraightPixels{cw_, ch_, 4, {}}, timestamp - previous_}};
        previous_ = timestamp;
        step.frame.image.bytes.assign(frame, frame + static_cast<std::size_t>(cw_) * ch_ * 4);
        return step;
    }

private:
    std::string bytes_;  // read by `dec_`, so it outlives it
    std::uint32_t cw_, ch_;
    AnimDecoder dec_;
    int previous_ = 0;
};

}  // namespace

std::unique_ptr<FrameSequence> open_webp_frames(std::string bytes) {
    const WebPData whole{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    WebPDemuxer* demux = WebPDemux(&whole);
    if (!demux) return nullptr;
    const std::uint32_t cw = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH);
    const std::uint32_t ch = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
    const bool animated = (WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0;
    WebPDemuxDelete(demux);
    // The canvas of an animation is held as RGBA while its frames are composed.
    if (!animated || !within_picture_limits(cw, ch) || std::uint64_t{cw} * ch * 4 > webp_canvas_limit) return nullptr;
    auto frames = std::make_unique<WebPFrames>(std::move(bytes), cw, ch);
    if (!frames->open()) return nullptr;
    return frames;
}

std::optional<std::vector<AnimatedFrame>> read_frames(FrameSequence& frames_in,
                                                      const std::function<bool(const AnimatedFrame&)>& more) {
    std::vector<AnimatedFrame> frames;
    while (true) {
        FrameStep step = frames_in.next();
        if (step.kind != FrameStep::Kind::Frame) break;
        const bool go_on = more(step.frame);
        frames.push_back(std::move(step.frame));
        if (!go_on) break;
    }
    // A damaged file keeps the frames read before the damage; none read is a failure.
    if (frames.empty()) return std::nullopt;
    return frames;
}

std::optional<std::vector<AnimatedFrame>> decode_webp_frames(std::string_view bytes,
                                                             const std::function<bool(const AnimatedFrame&)>& more) {
    std::unique_ptr<FrameSequence> frames_in = open_webp_frames(std::string(bytes));
    if (!frames_in) return std::nullopt;
    return read_frames(*frames_in, more);
}

}  // namespace tavrik
