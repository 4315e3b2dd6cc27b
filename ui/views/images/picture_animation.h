#pragma once
// Animated GIF and WebP pictures. A small animation is held in memory, every frame composed,
// scaled and timed, up to 300 frames and 16,777,216 scaled pixels; a longer or larger one keeps
// only its first frame, and a frame stream thread decodes the rest from the file again and
// again, handing frames over a channel of two as the screen takes them. And the one repaint
// grid every animation on screen shares.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "ui/views/images/picture_codecs.h"
#include "ui/views/images/picture_frame.h"

namespace tavrik {

class Fs;

inline constexpr std::size_t held_frame_limit = 300;
inline constexpr std::uint64_t held_pixel_limit = 16'777'216;
inline constexpr std::uint64_t gif_screen_limit = 16'777'216;
inline constexpr std::size_t frame_channel_capacity = 2;
inline constexpr double animation_repaint_grid = 0.05;

// A delay under 20 ms (none included) plays as 0.1 s.
double frame_delay_seconds(int milliseconds);

// The file is no animation to hold or stream: decode it as a still picture.
struct NotAnimated {
    friend bool operator==(NotAnimated, NotAnimated) = default;
};

// `Frames` (two or more) or `Streamed` (the first frame), or NotAnimated.
std::variant<DecodedPicture, NotAnimated> decode_animation(Fs& fs, std::string_view path, AnimationFormat format);

// Frames and canvas of an animation, counted from its block structure without decoding pixels.
struct AnimationCount {
    std::uint64_t frames = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const AnimationCount&, const AnimationCount&) = default;
};
std::optional<AnimationCount> count_animation(std::string_view bytes, AnimationFormat format);

// The file's frames composed on the whole canvas, under the decoder limits; none when it
// can't be opened or passes them.
std::unique_ptr<FrameSequence> open_frame_decoder(Fs& fs, std::string_view path, AnimationFormat format);

// The channel a frame stream hands its frames over: at most two wait in it, and the sender
// waits while it is full. Either side sees the other go.
namespace frame_channel_detail {
struct State {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<PictureFrame> queue;
    std::size_t capacity = frame_channel_capacity;
    bool receiver_alive = true;
    bool sender_alive = true;
};
}  // namespace frame_channel_detail

class FrameSender {
public:
    FrameSender() = default;
    explicit FrameSender(std::shared_ptr<frame_channel_detail::State> s) : state_(std::move(s)) {}
    FrameSender(FrameSender&&) noexcept = default;
    FrameSender& operator=(FrameSender&& other) noexcept;
    ~FrameSender();
    // Waits while the channel is full; false (the frame dropped) once the receiver is gone.
    bool send(PictureFrame frame);

private:
    void release();
    std::shared_ptr<frame_channel_detail::State> state_;
};

class FrameReceiver {
public:
    FrameReceiver() = default;
    explicit FrameReceiver(std::shared_ptr<frame_channel_detail::State> s) : state_(std::move(s)) {}
    FrameReceiver(FrameReceiver&&) noexcept = default;
    FrameReceiver& operator=(FrameReceiver&& other) noexcept;
    ~FrameReceiver();
    // Never waits.
    std::optional<PictureFrame> try_recv();
    // The sender is gone and nothing is left.
    bool over() const;

private:
    void release();
    std::shared_ptr<frame_channel_detail::State> state_;
};

std::pair<FrameSender, FrameReceiver> make_frame_channel();

// Sends the file's frames, pass after pass from its first frame (the first pass skips the
// frame already shown), until the receiver goes, a frame is damaged, or a pass sends nothing.
void stream_frames(Fs& fs, std::string_view path, AnimationFormat format, FrameSender& out);
// The body of a streamed animation's thread: `stream_frames`, then everything it was given
// is dropped.
void frame_stream_thread(std::shared_ptr<Fs> fs, std::string path, AnimationFormat format, FrameSender out);

// The wait until the repaint that shows an animation's next frame: the first point of the
// 0.05 s grid at least max(`until_change`, 0.05) seconds after `now`.
double animation_repaint_wait(double now, double until_change);

}  // namespace tavrik
