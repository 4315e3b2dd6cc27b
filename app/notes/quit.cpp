#include "app/notes/quit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

#include "app/process/record/app.h"
#include "app/notes/documents/save_all.h"
#include "app/process/jobs/history_jobs.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/vault/index_behind.h"
#include "app/process/vault/sealed_ops.h"
#include "app/process/record/app_settings.h"
#include "app/process/process_cells.h"
#include "app/process/timing_seam.h"
#include "app/process/vault/switch_vault.h"
#include "app/process/vault/vault_folder.h"
#include "core/vault/state_writer.h"
#include "remote/remote_vault.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

std::string whole_ms(double ms) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", ms);
    return buffer;
}

void timed(std::vector<QuitStep>& steps, const char* name, const std::function<void()>& step) {
    TimingClock::time_point start = TimingClock::now();
    step();
    steps.push_back({name, ms_since(start)});
}

void log_save_failures(const std::vector<SaveFailure>& failures) {
    for (const SaveFailure& f : failures) {
        log_at(LogLevel::Error, "tavrik_app::app", "Couldn't save " + f.path.string() + " while quitting: " + f.error);
    }
}

}  // namespace

namespace {

// The error without the file's own whole path, which its line names already: in front, or
// before the system's reason further on ("the vault couldn't be written: “/v/S.tvault”: …").
std::string without_own_path(const std::filesystem::path& path, std::string_view error) {
    const std::string own = "\u201c" + lossy_utf8(path.string()) + "\u201d";
    if (error.starts_with(own)) {
        error.remove_prefix(own.size());
        if (error.starts_with(": ")) error.remove_prefix(2);
        else if (error.starts_with(" ")) error.remove_prefix(1);
        return std::string(error);
    }
    std::string out(error);
    if (const std::size_t at = out.find(own + ": "); at != std::string::npos) out.erase(at, own.size() + 2);
    return out;
}

}  // namespace

std::vector<std::string> failure_texts(const std::vector<SaveFailure>& failures) {
    std::vector<std::string> out;
    for (const SaveFailure& f : failures) {
        const std::filesystem::path& name = f.path.has_filename() ? f.path.filename() : f.path;
        out.push_back("\u201c" + lossy_utf8(name.string()) + "\u201d: " + without_own_path(f.path, f.error));
    }
    return out;
}

void refuse_quit(App& app, const std::vector<SaveFailure>& failures) {
    log_save_failures(failures);
    // A note's text can go elsewhere; a board's, a drawing's or a sealed vault's can't.
    const bool notes = std::any_of(failures.begin(), failures.end(), [&](const SaveFailure& f) {
        return std::any_of(app.notes.begin(), app.notes.end(), [&](const OpenNote& n) { return n.path == f.path; });
    });
    app.pending_dialog = dialog_kind::CouldntSaveBeforeQuit{failure_texts(failures), vault_folder_gone(app), notes};
}

QuitReport quit_report(const std::vector<QuitStep>& steps) {
    double total = 0.0;
    std::string text;
    for (const QuitStep& s : steps) {
        total += s.ms;
        if (!text.empty()) text += ", ";
        text += s.name + " " + whole_ms(s.ms) + " ms";
    }
    if (total > kSlowQuitMs) return {LogLevel::Warn, "Quitting took " + whole_ms(total) + " ms: " + text};
    return {LogLevel::Info, "Quit in " + whole_ms(total) + " ms: " + text};
}

void on_exit(App& app, std::chrono::milliseconds send_wait) {
    std::vector<QuitStep> steps;
    timed(steps, "tell plugins", [&] { tell_plugins_unloading(app); });
    timed(steps, "stop plugins", [&] { stop_plugin_scripts(app); });
    timed(steps, "save notes", [&] { log_save_failures(save_all(app)); });
    timed(steps, "save the session", [&] {
        flush_settings_save(app);
        save_app_session(app);
        save_workspace(app);
    });
    // Handed to the state-file writer whole: "finish writing" waits for the file.
    // The index file's entries, when the start-up reader still decodes them, go into the save.
    timed(steps, "take the index file's entries", [&] { settle_index_behind(app, kQuitIndexBehindWait); });
    timed(steps, "save the index", [&] { save_index(app, IndexSave::last); });
    timed(steps, "finish writing", [&] {
        wait_for_state_writes();
        if (app.writers) app.writers->wait_idle();
        // A version clean-up still running is left to end with the process past this.
        (void)wait_for_history_prunes(std::chrono::steady_clock::now() + kQuitPruneWait);
    });
    timed(steps, "send to the server", [&] {
        RemoteVaultOps* remote = app.fs ? app.fs->as_remote() : nullptr;
        // A stopped sync (signed out, no longer shared) sends nothing: no wait.
        if (remote && !remote->status().stopped() && !remote->wait_sent(send_wait))
            log_at(LogLevel::Warn, "tavrik_app::app",
                   "Some changes weren't sent to the server before quitting; they go when this vault opens again");
    });
    QuitReport report = quit_report(steps);
    log_at(report.level, "tavrik_app::app", report.text);
    quit_instant().set(TimingClock::now());
    // Workers still running wake nothing from here on: the window is about to go.
    if (app.waker) app.waker->detach();
}

void leave_vault_tables_to_the_system(App& app) {
    struct Left {
        VaultIndex index;
        VaultTree tree;
        LinkLookup links;
        SearchIndex search;
    };
    static Left* left = nullptr;
    delete std::exchange(left, new Left{std::move(app.index), std::move(app.tree), std::move(app.links),
                                        std::move(app.search)});
}

void quit_now(App& app, WindowFrame& frame) {
    seal_after_save(app);
    app.closing_confirmed = true;
    frame.request(WindowRequest::Kind::Close);
}

bool quit_after_clean_save(App& app, WindowFrame& frame, const std::function<bool()>& before_quit) {
    std::vector<SaveFailure> failures = save_all(app);
    if (!failures.empty()) {
        refuse_quit(app, failures);
        return false;
    }
    if (before_quit && !before_quit()) return false;
    quit_now(app, frame);
    return true;
}

}  // namespace tavrik
