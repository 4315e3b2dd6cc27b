#include "ui/views/images/picture_animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fs/fs.h"
#include "ui/views/images/fit_picture.h"

namespace tavrik {

double frame_delay_seconds(int milliseconds) { return milliseconds < 20 ? 0.1 : milliseconds / 1000.0; }

namespace {

std::uint32_t le16(std::string_view b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8;
}
std::uint32_t le24(std::string_view b, std::size_t at) {
    return le16(b, at) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 16;
}
std::uint32_t le32(std::string_view b, std::size_t at) {
    return le24(b, at) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

// Skips sub-blocks (a length byte, that many bytes) up to the zero length; false past the end.
bool skip_sub_blocks(std::string_view b, std::size_t& at) {
    while (true) {
        if (at >= b.size()) return false;
        const std::size_t n = static_cast<std::uint8_t>(b[at++]);
        if (n == 0) return true;
        at += n;
    }
}

std::optional<AnimationCount> count_gif(std::string_view b) {
    if (b.size() < 13 || (b.substr(0, 6) != "GIF87a" && b.substr(0, 6) != "GIF89a")) return std::nullopt;
    AnimationCount c{0, le16(b, 6), le16(b, 8)};
    const auto table = [](std::uint8_t packed) -> std::size_t {
        return packed & 0x80 ? 3u * (std::size_t{1} << ((packed & 7) + 1)) : 0u;
    };
    std::size_t at = 13 + table(static_cast<std::uint8_t>(b[10]));
    while (at < b.size()) {
        const auto block = static_cast<std::uint8_t>(b[at]);
        if (block == 0x21) {
            at += 2;
            if (!skip_sub_blocks(b, at)) return std::nullopt;
        } else if (block == 0x2C) {
            if (at + 10 > b.size()) return std::nullopt;
            at += 10 + table(static_cast<std::uint8_t>(b[at + 9])) + 1;
            if (!skip_sub_blocks(b, at)) return std::nullopt;
            ++c.frames;
        } else if (block == 0x3B) {
            return c;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<AnimationCount> count_webp(std::string_view b) {
    if (b.size() < 20 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WEBP") return std::nullopt;
    AnimationCount c;
    bool canvas = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string_view code = b.substr(at, 4);
        const std::uint64_t length = le32(b, at + 4);
        const std::size_t payload = at + 8;
        if (code == "ANMF") ++c.frames;
        if (code == "VP8X" && length >= 10 && payload + 10 <= b.size()) {
            c.width = 1 + le24(b, payload + 4);
            c.height = 1 + le24(b, payload + 7);
            canvas = true;
        }
        const std::uint64_t next = payload + length + (length & 1);
        if (next > b.size()) break;
        at = static_cast<std::size_t>(next);
    }
    if (!canvas) return std::nullopt;
    return c;
}

// A frame as it is shown: fitted, premultiplied, its delay converted; the swatches of the
// first are taken from its straight pixels.
PictureFrame shown_frame(const AnimatedFrame& f, std::optional<Swatches>* swatches) {
    StraightPixels fitted = fit_straight(f.image);
    if (swatches) *swatches = extract_swatches(fitted.bytes);
    return {premultiplied(std::move(fitted)), frame_delay_seconds(f.delay_ms)};
}

DecodedPicture streamed(PictureFrame first, AnimationFormat format, std::optional<Swatches> swatches) {
    DecodedPicture out;
    out.kind = DecodedPicture::Kind::Streamed;
    out.format = format;
    out.frames.push_back(std::move(first));
    out.first_swatches = std::move(swatches);
    return out;
}

std::variant<DecodedPicture, NotAnimated> hold_frames(Fs& fs, std::string_view path, AnimationFormat format) {
    std::unique_ptr<FrameSequence> frames = open_frame_decoder(fs, path, format);
    if (!frames) return NotAnimated{};
    DecodedPicture out;
    out.kind = DecodedPicture::Kind::Frames;
    std::uint64_t pixels = 0;
    while (true) {
        FrameStep step = frames->next();
        if (step.kind == FrameStep::Kind::Error) return NotAnimated{};
        if (step.kind == FrameStep::Kind::End) break;
        const FittedSize size = fitted_size(step.frame.image.width, step.frame.image.height);
        const std::uint64_t more = std::uint64_t{size.width} * size.height;
        if (out.frames.size() >= held_frame_limit || pixels + more > held_pixel_limit) {
            if (out.frames.empty()) return NotAnimated{};
            return streamed(std::move(out.frames.front()), format, std::move(out.first_swatches));
        }
        pixels += more;
        out.frames.push_back(shown_frame(step.frame, out.frames.empty() ? &out.first_swatches : nullptr));
    }
    if (out.frames.size() < 2) return NotAnimated{};
    return out;
}

}  // namespace

std::optional<AnimationCount> count_animation(std::string_view bytes, AnimationFormat format) {
    return format == AnimationFormat::Gif ? count_gif(bytes) : count_webp(bytes);
}

std::unique_ptr<FrameSequence> open_frame_decoder(Fs& fs, std::string_view path, AnimationFormat format) {
    if (format == AnimationFormat::Gif) {
        FsResult<std::unique_ptr<std::istream>> opened = fs.open_read(path);
        if (!opened || !*opened) return nullptr;
        std::istream& in = **opened;
        return open_gif_frames(std::move(*opened), in, gif_screen_limit);
    }
    // libwebp composes from the whole file in memory; past the whole-read limit it is refused.
    FsResult<FsMeta> meta = fs.metadata(path);
    if (!meta || meta->len > whole_read_limit) return nullptr;
    FsResult<std::string> bytes = fs.read(path);
    if (!bytes || bytes->size() > whole_read_limit) return nullptr;
    return open_webp_frames(std::move(*bytes));
}

std::variant<DecodedPicture, NotAnimated> decode_animation(Fs& fs, std::string_view path, AnimationFormat format) {
    std::optional<AnimationCount> count;
    {
        FsResult<FsMeta> meta = fs.metadata(path);
        if (meta && meta->len <= whole_read_limit)
            if (FsResult<std::string> bytes = fs.read(path)) count = count_animation(*bytes, format);
    }
    if (count) {
        if (count->frames < 2) return NotAnimated{};
        const FittedSize size = fitted_size(std::max<std::uint32_t>(count->width, 1), std::max<std::uint32_t>(count->height, 1));
        const std::uint64_t pixels = count->frames * size.width * std::uint64_t{size.height};
        if (count->frames > held_frame_limit || pixels > held_pixel_limit) {
            std::unique_ptr<FrameSequence> frames = open_frame_decoder(fs, path, format);
            if (!frames) return NotAnimated{};
            FrameStep first = frames->next();
            if (first.kind != FrameStep::Kind::Frame) return NotAnimated{};
            std::optional<Swatches> swatches;
            PictureFrame shown = shown_frame(first.frame, &swatches);
            return streamed(std::move(shown), format, std::move(swatches));
        }
    }
    return hold_frames(fs, path, format);
}

FrameSender& FrameSender::operator=(FrameSender&& other) noexcept {
    if (this != &other) {
        release();
        state_ = std::move(other.state_);
    }
    return *this;
}
FrameSender::~FrameSender() { release(); }

void FrameSender::release() {
    if (!state_) return;
    {
        std::lock_guard guard(state_->lock);
        state_->sender_alive = false;
    }
    state_->changed.notify_all();
    state_.reset();
}

bool FrameSender::send(PictureFrame frame) {
    if (!state_) return false;
    {
        std::unique_lock guard(state_->lock);
        state_->changed.wait(guard, [&] { return !state_->receiver_alive || state_->queue.size() < state_->capacity; });
        if (!state_->receiver_alive) return false;
        state_->queue.push_back(std::move(frame));
    }
    state_->changed.notify_all();
    return true;
}

FrameReceiver& FrameReceiver::operator=(FrameReceiver&& other) noexcept {
    if (this != &other) {
        release();
        state_ = std::move(other.state_);
    }
    return *this;
}
FrameReceiver::~FrameReceiver() { release(); }

void FrameReceiver::release() {
    if (!state_) return;
    std::deque<PictureFrame> dropped;
    {
        std::lock_guard guard(state_->lock);
        state_->receiver_alive = false;
        dropped.swap(state_->queue);
    }
    state_->changed.notify_all();
    state_.reset();
}

std::optional<PictureFrame> FrameReceiver::try_recv() {
    if (!state_) return std::nullopt;
    std::optional<PictureFrame> out;
    {
        std::lock_guard guard(state_->lock);
        if (state_->queue.empty()) return std::nullopt;
        out = std::move(state_->queue.front());
        state_->queue.pop_front();
    }
    state_->changed.notify_all();
    return out;
}

bool FrameReceiver::over() const {
    if (!state_) return true;
    std::lock_guard guard(state_->lock);
    return !state_->sender_alive && state_->queue.empty();
}

std::pair<FrameSender, FrameReceiver> make_frame_channel() {
    auto state = std::make_shared<frame_channel_detail::State>();
    return {FrameSender(state), FrameReceiver(state)};
}

void stream_frames(Fs& fs, std::string_view path, AnimationFormat format, FrameSender& out) {
    for (bool first_pass = true;; first_pass = false) {
        std::unique_ptr<FrameSequence> frames = open_frame_decoder(fs, path, format);
        if (!frames) return;
        // The first pass skips the frame already on screen; one that can't be skipped ends the pass.
        const bool go = !first_pass || frames->next().kind == FrameStep::Kind::Frame;
        std::size_t sent = 0;
        if (go) {
            while (true) {
                FrameStep step = frames->next();
                if (step.kind == FrameStep::Kind::Error) return;
                if (step.kind == FrameStep::Kind::End) break;
                if (!out.send(shown_frame(step.frame, nullptr))) return;
                ++sent;
            }
        }
        frames.reset();
        if (!first_pass && sent == 0) return;
    }
}

void frame_stream_thread(std::shared_ptr<Fs> fs, std::string path, AnimationFormat format, FrameSender out) {
    stream_frames(*fs, path, format, out);
}

double animation_repaint_wait(double now, double until_change) {
    const double d = std::max(until_change, animation_repaint_grid);
    const double target = std::ceil((now + d) / animation_repaint_grid - 0.000001) * animation_repaint_grid;
    return target - now;
}

}  // namespace tavrik
