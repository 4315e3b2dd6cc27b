#include "app/vaults/watch/gone_notes_kept.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "app/notes/documents/note_tabs.h"
#include "app/process/count_text.h"
#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "app/process/repaint_waker.h"
#include "app/process/vault/vault_folder.h"
#include "fs/private_file.h"
#include "fs/vault_path.h"
#include "shared/blake3.h"
#include "shared/quote.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

// Marks a kept folder whose notice was shown.
constexpr const char* kOfferedMark = ".offered";
constexpr std::size_t kKeyDigits = 16;

// Each folder from `root` down to `folder` made owner-only when it is new; an existing one
// is left as it is (the root's own mode is set, it holds only these texts).
bool make_private_folders(const stdfs::path& root, const stdfs::path& folder) {
    if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) return false;
    (void)::chmod(root.c_str(), 0700);
    stdfs::path at = root;
    for (const stdfs::path& part : folder.lexically_relative(root)) {
        at /= part;
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st{};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder's name without its key: "{vault name} {16 hex digits}".
std::string vault_name_of(const stdfs::path& kept) {
    std::string name = lossy_utf8(kept.filename().string());
    if (name.size() > kKeyDigits + 1 && name[name.size() - kKeyDigits - 1] == ' ') name.resize(name.size() - kKeyDigits - 1);
    return name;
}

void drop_kept_folder(App& app) {
    VaultState& state = app.vault_state;
    if (state.kept_folder) {
        std::error_code ec;
        stdfs::remove_all(*state.kept_folder, ec);
        if (ec)
            log_at(LogLevel::Warn, kAppLogTarget,
                   "Couldn't remove the kept texts at " + lossy_utf8(state.kept_folder->string()) + ": " + ec.message());
    }
    state.kept_folder.reset();
    state.kept_versions.clear();
    state.keep_failed.clear();
    state.kept_taken_back = false;
}

}  // namespace

stdfs::path kept_texts_root(const stdfs::path& config_home) { return config_home / "unsaved"; }

stdfs::path kept_texts_folder(const stdfs::path& config_home, const stdfs::path& vault_folder) {
    const std::string key = blake3_hex(vault_folder.string()).substr(0, kKeyDigits);
    std::string name = vault_folder_name(vault_folder);
    // One component whatever the folder was called ("/" names the disk's root).
    std::replace(name.begin(), name.end(), '/', '_');
    if (name.empty() || name == "." || name == "..") name = "vault";
    return kept_texts_root(config_home) / (name + " " + key);
}

void keep_gone_vault_texts(App& app, double now, bool at_once) {
    VaultState& state = app.vault_state;
    if (!state.gone_folder) {
        // The texts went into the tabs of an open vault: once those are saved, nothing needs them.
        if (state.kept_folder && state.kept_taken_back &&
            std::none_of(app.notes.begin(), app.notes.end(), [](const OpenNote& n) { return n.unsaved(); }))
            drop_kept_folder(app);
        return;
    }
    // Kept even by a window that keeps no session: these are the person's words.
    if (!app.config_home) return;
    const auto unkept = [&](const OpenNote& note) {
        auto kept = state.kept_versions.find(note.tab_id);
        return (kept == state.kept_versions.end() || kept->second != note.edit_version()) &&
               vault_path_of(*state.gone_folder, note.path).has_value();
    };
    if (!at_once && state.last_keep >= 0.0 && now - state.last_keep < kKeepGoneTextsEvery) {
        // A frame when it is due, even if nothing else draws.
        if (app.waker && std::any_of(app.notes.begin(), app.notes.end(), unkept))
            app.waker->wake_after(kKeepGoneTextsEvery - (now - state.last_keep));
        return;
    }
    const stdfs::path folder = kept_texts_folder(*app.config_home, *state.gone_folder);
    bool wrote = false;
    for (const OpenNote& note : app.notes) {
        if (!unkept(note)) continue;
        const std::optional<std::string> inside = vault_path_of(*state.gone_folder, note.path);
        if (!inside) continue;
        const stdfs::path target = disk_path_of(folder, *inside);
        Result<void> written = make_private_folders(kept_texts_root(*app.config_home), target.parent_path())
                                   ? write_private_file(target, note.editor.doc.rope().to_string())
                                   : Result<void>(Error{std::error_code(errno, std::generic_category()).message()});
        if (!written) {
            if (state.keep_failed.insert(note.tab_id).second)
                log_at(LogLevel::Error, kAppLogTarget,
                       "Couldn't keep the text of " + *inside + " outside the gone vault: " + written.error());
            continue;
        }
        state.keep_failed.erase(note.tab_id);
        state.kept_versions[note.tab_id] = note.edit_version();
        wrote = true;
    }
    if (wrote) {
        if (!state.kept_folder)
            log_at(LogLevel::Info, kAppLogTarget, "The open notes' texts are kept at " + lossy_utf8(folder.string()));
        state.kept_folder = folder;
        state.kept_taken_back = false;
        state.last_keep = now;
    }
}

