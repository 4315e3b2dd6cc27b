#include "app/launch/run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include <unistd.h>

#include "app/desktop/window_mark.h"
#include "app/launch/startup/app_new.h"
#include "app/launch/hooks/app_window.h"
#include "app/launch/hooks/quit_signals.h"
#include "app/process/instance/claim_instance.h"
#include "app/process/instance/instance_listener.h"
#include "app/process/logging/init_logging.h"
#include "app/process/logging/log.h"
#include "app/process/process_cells.h"
#include "app/process/crash/crash_hook.h"
#include "app/launch/preview/preview_vault.h"
#include "app/process/count_text.h"
#include "ui/pages/settings/session_file.h"
#include "ui/pages/settings/settings_store.h"
#include "app/process/timing_seam.h"
#include "app/process/vault/startup_index.h"
#include "shared/version.h"
#include "core/vault/state_writer.h"
#include "perf/watchdog.h"
#include "remote/remote_vault.h"
#include "ui/kit/fonts/font_cache.h"
#include "ui/kit/paint/icon_texture.h"
#include "ui/looks/applied_looks.h"
#include "ui/looks/icons/icon_painter.h"
#include "ui/views/images/motion_clocks.h"
#include "ui/views/svg_motion/svg_motion.h"
#include "ui/looks/icons/plugin_icons.h"
#include "ui/looks/icons/gl_texture_maker.h"
#include "ui/looks/icons/icon_painter.h"
#include "shared/config_dir.h"
#include "update/update_install.h"

