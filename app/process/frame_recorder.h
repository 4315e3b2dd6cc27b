#pragma once
// Records what a window draws as numbered PNG pictures on a fixed clock of 60 frames a
// second, then prints a summary and asks the window to close. Twenty frames warm up first;
// then one screenshot is asked for at a time and saved when it arrives. The first picture
// fixes the size: a picture of another size is dropped uncounted. A picture that can't be
// written is reported and counted, so a recording always ends.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "shared/result.h"

namespace tavrik {

class GuiContext;
struct RawInput;
struct WindowFrame;

inline constexpr std::uint32_t kRecordedFrames = 367;
inline constexpr double kRecordingRate = 60.0;

struct FrameRecorder {
    std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
    std::filesystem::path folder;
    std::uint32_t limit = kRecordedFrames;
    std::uint32_t saved = 0;
    std::uint32_t warm_up = 20;
    bool pending = false;
    bool done = false;
};

// Makes the folder and its parents; the system's error text when that fails.
Result<FrameRecorder> make_frame_recorder(const std::filesystem::path& folder);

// At the start of every frame, before the GUI sees the input: saves the screenshots that
// arrived and sets the frame's clock to saved / 60 seconds.
void record_input(FrameRecorder& recorder, RawInput& input);
// Every frame, after the plugin pump: asks for the next screenshot, or ends the recording.
void record_frame(FrameRecorder& recorder, GuiContext& gui, WindowFrame& frame);

// "frame_00042.png".
std::string recorded_frame_name(std::uint32_t number);

}  // namespace tavrik
