#include "app/run/run.h"

#include <cstdio>
#include <variant>

#include "app/startup/app_new.h"
#include "app/hooks/app_window.h"
#include "app/instance/claim_instance.h"
#include "app/logging/init_logging.h"
#include "app/logging/log.h"
#include "app/cells/process_cells.h"
#include "app/settings_stub/settings.h"
#include "app/timing/timing_seam.h"
#include "app/vault/startup_index.h"
#include "app/version/version.h"
#include "core/vault/state_writer.h"
#include "shared/config_dir.h"

namespace tavrik {
namespace {

TimingClock::time_point window_asked_at;

std::string whole(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", v);
    return buffer;
}

}  // namespace

WindowOptions window_options(const std::optional<std::string>& multi, bool see_through) {
    WindowOptions o;
    o.title = multi ? "tavrik (" + *multi + ")" : "tavrik";
    o.width = kFirstWidth;
    o.height = kFirstHeight;
    o.min_width = kSmallestWidth;
    o.min_height = kSmallestHeight;
    o.transparent = see_through;
    return o;
}

std::optional<std::string> slow_close_message(double ms) {
    if (ms <= kSlowCloseMs) return std::nullopt;
    return "The window took " + whole(ms) + " ms to close after tavrik quit";
}

std::string renderer_label_text(const std::string& renderer) { return renderer + " (OpenGL)"; }

std::unique_ptr<WindowApp> create_app(CreationContext& context, const LaunchOptions& options) {
    record_startup_step_since("open the window", window_asked_at);
    TimingClock::time_point start = TimingClock::now();
    log_at(LogLevel::Info, "tavrik_app", "Drawing with " + context.renderer);
    renderer_label().set(renderer_label_text(context.renderer));
    auto window = std::make_unique<AppWindow>(make_app(context.gui, options));
    record_startup_step_since("build tavrik", start);
    app_built_instant().set(TimingClock::now());
    return window;
}

int run(LaunchOptions options) {
    fix_launch_instant();
    if (options.multi && !set_multi_name(*options.multi)) {
        std::fprintf(stderr, "tavrik: --multi takes a name of letters, digits, - and _, up to 32 of them\n");
        return 0;
    }
    Settings settings = load_settings();
    std::optional<std::filesystem::path> home = config_dir();
    std::optional<InstanceLock> held;
    if (home) {
        TimingClock::time_point claiming = TimingClock::now();
        InstanceClaim claim = claim_instance(*home, build_instance_request());
        record_startup_step_since("be the one tavrik", claiming);
        if (std::holds_alternative<InstanceHeldElsewhere>(claim)) {
            std::fprintf(stderr, "tavrik: another tavrik is using %s; close it or use --multi NAME\n",
                         home->c_str());
            return 1;
        }
        if (auto* claimed = std::get_if<InstanceClaimed>(&claim)) held = std::move(claimed->lock);
    }
    VaultChoice choice = choose_vault(options, read_session_file());
    if (choice.vault) spawn_startup_index(*choice.vault);

    LoggingGuard logging = init_logging(home ? std::optional(*home / "logs") : std::nullopt);
    log_at(LogLevel::Info, "tavrik_app", std::string("Started version=") + kVersion);
    install_state_writer();

    WindowOptions window = window_options(multi_name(), settings.see_through_window);
    if (settings.see_through_window) see_through_flag().set(true);
    TimingClock::time_point picking = TimingClock::now();
    record_startup_step_since("pick what draws", picking);
    window_asked_at = TimingClock::now();
    Result<void> ran = run_window_app(window, [&](CreationContext& context) { return create_app(context, options); });
    if (std::optional<TimingClock::time_point> quit = quit_instant().get()) {
        if (std::optional<std::string> slow = slow_close_message(ms_since(*quit))) {
            log_at(LogLevel::Warn, "tavrik_app", *slow);
        }
    }
    if (!ran) {
        std::fprintf(stderr, "Error: %s\n", ran.error().c_str());
        return 1;
    }
    return 0;
}

}  // namespace tavrik
