#include "app/process/pictures/app_pictures.h"

#include <cmath>

#include "app/process/record/app.h"
#include "app/process/repaint_waker.h"
#include "editor/board/board_svg.h"
#include "editor/drawing/drawing_preview.h"
#include "fs/fs.h"
#include "remote/remote_vault.h"
#include "script/services/page_fetch.h"
#include "ui/views/images/file_previews.h"
#include "ui/views/images/motion_clocks.h"
#include "ui/views/images/thumbnails.h"

namespace tavrik {

namespace {

AnimateMode animate_of(AnimatePictures setting) {
    switch (setting) {
        case AnimatePictures::Hover: return AnimateMode::Hover;
        case AnimatePictures::Never: return AnimateMode::Never;
        case AnimatePictures::Always: break;
    }
    return AnimateMode::Always;
}

std::uint32_t worker_count_of(float threads) {
    if (!(threads >= 1.0f)) return 1;  // 0, below and NaN
    if (threads >= 8.0f) return 8;
    return static_cast<std::uint32_t>(threads);
}

MotionMode motion_mode_of(MotionLevel level) {
    switch (level) {
        case MotionLevel::Off: return MotionMode::Off;
        case MotionLevel::Brief: return MotionMode::Briefly;
        case MotionLevel::Always: return MotionMode::Always;
    }
    return MotionMode::Briefly;
}

// A remote vault's picture not brought here yet: its size as the server gave it.
std::optional<PictureDims> remote_picture_size(Fs& fs, std::string_view path) {
    RemoteVaultOps* remote = fs.as_remote();
    if (!remote) return std::nullopt;
    const std::optional<std::array<std::uint32_t, 2>> size = remote->path_state(path);
    if (!size) return std::nullopt;
    return PictureDims{static_cast<float>((*size)[0]), static_cast<float>((*size)[1])};
}

// Such a picture whose download failed: what its place says instead.
std::optional<std::string> remote_picture_failure(Fs& fs, std::string_view path) {
    RemoteVaultOps* remote = fs.as_remote();
    if (!remote) return std::nullopt;
    const std::optional<std::string> why = remote->fetch_failure(path);
    if (!why) return std::nullopt;
    return "Couldn't fetch image: " + *why;
}

// Video thumbnails through the guarded agent: one https GET to one of the thumbnail hosts.
class ThumbnailFetcher final : public PictureFetcher {
public:
    Result<std::string> fetch(std::string_view url) override {
        const VideoHosts& hosts = video_hosts();
        return script::fetch_image(url, {hosts.thumbnail_host, hosts.thumbnail_alt_host});
    }
};

}  // namespace

void install_file_previews() {
    set_board_svg_hook(board_preview_svg);
    set_drawing_svg_hook(drawing_preview_svg);
}

std::function<void(double)> picture_repaints(std::shared_ptr<RepaintWaker> waker) {
    return [waker = std::move(waker)](double seconds) {
        if (!waker) return;
        if (seconds <= 0.0) waker->wake();
        else waker->wake_after(seconds);
    };
}

void take_pictures(App& app, double now, bool window_shown) {
    ImageStore& store = *app.images;
    store.animate = animate_of(app.settings.animate_pictures);
    store.worker_count = worker_count_of(app.settings.decode_threads);
    set_motion_mode(motion_mode_of(app.settings.motion));
    // Video thumbnails are fetched only while link titles may be fetched.
    if (app.settings.link_titles != (store.fetcher != nullptr))
        set_picture_fetcher(store, app.settings.link_titles ? std::make_shared<ThumbnailFetcher>() : nullptr);
    upload_pictures(store, now, window_shown);
}

void start_vault_pictures(App& app) {
    reset_picture_store(*app.images);
    app.images->fs = app.fs;
    app.images->size_elsewhere = remote_picture_size;
    app.images->failed_elsewhere = remote_picture_failure;
}

}  // namespace tavrik