namespace tavrik {
namespace {

TimingClock::time_point window_asked_at;

void report_stall(const std::string& report) { log_at(LogLevel::Error, "tavrik_app", report); }

}  // namespace

WindowOptions window_options(const std::optional<std::string>& multi, bool see_through) {
    WindowOptions o;
    o.title = multi ? "tavrik (" + *multi + ")" : "tavrik";
    o.width = kFirstWidth;
    o.height = kFirstHeight;
    o.min_width = kSmallestWidth;
    o.min_height = kSmallestHeight;
    o.transparent = see_through;
    // The title bar and the resize edges are drawn by the application.
    o.undecorated = true;
    return o;
}

void apply_session_window(WindowOptions& options, const SessionWindow& window) {
    options.width = std::max(static_cast<int>(window.width), kSmallestWidth);
    options.height = std::max(static_cast<int>(window.height), kSmallestHeight);
    options.maximised = window.maximised;
    if (window.position_read) {
        const int x = static_cast<int>(window.x), y = static_cast<int>(window.y);
        options.position = std::pair(x, y);
        // The rectangle as stored, before the smallest size applies.
        options.position_rect = std::array<int, 4>{x, y, static_cast<int>(window.x + window.width) - x,
                                                   static_cast<int>(window.y + window.height) - y};
    }
}

std::optional<std::string> slow_close_message(double ms) {
    if (ms <= kSlowCloseMs) return std::nullopt;
    return "The window took " + whole_number_text(ms) + " ms to close after tavrik quit";
}

std::string renderer_label_text(const std::string& renderer) { return renderer + " (OpenGL)"; }

std::unique_ptr<WindowApp> create_app(CreationContext& context, const RunOptions& options, StartClaim& claim) {
    record_startup_step_since("open the window", window_asked_at);
    TimingClock::time_point start = TimingClock::now();
    log_at(LogLevel::Info, "tavrik_app", "Drawing with " + context.renderer);
    renderer_label().set(renderer_label_text(context.renderer));
    // The window's OpenGL context is current from here on: icon pictures can be uploaded, and
    // every icon is drawn by the appearance layer instead of the kit's interim shapes.
    set_texture_maker(make_gl_texture_maker());
    install_icon_painter();
    // Icons that move run on the media viewers' clocks, under the motion setting.
    set_icon_motion_source(
        {[](std::uint32_t key, const ImRect& square, std::size_t count, double seconds, bool loop) {
             return animation_frame_index_now(icon_motion_id(key), square, count, loop, seconds);
         },
         [](std::uint32_t key, bool pointer_over) { return hover_play_clock_now(icon_motion_id(key), pointer_over).played; }});
    // SVG icons play their SMIL animations.
    set_animated_svg_sampler([](std::string_view svg, int max_frames, int fps) -> std::optional<SampledSvgAnimation> {
        std::optional<SvgFrames> frames = animated_svg_frames(svg, static_cast<unsigned>(std::max(max_frames, 0)), fps);
        if (!frames) return std::nullopt;
        return SampledSvgAnimation{std::move(frames->frames), frames->period, frames->loops};
    });
    std::unique_ptr<App> app = make_app(context.gui, options, !claim.held_elsewhere, claim.update);
    // The window outlives the application record: the record only borrows its chrome.
    if (context.chrome) app->window_chrome = std::shared_ptr<WindowChrome>(context.chrome, [](WindowChrome*) {});
    if (options.record) {
        Result<FrameRecorder> recorder = make_frame_recorder(*options.record);
        if (!recorder) {
            std::fprintf(stderr, "tavrik: can't record there: %s\n", recorder.error().c_str());
            remove_preview_folder();
            std::exit(1);
        }
        app->recorder = std::move(*recorder);
    }
    if (claim.held_elsewhere) {
        // Another process holds this configuration home and took no launch: two writers of one
        // home would overwrite each other, so this window keeps nothing.
        app->persists = false;
        app->saves_settings = false;
        log_at(LogLevel::Warn, "tavrik_app", "Another tavrik holds the configuration folder and didn't answer");
        set_status_str(*app, kNotPersistingNotice, 0.0);
    }
    // A log-out from here on wakes this window, which then quits saving everything.
    set_quit_signal_waker(app->waker);
    if (claim.instance) app->handover_rx = start_instance_listener(std::move(*claim.instance), app->waker);
    claim.instance.reset();
    auto window = std::make_unique<AppWindow>(std::move(app));
    record_startup_step_since("build tavrik", start);
    app_built_instant().set(TimingClock::now());
    return window;
}

int run(RunOptions options) {
    fix_launch_instant();
    if (options.multi && !set_multi_name(*options.multi)) {
        std::fprintf(stderr, "tavrik: --multi takes a name of letters, digits, - and _, up to 32 of them\n");
        return 0;
    }
    Settings settings = load_settings();
    StartClaim claim;
    std::optional<std::filesystem::path> home;
    if (!options.preview) home = config_dir();
    if (home) {
        install_panic_hook(*home);
        if (options.after_update) {
            TimingClock::time_point waiting = TimingClock::now();
            lock_instance(*home, std::chrono::seconds(30));
            record_startup_step_since("wait for the one it replaces", waiting);
        }
        TimingClock::time_point looking = TimingClock::now();
        claim.update = check_pending_update(*home, kVersion);
        record_startup_step_since("look at the update", looking);
        // The new build ended before its first frame: the one before it is back and starts.
        if (const auto* relaunch = std::get_if<update_outcome::Relaunch>(&claim.update)) {
            (void)relaunch_after_update(relaunch->program, static_cast<std::uint32_t>(getpid()));
            return 0;
        }
        TimingClock::time_point claiming = TimingClock::now();
        InstanceClaim claimed = claim_instance(*home, build_instance_request());
        record_startup_step_since("be the one tavrik", claiming);
        if (std::holds_alternative<instance_claim::HandedOver>(claimed)) return 0;
        if (auto* primary = std::get_if<instance_claim::Primary>(&claimed)) claim.instance = std::move(primary->instance);
        if (auto* unclaimed = std::get_if<instance_claim::Unclaimed>(&claimed)) claim.held_elsewhere = unclaimed->held_elsewhere;
    }
    // A preview opens a vault of its own: the last vault's index is not read for it.
    if (!options.preview) {
        VaultChoice choice = choose_vault(options, read_session_file());
        if (choice.vault) spawn_startup_index(*choice.vault);
    }

    LoggingGuard logging = init_logging(home ? std::optional(*home / "logs") : std::nullopt);
    log_event(LogLevel::Info, "tavrik_app", {{"message", "Started"}, {"version", kVersion}});
    install_state_writer();

    // The font files fontconfig named last time, so the window's fonts need not ask it again.
    if (home) read_font_cache(*home / "fonts");
    WindowOptions window = window_options(multi_name(), settings.see_through_window);
    // The clear colour and the looks' translucency both follow a window made see-through here.
    if (settings.see_through_window) {
        see_through_flag().set(true);
        set_window_made_see_through(true);
    }
    if (std::optional<SessionWindow> saved = read_session_file().window) apply_session_window(window, *saved);
    // OpenGL through SDL: there are no GPU preferences to choose.
    TimingClock::time_point picking = TimingClock::now();
    record_startup_step_since("pick what draws", picking);
    // The window runs on this thread: the watchdog looks at its frames.
    watch_this_thread();
    start_watchdog(report_stall);
    // Heard from before the window opens; taken by its first frame.
    QuitSignals quit_signals;
    window_asked_at = TimingClock::now();
    Result<void> ran = run_window_app(window, [&](CreationContext& context) {
        std::unique_ptr<WindowApp> app = create_app(context, options, claim);
        // Drawn off this thread while the first frames are made, which hand it to the window.
        // Not before the window system has started: SDL sets the process's locale and puts it
        // back as it opens the input method, freeing the locale names the mark's text renderer
        // reads on its own thread. Nor while the app is built, which may end the process at
        // once (a recording that can't be written), with the mark's thread still ending.
        TimingClock::time_point marking = TimingClock::now();
        if (app) start_window_mark();
        record_startup_step_since("draw the window's mark", marking);
        return app;
    });
    // A remote vault whose file system is still held past its record (a write kept to be tried
    // again) stops syncing here, before the objects its threads read go with the process.
    remote::close_remote_vaults();
    // The window and its record are gone and the state files written: a preview's vault goes.
    if (options.preview) remove_preview_folder();
    if (std::optional<TimingClock::time_point> quit = quit_instant().get()) {
        if (std::optional<std::string> slow = slow_close_message(ms_since(*quit))) {
            log_at(LogLevel::Warn, "tavrik_app", *slow);
        }
    }
    if (!ran) {
        std::fprintf(stderr, "Error: %s\n", ran.error().c_str());
        return 1;
    }
    if (words_lost_at_exit()) {
        std::fprintf(stderr, "Error: some typing was neither saved nor kept\n");
        return 1;
    }
    return 0;
}

}  // namespace tavrik
