#include "app/process/pictures/app_pictures.h"
#include "app/frame/stages/update.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/frame/followers/screen_reader_follower.h"
#include "app/plugins/views/view_requests.h"
#include "app/process/record/app.h"
#include "app/area/editors/editor_params.h"
#include "app/area/editors/spell_follower.h"
#include "app/process/command_line/parse_cli.h"
#include "app/process/record/dev_mode.h"
#include "app/frame/check_disk.h"
#include "app/vaults/watch/vault_watch.h"
#include "app/notes/documents/board_saves.h"
#include "app/notes/documents/reload_changed.h"
#include "app/process/logging/log.h"
#include "app/commands/looks/window_look.h"
#include "app/notes/documents/note_tabs.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/frame/stage_trace.h"
#include "app/frame/stages/grants_stage.h"
#include "app/frame/stages/key_stage.h"
#include "app/frame/stages/plugin_rows_stage.h"
#include "app/frame/stages/math_follow.h"
#include "app/frame/stages/sound_follow.h"
#include "app/frame/stages/toolkit_memory.h"
#include "app/frame/stages/autosave_stage.h"
#include "app/area/workspace.h"
#include "app/frame/stages/chord_stage.h"
#include "app/frame/stages/end_of_frame.h"
#include "app/frame/stages/formatting_stage.h"
#include "app/notes/documents/note_writes.h"
#include "app/notes/documents/save_all.h"
#include "app/area/onboarding.h"
#include "app/frame/regions/region_layout.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/record/app_settings.h"
#include "app/frame/overlays/show_overlays.h"
#include "app/panels/apply_fonts.h"
#include "app/panels/window_files.h"
#include "app/notes/quit.h"
#include "app/notes/update_actions.h"
#include "app/frame/stages/shell_queries.h"
#include "app/process/count_text.h"
#include "app/process/timing_seam.h"
#include "app/frame/regions/palette_stage.h"
#include "app/frame/regions/regions_state.h"
#include "app/frame/regions/settings_stage.h"
#include "app/frame/regions/side_panel_stage.h"
#include "app/frame/regions/window_regions.h"
#include "app/process/vault/switch_vault.h"
#include "app/area/interim_view.h"
#include "core/vault/vault_tree.h"
#include "editor/embeds/embed_cache.h"
#include "editor/code/code_highlighter.h"
#include "ui/kit/paint/layers.h"

#include <imgui.h>

