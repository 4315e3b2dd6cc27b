// The application record built in the headless harness, and its frame update.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/process/process_cells.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/save_document.h"
#include "app/frame/stages/update.h"
#include "app/launch/hooks/app_window.h"
#include "app/process/logging/log.h"
#include "app/process/pictures/app_pictures.h"
#include "app/notes/quit.h"
#include "app/process/vault/secret_store_choice.h"
#include "app/launch/startup/app_new.h"
#include "app/tests/app_fixture.h"
#include "app/tests/app_test_util.h"
#include "app/tests/fake_remote_vault.h"
#include "app/vaults/remote/remote_vaults.h"
#include "ui/shell/sidebar/section_header.h"
#include "ui/shell/sidebar/vault_texts.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/timing_seam.h"
#include "app/process/vault/index_copy.h"
#include "app/process/vault/startup_index.h"
#include "app/process/vault/switch_vault.h"
#include "core/vault/manual_order.h"
#include "fs/disk_fs.h"
#include "fs/state_writes.h"
#include "ui/kit/fonts/font_set.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/paint/png_encode.h"
#include "ui/views/images/file_previews.h"
#include "app/tests/log_capture.h"

namespace tavrik {
namespace {

using testing_app::TempHomes;
using testing_app::write_file;

const std::vector<std::string> kFrameSpans = {
    // The picture store's upload sits inside the workers' span, the plugin views' inside the pump's.
    "updates",       "pump_scripts",  "pump_scripts: plugins' views", "check_disk",    "workers",  "images: upload",
    "hear_keys",     "attachments",
    "watch_the_folder", "keep_look_current", "show_titlebar", "show_sidebar",
    // The note in front has a formatting bar: its span sits inside the tools' span.
    "show_tools",    "show_tools: the bar itself", "show_editors",  "show_side_panel", "show_status",
    "refresh_corpus",
    "show_palette",  "show_settings", "show_overlays", "autosave",
};

TEST_F(AppFixture, BuildsWithTheStepsInOrderAndOpensTheVault) {
    build();
    std::vector<std::string> names;
    const std::vector<StartupStep> steps = startup_steps();
    for (std::size_t i = steps_before; i < steps.size(); ++i) names.emplace_back(steps[i].name);
    EXPECT_EQ(names, (std::vector<std::string>{"set tavrik up", "open the vault", "read plugins", "start plugins"}));
    ASSERT_TRUE(app->vault_path);
    EXPECT_EQ(*app->vault_path, vault);
    EXPECT_EQ(app->index.entries.size(), 2u);
    EXPECT_EQ(app->tags, (std::vector<std::string>{"start", "work"}));
    EXPECT_EQ(app->sidebar_width, 260.0f);
    EXPECT_TRUE(app->sidebar_shown);
    EXPECT_EQ(app->side_panel_width, 340.0f);
    EXPECT_EQ(app->device_id.size(), 16u);
    EXPECT_EQ(app->groups.groups.size(), 1u);
    // The palette's own entries exist in every run.
    for (const char* id : {"board.new", "drawing.new", "view.open.tavrik.graph"}) {
        EXPECT_TRUE(has_command(app->registry, id)) << id;
    }
    EXPECT_FALSE(has_command(app->registry, kFrameTimingsCommand));
    // The first note is shown.
    ASSERT_TRUE(app->view.shown);
}

TEST_F(AppFixture, ALiveNoteDrawsAnotherPersonsCaretWhereTheirEditsPutIt) {
    build();
    settle();
    auto remote = std::make_shared<testing_app::FakeRemoteVault>(vault);
    app->fs = remote;
    open_document(*app, vault / "Welcome.md", true, OpenOptions{}, 1.0);
    run_frame();
    ASSERT_FALSE(remote->synced.empty());
    EXPECT_EQ(remote->synced[0].second, "# Welcome\n\nHello #start\n");

    // Zed's caret at the start of the last line, before and after Zed typed in front of it.
    const auto now = std::chrono::steady_clock::now();
    auto zed = [&](std::size_t head) {
        return remote::PlacedCaret{"dev-z", "Zed", "#2060c0", "", now, CharIdx(head), CharIdx(head), false};
    };
    remote->live_next["Welcome.md"] = remote::LiveSync{{}, {zed(11)}};
    run_frame();
    remote->live_next["Welcome.md"] = remote::LiveSync{{}, {zed(11)}};
    run_frame();
    const auto before = h.painted_rect("Zed");
    ASSERT_TRUE(before);
    remote->live_next["Welcome.md"] = remote::LiveSync{{RemoteEdit{CharIdx(11), CharIdx(11), "Zed was here. "}}, {zed(25)}};
    run_frame();
    remote->live_next["Welcome.md"] = remote::LiveSync{{}, {zed(25)}};
    run_frame();
    EXPECT_EQ(app->notes[0].editor.doc.rope().to_string(), "# Welcome\n\nZed was here. Hello #start\n");
    const auto after = h.painted_rect("Zed");
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->Min.y, before->Min.y, 1.0f) << "the same line";
    EXPECT_GT(after->Min.x, before->Min.x + 40.0f) << "after the text typed in front of it";
}

TEST_F(AppFixture, OpeningTheVaultDropsOrderEntriesOfNamesNoLongerThere) {
    const ManualOrder stale = {{"", {{"Welcome.md", 1.0}, {"Gone.md", 2.0}, {"Projects", 3.0}}},
                               {"Vanished", {{"x.md", 1.0}}}};
    testing_app::write_file(vault / std::string(kOrderFilePath), encode_order_file(stale));
    build();
    const ManualOrder want = {{"", {{"Welcome.md", 1.0}, {"Projects", 3.0}}}};
    EXPECT_EQ(app->vault_state.note_order, want);
    wait_for_state_file_writes();
    DiskFs fs(vault);
    EXPECT_EQ(read_order_file(fs), want) << "the order file was not written again";
}

TEST_F(AppFixture, OpeningTheVaultRemovesOnlyOldUnfinishedWrites) {
    const std::filesystem::path old_tmp = vault / "Projects" / ".tavrik-tmp-0011223344556677";
    const std::filesystem::path young_tmp = vault / ".tavrik-tmp-ffeeddccbbaa9988";
    const std::filesystem::path look_alike = vault / ".tavrik-tmp-notes.md";
    write_file(old_tmp, "half a note");
    write_file(young_tmp, "a write at work");
    write_file(look_alike, "a note of the user's");
    std::filesystem::last_write_time(old_tmp, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    std::filesystem::last_write_time(look_alike, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    build();
    // Removed on a thread of their own, so the opening does not wait for the walk.
    for (int i = 0; i < 500 && std::filesystem::exists(old_tmp); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(old_tmp));
    EXPECT_TRUE(std::filesystem::exists(young_tmp));
    EXPECT_TRUE(std::filesystem::exists(look_alike));
}

TEST_F(AppFixture, TakesTheStartupIndexMadeForItsVault) {
    StartupIndex early{vault, {}, {}, {}};
    NoteEntry entry;
    index_insert(early.index, vault / "Only.md", entry);
    store_startup_index(std::move(early));
    build();
    // The start-up result was taken; opening then rescans the folder, which holds two notes.
    EXPECT_FALSE(take_startup_index(vault));
    EXPECT_EQ(app->index.entries.size(), 2u);
}

TEST_F(AppFixture, AFrameRunsItsStagesInOrderUnderTheirSpanNames) {
    build();
    settle();  // the first frame gains the focus and rescans
    std::vector<std::string> opened;
    set_span_observer([&](std::string_view name, bool open) {
        if (open) opened.emplace_back(name);
    });
    run_frame();
    EXPECT_EQ(opened, kFrameSpans);
    opened.clear();
    WindowFacts unfocused = focused_facts();
    unfocused.focused = false;
    run_frame(unfocused);
    run_frame(focused_facts());
    // Losing the focus opens no span; regaining it adds two after the keys' stage (no rescan
    // starts within two seconds of the last).
    std::vector<std::string> want = kFrameSpans;
    std::vector<std::string> regained = kFrameSpans;
    regained.insert(regained.begin() + 8, {"focus: rescan", "focus: look"});
    want.insert(want.end(), regained.begin(), regained.end());
    EXPECT_EQ(opened, want);
}

TEST_F(AppFixture, AnIdleFrameAsksForNoRepaint) {
    build();
    app->settings.caret_blink = false;  // a blinking caret asks for its frames
    settle();  // a scan still running asks for frames until it lands
    // Work started by the first frames (the font families, the version cleanup) asks for one
    // frame at once when it lands; once nothing is pending, frames stop asking.
    run_frame();
    for (int i = 0; i < 500 && h.last_output().repaint_after == 0.0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        run_frame();
    }
    h.advance(1.0);
    run_frame();
    EXPECT_FALSE(h.last_output().repaint_after.has_value());
}

// A remote vault wakes the window itself when its status, notices, changes or carets move:
// settled, the window with one open asks for no frame, for 2 seconds and on.
TEST_F(AppFixture, AnIdleFrameOnARemoteVaultAsksForNoRepaint) {
    build();
    app->settings.caret_blink = false;
    settle();
    app->fs = std::make_shared<testing_app::FakeRemoteVault>(vault);
    open_document(*app, vault / "Welcome.md", true, OpenOptions{}, 1.0);
    run_frame();
    for (int i = 0; i < 500 && h.last_output().repaint_after == 0.0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        run_frame();
    }
    h.advance(1.0);
    run_frame();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(h.last_output().repaint_after.has_value()) << "after " << i * 0.5 << " s";
        h.advance(0.5);
        run_frame();
    }
}

// What others typed comes into the note without making it edited here: no "Edited", no save,
// no automatic stamp; the mirror file takes the merged text.
TEST_F(AppFixture, OthersEditsInALiveNoteAreNoEditOfHisOwn) {
    build();
    settle();
    app->settings.autosave_delay = 1;
    auto remote = std::make_shared<testing_app::FakeRemoteVault>(vault);
    app->fs = remote;
    open_document(*app, vault / "Welcome.md", true, OpenOptions{}, 1.0);
    run_frame();
    remote->live_next["Welcome.md"] = remote::LiveSync{{RemoteEdit{CharIdx(11), CharIdx(11), "Zed was here. "}}, {}};
    run_frame();
    ASSERT_EQ(app->notes.size(), 1u);
    EXPECT_EQ(app->notes[0].editor.doc.rope().to_string(), "# Welcome\n\nZed was here. Hello #start\n");
    EXPECT_FALSE(app->notes[0].unsaved());
    for (int i = 0; i < 3; ++i) {
        h.advance(1.0);
        run_frame();
    }
    EXPECT_FALSE(app->notes[0].unsaved());
    EXPECT_EQ(testing_app::read_file(vault / "Welcome.md"), "# Welcome\n\nZed was here. Hello #start\n");
}

// Someone typed above a remote note's front matter: saving one's own edit stamps nothing new
// at the top, so the page keeps one front matter with one "updated" line.
TEST_F(AppFixture, ARemoteNotesStampIsNeverASecondFrontMatter) {
    build();
    settle();
    const std::string displaced = "Bob was here. ---\nupdated: 2026-12-29T14:39:15+00:00\n---\n# Plan\n";
    ASSERT_TRUE(DiskFs(vault).write("Plan.md", displaced).ok());
    app->fs = std::make_shared<testing_app::FakeRemoteVault>(vault);
    open_document(*app, vault / "Plan.md", true, OpenOptions{}, 1.0);
    const std::optional<std::size_t> at = note_index_of_path(*app, vault / "Plan.md");
    ASSERT_TRUE(at);
    Document& doc = app->notes[*at].editor.doc;
    ASSERT_TRUE(doc.replace_range(doc.len_chars(), doc.len_chars(), "Typed.").ok());
    EXPECT_EQ(save_document(*app, *at, true, 2.0), std::nullopt);
    const std::string saved = testing_app::read_file(vault / "Plan.md");
    EXPECT_EQ(saved, displaced + "Typed.");
}

TEST_F(AppFixture, HeldBackInputAsksForAnotherFrame) {
    build();
    run_frame();
    app->queued_input.push_back(InputEvent::pointer_moved({5, 5}));
    run_frame();
    ASSERT_TRUE(h.last_output().repaint_after.has_value());
    EXPECT_EQ(*h.last_output().repaint_after, 0.0);
}

TEST_F(AppFixture, TheFirstFrameStartsReadingTheInstalledFontFamilies) {
    build();
    run_frame();
    // The settings' font choices list them once the loader is done.
    for (int i = 0; i < 500 && !font_list_ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(font_list_ready());
    EXPECT_FALSE(font_family_list().empty());
}

TEST_F(AppFixture, ASectionHeadingIsHeldOnlyWhileAContextMenuIsOpen) {
    build();
    run_frame();
    set_held_heading("notes");
    app->context_menu = ContextMenu{{}, 10.0f, 10.0f, 0.0};
    run_frame();
    EXPECT_EQ(held_heading(), std::optional<std::string>("notes"));
    app->context_menu.reset();
    run_frame();
    EXPECT_EQ(held_heading(), std::nullopt);
}

TEST_F(AppFixture, ACloseRequestWithNothingUnsavedGoesAhead) {
    build();
    WindowFacts facts = focused_facts();
    facts.close_requested = true;
    WindowFrame frame = run_frame(facts);
    EXPECT_FALSE(frame.requested(WindowRequest::Kind::CancelClose));
}

TEST_F(AppFixture, AWindowOnNoScreenIsBroughtBackOnTheThirdCheck) {
    build();
    WindowFacts off = focused_facts();
    off.on_monitor = false;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(run_frame(off).requests.empty()) << i;
    WindowFrame moved = run_frame(off);
    ASSERT_EQ(moved.requests.size(), 1u);
    EXPECT_EQ(moved.requests[0].kind, WindowRequest::Kind::OuterPosition);
    EXPECT_EQ(moved.requests[0].position.x, 80.0f);
    EXPECT_EQ(app->placement_checks, kPlacementSettled);
    EXPECT_TRUE(run_frame(off).requests.empty());
}

TEST_F(AppFixture, AWindowOnAScreenIsNeverMoved) {
    build();
    run_frame();
    EXPECT_EQ(app->placement_checks, kPlacementSettled);
}

TEST_F(AppFixture, TheSessionKeepsTheLastNormalSizeAndPlace) {
    build();
    run_frame();
    ASSERT_TRUE(app->window_state);
    EXPECT_EQ(app->window_state->width, 800.0f);
    EXPECT_EQ(app->window_state->x, 10.0f);
    WindowFacts maximised = focused_facts();
    maximised.maximised = true;
    maximised.inner_size = ImVec2(1900, 1000);
    run_frame(maximised);
    EXPECT_TRUE(app->window_state->maximised);
    EXPECT_EQ(app->window_state->width, 800.0f);
}

TEST_F(AppFixture, DeveloperModeFollowsTheCommandLineThenTheSetting) {
    RunOptions dev;
    dev.dev = true;
    build(dev);
    EXPECT_TRUE(has_command(app->registry, kFrameTimingsCommand));
    app->settings.developer = false;
    run_frame();
    EXPECT_TRUE(has_command(app->registry, kFrameTimingsCommand));

    build();
    EXPECT_FALSE(has_command(app->registry, kFrameTimingsCommand));
    app->settings.developer = true;
    run_frame();
    run_frame();
    EXPECT_EQ(std::count_if(app->registry.commands.begin(), app->registry.commands.end(),
                            [](const ExtraCommand& c) { return c.id == kFrameTimingsCommand; }),
              1);
    app->frame_timings_shown = true;
    app->settings.developer = false;
    run_frame();
    EXPECT_FALSE(has_command(app->registry, kFrameTimingsCommand));
    EXPECT_FALSE(app->frame_timings_shown);
}

TEST_F(AppFixture, QuittingLogsAllSevenStepsAndKeepsTheIndexCopy) {
    build();
    settle();  // the rescan that the focus started is in, so the saved copy is the settled index
    capture_log_for_tests(true);
    on_exit(*app);
    std::string log = take_captured_log();
    capture_log_for_tests(false);
    // A slow machine turns the line into a warning; either way it names every step.
    EXPECT_TRUE(log.find("INFO tavrik_app::app: Quit in ") != std::string::npos ||
                log.find("WARN tavrik_app::app: Quitting took ") != std::string::npos)
        << log;
    for (const char* step : {"tell plugins ", "stop plugins ", "save notes ", "save the session ",
                             "save the index ", "finish writing ", "send to the server "}) {
        EXPECT_NE(log.find(step), std::string::npos) << step;
    }
    std::optional<std::filesystem::path> copy = index_file_path(vault);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(std::filesystem::is_regular_file(*copy));
    EXPECT_EQ(copy->parent_path(), homes.config_home() / "indexes");
    // The copy reads back into the same entries.
    VaultIndex again = index_from_bytes(read_index_bytes(*copy), vault.string(), vault);
    EXPECT_EQ(again.entries.size(), 2u);
}

TEST_F(AppFixture, QuitNowConfirmsAndClosesWithoutTheSaveFirstCheck) {
    build();
    WindowFrame frame;
    quit_now(*app, frame);
    EXPECT_TRUE(app->closing_confirmed);
    EXPECT_TRUE(frame.requested(WindowRequest::Kind::Close));
}

TEST_F(AppFixture, SecondStartsOpenTheirNoteInTheSameFrameAndRaiseTheWindow) {
    build();
    settle();
    auto [tx, rx] = make_channel<InstanceRequest>();
    app->handover_rx = std::move(rx);
    std::vector<std::string> heard;
    app->event_observer = [&](std::string_view name, std::string_view payload) {
        if (name == "app.second_instance") heard.emplace_back(payload);
    };
    tx.send(InstanceRequest{vault.string(), {"Projects/Plan.md"}});
    tx.send(InstanceRequest{vault.string(), {}});
    WindowFrame frame = run_frame();
    // Plugins hear each hand-over with its launch arguments.
    EXPECT_EQ(heard, (std::vector<std::string>{R"(["Projects/Plan.md"])", "[]"}));
    ASSERT_TRUE(app->view.shown);
    EXPECT_EQ(*app->view.shown, vault / "Projects" / "Plan.md");
    EXPECT_TRUE(app->pending_opens.empty());
    // Both hand-overs raise the window: leave the minimised state, take the focus, ask attention.
    EXPECT_EQ(std::count_if(frame.requests.begin(), frame.requests.end(),
                            [](const WindowRequest& r) { return r.kind == WindowRequest::Kind::Attention; }),
              2);
    EXPECT_EQ(frame.requests.front().kind, WindowRequest::Kind::Restore);
    // Naming the open vault switches nothing.
    std::uint64_t generation = app->index_generation;
    tx.send(InstanceRequest{"/", {vault.string()}});
    run_frame();
    EXPECT_EQ(app->index_generation, generation);

    // A note outside the vault, named relative to the second start's folder, opens in a tab
    // from the disk in the same frame; plugins hear no opening and no undo history is kept.
    const std::filesystem::path elsewhere = testing_app::make_temp_dir("tavrik-second-start-outside");
    write_file(elsewhere / "Loose.md", "# Loose\n\nfrom outside\n");
    std::vector<std::string> opened;
    app->event_observer = [&](std::string_view name, std::string_view payload) {
        if (name == "note.opened") opened.emplace_back(payload);
    };
    tx.send(InstanceRequest{elsewhere.string(), {"Loose.md"}});
    run_frame();
    std::optional<std::size_t> loose = note_index_of_path(*app, std::filesystem::canonical(elsewhere / "Loose.md"));
    ASSERT_TRUE(loose) << app->status.text.value_or("");
    EXPECT_EQ(app->current_note, loose);
    EXPECT_EQ(app->notes[*loose].editor.doc.rope().to_string(), "# Loose\n\nfrom outside\n");
    EXPECT_TRUE(opened.empty());
    std::filesystem::remove_all(elsewhere);
}

TEST_F(AppFixture, RegainingTheFocusRescansTheVault) {
    build();
    // A vault that can't be watched: the focus is what brings the change in.
    app->folder_watch.start = [](const WatchKey&) -> Result<VaultWatcher> { return make_error("not watched"); };
    app->folder_watch.watcher.reset();
    app->folder_watch.watch_key.reset();
    settle();
    // Only the focus may start the scan: the folder watcher would see the new file too.
    app->folder_watch.watcher.reset();
    app->last_scan_at.reset();
    write_file(vault / "New.md", "# New\n\n#fresh\n");
    WindowFacts away = focused_facts();
    away.focused = false;
    run_frame(away);
    run_frame();
    ASSERT_TRUE(app->scan_rx);
    for (int i = 0; i < 500 && app->scan_rx; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        run_frame();
    }
    EXPECT_FALSE(app->scan_rx);
    EXPECT_EQ(app->index.entries.size(), 3u);
    EXPECT_EQ(app->tags, (std::vector<std::string>{"fresh", "start", "work"}));
    EXPECT_TRUE(app->last_scan_at);
    // Within two seconds of a result no new scan starts.
    EXPECT_FALSE(spawn_vault_scan(*app));
}

TEST_F(AppFixture, AScanFromAnOlderGenerationGivesWayToAFreshOne) {
    build();
    app->focused = true;  // no focus change starts a scan of its own
    ASSERT_TRUE(spawn_vault_scan(*app));
    EXPECT_FALSE(spawn_vault_scan(*app));  // one at a time
    write_file(vault / "New.md", "# New\n");
    app->index_generation += 1;  // the index moved on while it ran
    for (int i = 0; i < 500 && app->scan_rx; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        run_frame();
    }
    // The older result is dropped and a fresh scan follows it, which is taken in.
    EXPECT_FALSE(app->scan_rx);
    EXPECT_TRUE(app->last_scan_at);
    EXPECT_EQ(app->scan_generation + 1, app->index_generation);
    EXPECT_EQ(app->index.entries.size(), 3u);
}

TEST_F(AppFixture, TheUpdaterQuitsOnlyAfterACleanSave) {
    build();
    WindowFrame frame;
    EXPECT_TRUE(quit_after_clean_save(*app, frame));
    EXPECT_TRUE(app->closing_confirmed);
    EXPECT_TRUE(frame.requested(WindowRequest::Kind::Close));
}

TEST_F(AppFixture, TheWindowIsClearedToTheThemeBackground) {
    build();
    app->theme.bg = Color32::rgb(32, 32, 32);
    std::array<float, 4> clear = clear_color(*app);
    EXPECT_FLOAT_EQ(clear[0], 32 / 255.0f);
    EXPECT_FLOAT_EQ(clear[2], 32 / 255.0f);
    EXPECT_FLOAT_EQ(clear[3], 1.0f);
    app->theme.bg = Color32::rgb(250, 0, 10);
    EXPECT_FLOAT_EQ(clear_color(*app)[0], 250 / 255.0f);
    // A window made see-through at start stays clear, whatever the theme says later.
    see_through_flag().set(true);
    EXPECT_EQ(clear_color(*app), (std::array<float, 4>{0, 0, 0, 0}));
    see_through_flag().reset_for_tests();
}

TEST_F(AppFixture, StatusMessagesAreLoggedOnlyAtDebugLevel) {
    build();
    capture_log_for_tests(true);
    set_log_level(LogLevel::Info);
    set_status(*app, "Saved", 1.0);
    EXPECT_EQ(take_captured_log(), "");
    EXPECT_EQ(app->status.text, "Saved");
    set_log_level(LogLevel::Debug);
    set_status_str(*app, "Moved", 2.0);
    EXPECT_EQ(take_captured_log(), "DEBUG tavrik::notices: Moved\n");
    EXPECT_EQ(app->status.set_at, 2.0);
    set_log_level(LogLevel::Info);
    capture_log_for_tests(false);
}

TEST_F(AppFixture, SecretsGoToTheKeychainAndItsMessageToTheStatusLine) {
    build();
    std::shared_ptr<SecretStore> store = secret_store(*app, 1.0);
    EXPECT_FALSE(app->status.text);  // the keychain is opened only by its first use
    ASSERT_TRUE(store->write("plugin/a.b/token", "s3cret"));
    EXPECT_EQ(*app->keychain->get("plugin/a.b/token"), "s3cret");
    secret_store(*app, 2.0);
    ASSERT_TRUE(app->status.text);
    EXPECT_TRUE(app->status.text->starts_with("The system keychain can't be reached")) << *app->status.text;
    app->status = StatusLine{};
    secret_store(*app, 3.0);
    EXPECT_FALSE(app->status.text);
    // A preview keeps its secrets apart from the keychain.
    app->preview_mode = true;
    std::shared_ptr<SecretStore> preview = secret_store(*app, 4.0);
    EXPECT_EQ(preview, secret_store(*app, 5.0));
    EXPECT_EQ(*preview->read("plugin/a.b/token"), std::nullopt);
}

// The sidebar's line for the open remote vault: offline, it counts the changes kept here, which
// the status itself doesn't carry.
TEST(RemoteVaultStatusLine, CountsWhatIsKeptHere) {
    testing_app::TempVault v{"tavrik-remote-status"};
    testing_app::FakeRemoteVault remote(v.root);
    remote.sync = {remote::SyncStatus::Kind::Offline, 0, "connection refused"};
    remote.unsent = 2;
    const RemoteVaultStatus offline = remote_vault_status(remote);
    EXPECT_EQ(sync_status_line(offline.sync, offline.unsent), "Offline  \u00b7  2 pages kept");
    EXPECT_EQ(offline.host, "vaults.example.org");
    remote.sync = {remote::SyncStatus::Kind::Sending, 3, {}};
    const RemoteVaultStatus sending = remote_vault_status(remote);
    EXPECT_EQ(sync_status_line(sending.sync, sending.unsent), "Sending 3 changes");
    // Fetching names the download failing the longest, with its last error.
    remote.sync = {remote::SyncStatus::Kind::Fetching, 2, "“Stuck.md” can't be fetched: Broken."};
    const RemoteVaultStatus fetching = remote_vault_status(remote);
    EXPECT_EQ(sync_status_line(fetching.sync, fetching.unsent), "Fetching 2 changes");
    EXPECT_EQ(fetching.sync.waiting, "“Stuck.md” can't be fetched: Broken.");
    // Only while fetching: an offline status's reason is no failing download.
    EXPECT_EQ(offline.sync.waiting, "");
}

// A remote vault's changes get a few seconds to reach the server; what is left is said in the log.
TEST(Quitting, WaitsABoundedTimeForARemoteVaultsChangesToBeSent) {
    for (const bool sent : {true, false}) {
        testing_app::TempVault v{"tavrik-quit-remote"};
        auto remote = std::make_shared<testing_app::FakeRemoteVault>(v.root);
        remote->all_sent = sent;
        v.app.fs = remote;
        capture_log_for_tests(true);
        on_exit(v.app);
        const std::string log = take_captured_log();
        capture_log_for_tests(false);
        EXPECT_EQ(remote->waits, std::vector<std::chrono::milliseconds>{kQuitSendWait});
        EXPECT_EQ(log.find("Some changes weren't sent to the server before quitting") != std::string::npos, !sent) << log;
    }
    // Signed out, nothing can be sent: quitting doesn't wait.
    testing_app::TempVault v{"tavrik-quit-signed-out"};
    auto remote = std::make_shared<testing_app::FakeRemoteVault>(v.root);
    remote->sync = {remote::SyncStatus::Kind::SignedOut, 0, "Signed out."};
    v.app.fs = remote;
    on_exit(v.app);
    EXPECT_TRUE(remote->waits.empty());
}

}  // namespace
}  // namespace tavrik