std::vector<KeptTexts> unoffered_kept_texts(const stdfs::path& config_home) {
    std::vector<KeptTexts> out;
    std::error_code ec;
    for (stdfs::directory_iterator it(kept_texts_root(config_home), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (!it->is_directory(kind) || it->is_symlink(kind)) continue;
        if (stdfs::exists(it->path() / kOfferedMark, kind)) continue;
        KeptTexts kept{it->path(), vault_name_of(it->path()), {}};
        std::error_code walk;
        for (stdfs::recursive_directory_iterator f(it->path(), walk), fend; !walk && f != fend; f.increment(walk)) {
            std::error_code k;
            if (f->is_regular_file(k) && !f->is_symlink(k)) kept.notes.push_back(f->path());
        }
        std::sort(kept.notes.begin(), kept.notes.end());
        if (!kept.notes.empty()) out.push_back(std::move(kept));
    }
    std::sort(out.begin(), out.end(), [](const KeptTexts& a, const KeptTexts& b) { return a.folder < b.folder; });
    return out;
}

void offer_kept_texts(App& app) {
    if (!app.config_home) return;
    for (KeptTexts& kept : unoffered_kept_texts(*app.config_home)) {
        const std::size_t count = kept.notes.size();
        std::vector<std::string> paths;
        for (const stdfs::path& p : kept.notes) paths.push_back(p.string());
        Notice notice = Notice::warning(std::string(count == 1 ? "A note" : std::to_string(count) + " notes") +
                                        " typed while the folder " + curly_quoted(kept.vault_name) +
                                        " was gone " + (count == 1 ? "was" : "were") +
                                        " kept outside it. Open them to put the words where they belong.")
                            .with_heading("Notes kept from last time")
                            .sticky();
        notice.actions.push_back({"Open them", notice_action::OpenKept{std::move(paths)}});
        notice.actions.push_back({"Show in folder", notice_action::ShowInFolder{kept.folder.string()}});
        (void)post_notice(app.notices.sender, std::move(notice));
        (void)write_private_file(kept.folder / kOfferedMark, "");
    }
}

void open_kept_texts(App& app, const std::vector<std::string>& notes, double now) {
    if (!app.config_home) return;
    const stdfs::path root = kept_texts_root(*app.config_home);
    std::size_t opened = 0;
    for (const std::string& note : notes) {
        const stdfs::path path(note);
        // Only what this file keeps: a notice's path is never followed elsewhere.
        if (!vault_path_of(root, path)) continue;
        std::error_code ec;
        if (!stdfs::is_regular_file(stdfs::symlink_status(path, ec))) continue;
        open_document(app, path, true, {}, now);
        ++opened;
    }
    log_at(LogLevel::Info, kAppLogTarget, "Opened " + counted(opened, "kept note", "kept notes"));
}

}  // namespace tavrik
