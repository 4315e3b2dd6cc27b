#include "app/process/frame_recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/png_encode.h"
#include "ui/kit/window/window.h"

namespace tavrik {
namespace {

Result<void> write_png(const std::filesystem::path& path, const Screenshot& shot) {
    // Every frame is encoded inside a frame: the quickest compression keeps the recording moving.
    const std::optional<std::string> bytes = encode_png(static_cast<std::uint32_t>(shot.width),
                                                        static_cast<std::uint32_t>(shot.height), shot.rgba, PngEffort::Fast);
    if (!bytes) return make_error("the picture couldn't be encoded");
    std::FILE* file = std::fopen(path.c_str(), "wbe");
    if (!file) return make_error(std::strerror(errno));
    bool ok = std::fwrite(bytes->data(), 1, bytes->size(), file) == bytes->size();
    int err = errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) return make_error(std::strerror(err));
    return {};
}

}  // namespace

std::string recorded_frame_name(std::uint32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05u.png", number);
    return name;
}

Result<FrameRecorder> make_frame_recorder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return make_error(ec.message());
    FrameRecorder recorder;
    recorder.folder = folder;
    return recorder;
}

void record_input(FrameRecorder& recorder, RawInput& input) {
    for (const std::shared_ptr<const Screenshot>& shot : input.screenshots) {
        if (!shot) continue;
        const std::pair<std::uint32_t, std::uint32_t> size{static_cast<std::uint32_t>(shot->width),
                                                           static_cast<std::uint32_t>(shot->height)};
        if (!recorder.size) recorder.size = size;
        if (size == *recorder.size) {
            const std::filesystem::path path = recorder.folder / recorded_frame_name(recorder.saved);
            if (Result<void> written = write_png(path, *shot); !written) {
                std::fprintf(stderr, "tavrik: couldn't save %s: %s\n", path.c_str(), written.error().c_str());
            }
            recorder.saved += 1;
        }
        recorder.pending = false;
    }
    input.time = static_cast<double>(recorder.saved) / kRecordingRate;
}

void record_frame(FrameRecorder& recorder, GuiContext& gui, WindowFrame& frame) {
    if (recorder.saved >= recorder.limit) {
        if (!recorder.done) {
            recorder.done = true;
            std::printf("tavrik: recorded %u frames at %.0f fps to %s\n", recorder.saved, kRecordingRate,
                        recorder.folder.c_str());
            std::fflush(stdout);
            frame.request(WindowRequest::Kind::Close);
        }
        return;
    }
    gui.request_repaint();
    if (recorder.warm_up > 0) {
        recorder.warm_up -= 1;
        return;
    }
    if (!recorder.pending) {
        frame.request(WindowRequest::Kind::Screenshot);
        recorder.pending = true;
    }
}

}  // namespace tavrik