namespace tavrik {
namespace {

// A frame that has worked this long by its autosave stage puts a save then due off to the next
// frame: typing that stops makes a link card open and the note save in the same frame.
constexpr std::chrono::microseconds kFrameBusyBeforeSave{750};

bool is_plain_file(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::file_status st = std::filesystem::symlink_status(path, ec);
    return !ec && std::filesystem::is_regular_file(st);
}

// Input that edits, taken in but not yet in a note: this frame's, read by the editor only after
// the stages that ask, and what waits for a later pass or after a pointer press.
bool typing_waits(const App& app, const GuiContext& gui) {
    if (gui.has_held_events() || !app.queued_input.empty()) return true;
    return std::any_of(gui.events().begin(), gui.events().end(), [](const InputEvent& e) {
        switch (e.kind) {
        case InputEvent::Kind::Text:
        case InputEvent::Kind::Paste:
        case InputEvent::Kind::Cut: return true;
        case InputEvent::Kind::Key: return e.pressed;
        case InputEvent::Kind::Ime: return e.ime == ImePhase::Commit;
        default: return false;
        }
    });
}

// Whether what was asked for waits one more frame for that input: true, and one more frame
// counted in `waited`, until the input is in or kCloseWaitFrames frames have passed.
bool wait_for_typing(const App& app, GuiContext& gui, std::uint32_t& waited) {
    if (typing_waits(app, gui) && waited < kCloseWaitFrames) {
        waited += 1;
        gui.request_repaint();
        return true;
    }
    waited = 0;
    return false;
}

}  // namespace

void take_handovers(App& app, GuiContext& gui, WindowFrame& frame, double now) {
    if (app.handover_rx) {
        for (;;) {
            Received<InstanceRequest> got = app.handover_rx->try_recv();
            if (!got.has_value()) break;
            // The command line installed a plugin: no launch, the window stays where it is.
            if (std::optional<std::string> plugin = installed_plugin_of(*got.value)) tell_installed_plugin(app, *plugin);
            else app.held_handovers.push_back(std::move(*got.value));
        }
    }
    if (app.held_handovers.empty() && app.pending_opens.empty()) return;
    // Keys typed before a hand-over go into the note they were typed in, before another vault
    // or note takes the window; the paths asked to open wait with the hand-overs.
    if (wait_for_typing(app, gui, app.open_waited_frames)) return;
    std::vector<InstanceRequest> requests = std::move(app.held_handovers);
    app.held_handovers.clear();
    for (const InstanceRequest& request : requests) {
        if (std::optional<std::filesystem::path> path = second_start_vault(request)) {
            if (is_vault_target(*path)) {
                if (!app.vault_path || !vault::same_components(*app.vault_path, *path)) switch_vault(app, *path, now);
            } else if (is_plain_file(*path)) {
                app.pending_opens.push_back(*path);
            }
        }
        log_at(LogLevel::Info, "tavrik_app::app", "Another start handed over to this one");
        emit_event(app, app_events::AppSecondInstance{request.args});
        frame.request(WindowRequest::Kind::Restore);
        frame.request(WindowRequest::Kind::Focus);
        frame.request(WindowRequest::Kind::Attention);
    }
}

void open_pending(App& app, WindowFrame& frame, double now) {
    if (app.pending_opens.empty() || app.open_waited_frames > 0) return;
    std::vector<std::filesystem::path> paths = std::move(app.pending_opens);
    app.pending_opens.clear();
    for (const std::filesystem::path& asked : paths) {
        std::filesystem::path path = canonical_or_same(asked);
        log_at(LogLevel::Info, "tavrik_app::app", "Asked to open " + path.string());
        if (is_vault_target(path)) {
            if (!app.vault_path || !vault::same_components(*app.vault_path, path)) switch_vault(app, path, now);
        } else if (app.vault_path && vault::starts_with_components(path, *app.vault_path)) {
            show_note(app, path);
        } else {
            // A file outside the vault opens straight from the disk, as its own kind.
            open_document(app, path, true, OpenOptions{}, now);
        }
        frame.request(WindowRequest::Kind::Focus);
    }
}

void handle_close_request(App& app, GuiContext& gui, WindowFrame& frame) {
    const bool waiting = app.close_waited_frames > 0;
    if (!frame.facts.close_requested && !waiting) return;
    if (app.closing_confirmed) {
        app.close_waited_frames = 0;
        return;
    }
    if (wait_for_typing(app, gui, app.close_waited_frames)) {
        frame.request(WindowRequest::Kind::CancelClose);
        return;
    }
    TimingClock::time_point start = TimingClock::now();
    std::vector<SaveFailure> failures = save_all(app);
    double ms = ms_since(start);
    if (ms > kSlowSaveBeforeQuitMs) {
        log_at(LogLevel::Warn, "tavrik_app::app", "Saving everything to quit took " + whole_number_text(ms) + " ms");
    }
    if (!failures.empty()) {
        frame.request(WindowRequest::Kind::CancelClose);
        for (const SaveFailure& f : failures) {
            log_at(LogLevel::Error, "tavrik_app::app", "Couldn't save " + f.path.string() + ": " + f.error);
        }
        refuse_quit(app, failures);
    } else if (!frame.facts.close_requested) {
        frame.request(WindowRequest::Kind::Close);
    }
}

void check_placement(App& app, WindowFrame& frame) {
    if (app.placement_checks >= kPlacementSettled) return;
    std::optional<bool> on = frame.facts.on_monitor;
    if (on && *on) {
        app.placement_checks = kPlacementSettled;
        return;
    }
    if (on && frame.facts.outer_position && app.placement_checks >= 3) {
        log_at(LogLevel::Info, "tavrik_app::app", "The window was on no screen; brought back onto one");
        frame.set_outer_position(ImVec2(kPlacementFallback, kPlacementFallback));
        app.placement_checks = kPlacementSettled;
        return;
    }
    app.placement_checks += 1;
}

void keep_window_size(App& app, const WindowFacts& facts, double now) {
    const ImVec2 size = facts.inner_size;
    if (app.dev_mode_applied) {
        bool moved = !app.window_size_logged || std::abs(app.window_size_logged->width - size.x) > 0.5f ||
                     std::abs(app.window_size_logged->height - size.y) > 0.5f;
        if (moved) {
            std::string since = app.window_size_logged ? whole_number_text((now - app.window_size_logged->at) * 1000.0) + " ms"
                                                       : std::string("the first");
            log_at(LogLevel::Info, "tavrik_app::app",
                   "The window is " + whole_number_text(size.x) + " by " + whole_number_text(size.y) + ", " + since + " after the size before");
            app.window_size_logged = LoggedSize{size.x, size.y, now};
        }
    }
    if (size.x <= 0 || size.y <= 0) return;
    if (!app.window_state) app.window_state = WindowPlacement{size.x, size.y, 0, 0, facts.maximised};
    app.window_state->maximised = facts.maximised;
    if (!facts.maximised) {
        app.window_state->width = size.x;
        app.window_state->height = size.y;
        ImVec2 at = facts.outer_position.value_or(ImVec2(0, 0));
        app.window_state->x = at.x;
        app.window_state->y = at.y;
    }
}

void follow_focus(App& app, bool focused, double now) {
    if (focused == app.focused) return;
    if (focused) {
        {
            SpanGuard span("focus: rescan");
            reload_changed_documents(app, true, now);
            spawn_vault_scan(app);
        }
        {
            SpanGuard span("focus: look");
            focus_look(app, ImGui::GetStyle(), now);
        }
    } else {
        (void)save_all(app, now);
    }
    app.focused = focused;
}

void update(App& app, GuiContext& gui, WindowFrame& frame) {
    // 1. Frame start.
    const FrameStart started = begin_frame();
    const double now = gui.time();
    app.frame_number += 1;
    if (!app.queued_input.empty()) gui.request_repaint();
    // A frame after the toolkit ran short takes in no pictures and refreshes no search corpus:
    // the next frame does.
    bool short_of_memory = toolkit_ran_short(app, now);
    stage_ran(FrameStage::FrameStart);
    // 2-3. Second starts and the paths they asked to open.
    stage_ran(FrameStage::SecondStarts);
    take_handovers(app, gui, frame, now);
    stage_ran(FrameStage::AskedToOpenPaths);
    open_pending(app, frame, now);
    // 4-9. Followers.
    stage_ran(FrameStage::DeveloperCommand);
    follow_dev_mode(app);
    stage_ran(FrameStage::AccessibilitySwitch);
    // No accessibility bridge on this window layer: no client ever asks for the tree.
    if (std::optional<bool> output = follow_screen_reader(app, false)) gui.set_accessibility(*output);
    stage_ran(FrameStage::SpellingService);
    if (follow_spelling(app, now)) gui.request_repaint();
    stage_ran(FrameStage::Fonts);
    // The font settings: built at the first frame, then again only when they change.
    if (apply_fonts(app, gui)) gui.request_repaint();
    stage_ran(FrameStage::Sound);
    follow_sound(app);
    stage_ran(FrameStage::MediaPlayer);
    follow_media_player(app, gui);
    // 10. Update checks.
    stage_ran(FrameStage::UpdateChecks);
    {
        SpanGuard span("updates");
        schedule_update_checks(regions_state(app).update_checks, gui, app.settings, app.preview_mode,
                               app.updater.get(), update_feed(), app.waker, now);
        announce_update_result(regions_state(app).update_checks, app);
        if (app.restart_to_update) restart_to_update(app, frame, now);
    }
    // 11-13. Grants, the plugin pump and frame recording.
    stage_ran(FrameStage::Grants);
    hand_over_grants(app);
    stage_ran(FrameStage::PluginPump);
    {
        SpanGuard span("pump_scripts");
        pump_scripts(app, now);
    }
    stage_ran(FrameStage::FrameRecording);
    if (app.recorder) record_frame(*app.recorder, gui, frame);
    // 14. Worker results and files changed on disk.
    stage_ran(FrameStage::CheckDisk);
    {
        SpanGuard span("check_disk");
        check_disk(app, gui, now);
    }
    // 15-16. Math renderers; highlight results.
    stage_ran(FrameStage::MathRenderers);
    follow_math_renderers(app);
    stage_ran(FrameStage::Workers);
    {
        SpanGuard span("workers");
        if (app.highlighter) app.highlighter->take_highlight_results();
        pump_view_highlights(app);
        if (app.embeds) prune_embed_cache(*app.embeds);
        poll_diagram_results(*app.diagrams, now, gui.pixels_per_point());
        SpanGuard pictures("images: upload");
        if (!short_of_memory) take_pictures(app, now, !frame.facts.minimised);
    }
    // 17. The settings window's key capture, before plugins and chords see the keys.
    stage_ran(FrameStage::SettingsKeyCapture);
    run_settings_key_capture(app, gui);
    // While a dialog or overlay is open its keys reach only it: what draws before it (plugins,
    // chords, the sidebar, the editors) never sees them.
    const bool modal = modal_open(app);
    if (modal) gui.hold_keyboard();
    // 18. Keys for plugins.
    stage_ran(FrameStage::KeysForPlugins);
    {
        SpanGuard span("hear_keys");
        hear_keys(app, gui);
    }
    // 19. Command chords and tab placing.
    stage_ran(FrameStage::CommandChords);
    run_chord_stage(app, gui, now);
    // 20. Files dropped or pasted on the window.
    stage_ran(FrameStage::DroppedFiles);
    take_dropped_files(app, gui, regions_state(app).sidebar.rename_target.has_value(), now);
    // 21. Close request.
    stage_ran(FrameStage::CloseRequest);
    handle_close_request(app, gui, frame);
    // 22-23. Placement and size.
    stage_ran(FrameStage::WindowPlacement);
    check_placement(app, frame);
    stage_ran(FrameStage::WindowSize);
    keep_window_size(app, frame.facts, now);
    // 24. Focus.
    stage_ran(FrameStage::Focus);
    follow_focus(app, frame.facts.focused, now);
    // 25-26. Folder watcher and look.
    stage_ran(FrameStage::FolderWatcher);
    {
        SpanGuard span("watch_the_folder");
        watch_the_folder(app, now);
    }
    stage_ran(FrameStage::Look);
    {
        SpanGuard span("keep_look_current");
        keep_look_current(app, ImGui::GetStyle(), now);
    }
    // 27. See-through and the background picture.
    stage_ran(FrameStage::SeeThroughAndBackdrop);
    const ImVec2 screen = gui.screen_size();
    StoreBackdrop backdrop(*app.images, app.vault_path);
    if (std::optional<double> next =
            keep_backdrop(app, ImGui::GetStyle(), backdrop, layer_painter(Layer::Background), screen, now))
        gui.request_repaint_after(*next);
    refresh_sidebar_plugin_rows(app);
    // 28-35. Layout, title bar, sidebar, tab strips, tools, editors, side panel, status, edges.
    draw_window_regions(app, gui, frame, now,
                        [&](const WindowRegions& regions, const std::vector<GroupFrame>& groups,
                            const std::vector<Divider>& dividers) { editor_stages(app, regions, groups, dividers, now); });
    // 36-39. Search corpus, palette, settings, overlays.
    stage_ran(FrameStage::SearchCorpus);
    short_of_memory = toolkit_ran_short(app, now) || short_of_memory;
    if (short_of_memory) gui.request_repaint();
    else refresh_corpus_stage(app, now);
    if (modal) gui.release_keyboard();
    stage_ran(FrameStage::Palette);
    run_palette_stage(app, now);
    run_panel_picker(app);
    stage_ran(FrameStage::SettingsWindow);
    run_settings_stage(app, gui, now);
    stage_ran(FrameStage::Overlays);
    show_overlays(app, KitContext{app.theme, app.face}, &frame, now);
    show_welcome_overlay(app, gui, now, kTitleBarHeight);
    // Escape (or any answer) closing it gives the keys back to the note, whose focus the
    // Escape also took.
    if (modal && !modal_open(app) && !regions_state(app).sidebar.rename_target) app.focus_editor_request = true;
    // 40. Autosave.
    stage_ran(FrameStage::Autosave);
    {
        SpanGuard span("autosave");
        tick_settings_save(app);
        const bool busy = PerfClock::now() - started.start >= kFrameBusyBeforeSave;
        if (std::optional<double> wait = run_autosave_stage(app, now, busy)) gui.request_repaint_after(*wait);
        if (std::exchange(app.layout_changed, false)) save_workspace(app);
    }
    // 41. End of frame.
    stage_ran(FrameStage::EndOfFrame);
    end_frame_stage(app, started, frame.facts.previous_frame_cpu, now);
}

}  // namespace tavrik
