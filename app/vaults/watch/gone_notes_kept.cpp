#include "app/vaults/watch/gone_notes_kept.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <system_error>

#include "app/notes/documents/note_tabs.h"
#include "app/process/count_text.h"
#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "app/process/repaint_waker.h"
#include "app/process/vault/vault_folder.h"
#include "core/dates/dates.h"
#include "core/history/history_store.h"
#include "core/vault/text_file.h"
#include "fs/atomic_write.h"
#include "fs/private_file.h"
#include "fs/vault_path.h"
#include "shared/blake3.h"
#include "shared/quote.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using NumberPair = std::pair<unsigned long long, unsigned long long>;

// Names beside the kept texts that are no texts: what the folder belongs to, and the mark an
// earlier version left on a folder it had offered.
constexpr const char* kFolderOfName = ".vault";
constexpr const char* kOldOfferedMark = ".offered";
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

bool is_kept_text(const stdfs::path& kept_folder, const stdfs::path& file) {
    if (file.parent_path() == kept_folder && (file.filename() == kFolderOfName || file.filename() == kOldOfferedMark))
        return false;
    // What a write ended mid-way left (a second Ctrl+C ends the quit at once): the file it was
    // to replace still holds the text.
    if (is_write_temporary_name(file.filename().native())) return false;
    std::error_code k;
    return stdfs::is_regular_file(stdfs::symlink_status(file, k));
}

std::vector<stdfs::path> texts_in(const stdfs::path& kept_folder) {
    std::vector<stdfs::path> out;
    std::error_code walk;
    for (stdfs::recursive_directory_iterator f(kept_folder, walk), end; !walk && f != end; f.increment(walk))
        if (is_kept_text(kept_folder, f->path())) out.push_back(f->path());
    std::sort(out.begin(), out.end());
    return out;
}

// The kept text's file goes, then each folder it leaves empty up to its kept folder, and that
// one too once it keeps no text.
void remove_kept_text(const stdfs::path& root, const stdfs::path& file) {
    std::error_code ec;
    stdfs::remove(file, ec);
    const std::optional<std::string> inside = vault_path_of(root, file);
    if (!inside) return;
    const stdfs::path kept_folder = root / *stdfs::path(*inside).begin();
    for (stdfs::path at = file.parent_path(); at != kept_folder && vault_path_of(kept_folder, at); at = at.parent_path())
        if (!stdfs::remove(at, ec)) break;  // not empty
    if (texts_in(kept_folder).empty()) stdfs::remove_all(kept_folder, ec);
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
    state.kept_paths.clear();
    state.keep_failed.clear();
    state.kept_taken_back = false;
}

std::optional<std::string> kept_file_text(const stdfs::path& file) {
    FsResult<std::string> read = read_text_file(file);
    if (!read) return std::nullopt;
    return std::move(*read);
}

std::string number_text(const NumberPair& n) { return std::to_string(n.first) + " " + std::to_string(n.second); }

std::optional<NumberPair> number_from(std::string_view text) {
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    NumberPair n;
    const std::string_view a = text.substr(0, space), b = text.substr(space + 1);
    if (std::from_chars(a.data(), a.data() + a.size(), n.first).ec != std::errc{} ||
        std::from_chars(b.data(), b.data() + b.size(), n.second).ec != std::errc{})
        return std::nullopt;
    return n;
}

// The folder a note's kept text belongs to and its path there: the gone or open vault and its
// vault path, else the note's own folder and its name.
std::optional<std::pair<stdfs::path, std::string>> home_of(const App& app, const OpenNote& note) {
    const VaultState& state = app.vault_state;
    if (state.gone_folder)
        if (std::optional<std::string> inside = vault_path_of(*state.gone_folder, note.path))
            return std::pair(*state.gone_folder, std::move(*inside));
    if (app.vault_path)
        if (std::optional<std::string> inside = vault_path_of(*app.vault_path, note.path))
            return std::pair(*app.vault_path, std::move(*inside));
    if (!note.path.has_filename()) return std::nullopt;
    return std::pair(note.path.parent_path(), note.path.filename().string());
}

// Writes ".vault" for `home` into its kept folder, unless one there already knows more than
// this run does (a vault whose folder was gone before it opened here).
void write_folder_of(const App& app, const stdfs::path& kept, const stdfs::path& home) {
    const VaultState& state = app.vault_state;
    std::optional<NumberPair> number, state_number;
    if (state.gone_folder && home == *state.gone_folder) {
        number = state.vault_folder_number;
        state_number = state.state_folder_number;
    } else {
        number = folder_number_pair(home);
        state_number = folder_number_pair(home / ".tavrik");
    }
    std::error_code ec;
    if (!number && !state_number && stdfs::exists(kept / kFolderOfName, ec)) return;
    std::string text;
    if (number) text += "number\t" + number_text(*number) + "\n";
    if (state_number) text += "state\t" + number_text(*state_number) + "\n";
    // Last: the rest of the file is the path, whatever it holds.
    text += "folder\t" + home.string();
    (void)write_private_file(kept / kFolderOfName, text);
}

// The tab's text is nowhere else: its vault's folder is gone, or its save failed (or, for a
// signal's quit, it isn't saved yet).
bool unwritten(const App& app, const OpenNote& note, KeepWhich which) {
    if (app.vault_state.gone_folder && vault_path_of(*app.vault_state.gone_folder, note.path)) return true;
    return note.unsaved() && (note.save_failed || which == KeepWhich::every_unsaved);
}

// Looked at every frame: the cheap look first.
bool needs_keeping(const App& app, const OpenNote& note, KeepWhich which) {
    if (!unwritten(app, note, which)) return false;
    // A kept text open in its own tab is saved where it is kept.
    if (app.config_home && vault_path_of(kept_texts_root(*app.config_home), note.path)) return false;
    // An encrypted vault's notes are never written out in the clear.
    return !(app.fs && app.fs->as_sealed() && app.vault_path && vault_path_of(*app.vault_path, note.path));
}

// The kept texts of tabs saved since go: their words are in their notes.
void take_away_saved(App& app) {
    VaultState& state = app.vault_state;
    for (auto it = state.kept_paths.begin(); it != state.kept_paths.end();) {
        const std::optional<std::size_t> index = note_index_of_tab(app, it->first);
        if (!index) {
            // Closed unsaved: the kept text waits for the next start.
            state.kept_versions.erase(it->first);
            it = state.kept_paths.erase(it);
            continue;
        }
        const OpenNote& note = app.notes[*index];
        if (note.unsaved() || note.save_failed || needs_keeping(app, note, KeepWhich::unwritten)) {
            ++it;
            continue;
        }
        if (app.config_home) remove_kept_text(kept_texts_root(*app.config_home), it->second);
        state.kept_versions.erase(it->first);
        it = state.kept_paths.erase(it);
    }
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

void keep_unsaved_texts(App& app, double now, bool at_once, KeepWhich which) {
    VaultState& state = app.vault_state;
    take_away_saved(app);
    // The texts went into the tabs of an open vault: once those are saved, nothing needs them.
    if (!state.gone_folder && state.kept_folder && state.kept_taken_back &&
        std::none_of(app.notes.begin(), app.notes.end(), [](const OpenNote& n) { return n.unsaved(); }))
        drop_kept_folder(app);
    // Kept even by a window that keeps no session: these are the person's words.
    if (!app.config_home) return;
    const auto unkept = [&](const OpenNote& note) {
        auto kept = state.kept_versions.find(note.tab_id);
        return (kept == state.kept_versions.end() || kept->second != note.edit_version()) &&
               needs_keeping(app, note, which);
    };
    if (!at_once && state.last_keep >= 0.0 && now - state.last_keep < kKeepTextsEvery) {
        // A frame when it is due, even if nothing else draws.
        if (app.waker && std::any_of(app.notes.begin(), app.notes.end(), unkept))
            app.waker->wake_after(kKeepTextsEvery - (now - state.last_keep));
        return;
    }
    const stdfs::path root = kept_texts_root(*app.config_home);
    bool wrote = false;
    for (const OpenNote& note : app.notes) {
        if (!unkept(note)) continue;
        const std::optional<std::pair<stdfs::path, std::string>> home = home_of(app, note);
        if (!home) continue;
        const stdfs::path folder = kept_texts_folder(*app.config_home, home->first);
        const stdfs::path target = disk_path_of(folder, home->second);
        Result<void> written = make_private_folders(root, target.parent_path())
                                   ? write_private_file(target, note.editor.doc.rope().to_string())
                                   : Result<void>(Error{std::error_code(errno, std::generic_category()).message()});
        if (!written) {
            if (state.keep_failed.insert(note.tab_id).second)
                log_at(LogLevel::Error, kAppLogTarget,
                       "Couldn't keep the text of " + home->second + " outside its folder: " + written.error());
            continue;
        }
        if (!state.kept_paths.contains(note.tab_id))
            log_at(LogLevel::Info, kAppLogTarget, "The text of " + home->second + " is kept at " + lossy_utf8(target.string()));
        write_folder_of(app, folder, home->first);
        state.keep_failed.erase(note.tab_id);
        state.kept_versions[note.tab_id] = note.edit_version();
        state.kept_paths[note.tab_id] = target;
        if (state.gone_folder && home->first == *state.gone_folder) {
            state.kept_folder = folder;
            state.kept_taken_back = false;
        }
        wrote = true;
    }
    if (wrote) state.last_keep = now;
}

bool texts_left_unkept(const App& app, KeepWhich which) {
    const VaultState& state = app.vault_state;
    return std::any_of(app.notes.begin(), app.notes.end(), [&](const OpenNote& note) {
        if (!unwritten(app, note, which)) return false;
        const auto kept = state.kept_versions.find(note.tab_id);
        return !app.config_home || kept == state.kept_versions.end() || kept->second != note.edit_version();
    });
}

std::optional<KeptFolderOf> kept_folder_of(const stdfs::path& kept) {
    std::error_code ec;
    if (!stdfs::is_regular_file(stdfs::symlink_status(kept / kFolderOfName, ec))) return std::nullopt;
    const std::optional<std::string> text = kept_file_text(kept / kFolderOfName);
    if (!text) return std::nullopt;
    KeptFolderOf of;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t tab = rest.find('\t');
        if (tab == std::string_view::npos) break;
        const std::string_view key = rest.substr(0, tab);
        rest.remove_prefix(tab + 1);
        if (key == "folder") {
            of.folder = stdfs::path(std::string(rest));
            break;
        }
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view value = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (key == "number") of.folder_number = number_from(value);
        else if (key == "state") of.state_folder_number = number_from(value);
    }
    if (of.folder.empty() || !of.folder.is_absolute()) return std::nullopt;
    return of;
}

std::vector<KeptTexts> kept_texts_to_offer(const stdfs::path& config_home) {
    std::vector<KeptTexts> out;
    const stdfs::path root = kept_texts_root(config_home);
    std::error_code ec;
    std::vector<stdfs::path> folders;
    for (stdfs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_directory(kind) && !it->is_symlink(kind)) folders.push_back(it->path());
    }
    std::sort(folders.begin(), folders.end());
    for (const stdfs::path& folder : folders) {
        KeptTexts kept{folder, vault_name_of(folder), {}, kept_folder_of(folder)};
        for (const stdfs::path& text : texts_in(folder)) {
            // Its words already in its note (saved there since, by this program or another).
            if (kept.of) {
                const std::optional<std::string> inside = vault_path_of(folder, text);
                const std::optional<std::string> there = inside ? kept_file_text(disk_path_of(kept.of->folder, *inside))
                                                                : std::nullopt;
                const std::optional<std::string> words = kept_file_text(text);
                if (there && words && without_byte_order_mark(*there) == *words) {
                    remove_kept_text(root, text);
                    continue;
                }
            }
            kept.notes.push_back(text);
        }
        if (kept.notes.empty()) {
            std::error_code gone;
            stdfs::remove_all(folder, gone);
            continue;
        }
        out.push_back(std::move(kept));
    }
    return out;
}

void offer_kept_texts(App& app) {
    if (!app.config_home) return;
    for (KeptTexts& kept : kept_texts_to_offer(*app.config_home)) {
        const std::size_t count = kept.notes.size();
        std::vector<std::string> paths;
        for (const stdfs::path& p : kept.notes) paths.push_back(p.string());
        // A folder that is where it was, the same one: its notes couldn't be saved in it.
        const bool there = kept.of && kept.of->folder_number && folder_number_pair(kept.of->folder) == kept.of->folder_number;
        const std::string what = count == 1 ? "A note" : std::to_string(count) + " notes";
        const std::string why = there ? " that couldn't be saved in the folder " + curly_quoted(kept.vault_name)
                                      : " typed while the folder " + curly_quoted(kept.vault_name) + " was gone";
        Notice notice = Notice::warning(what + why + (count == 1 ? " was" : " were") +
                                        " kept outside it. Open them to put the words where they belong.")
                            .with_heading("Notes kept from last time")
                            .sticky();
        notice.actions.push_back({"Open them", notice_action::OpenKept{std::move(paths)}});
        notice.actions.push_back({"Show in folder", notice_action::ShowInFolder{kept.folder.string()}});
        (void)post_notice(app.notices.sender, std::move(notice));
    }
}

void open_kept_texts(App& app, const std::vector<std::string>& notes, double now) {
    if (!app.config_home) return;
    const stdfs::path root = kept_texts_root(*app.config_home);
    std::size_t opened = 0;
    for (const std::string& note : notes) {
        const stdfs::path path(note);
        // Only what this file keeps: a notice's path is never followed elsewhere.
        const std::optional<std::string> under_root = vault_path_of(root, path);
        if (!under_root) continue;
        std::error_code ec;
        if (!stdfs::is_regular_file(stdfs::symlink_status(path, ec))) continue;
        ++opened;
        const stdfs::path folder = root / *stdfs::path(*under_root).begin();
        const std::optional<KeptFolderOf> of = kept_folder_of(folder);
        const std::optional<std::string> inside = vault_path_of(folder, path);
        const std::optional<std::string> words = kept_file_text(path);
        // Back into its own note when that is in the vault open here.
        if (of && inside && words && app.vault_path && *app.vault_path == of->folder && !vault_folder_gone(app) &&
            stdfs::is_regular_file(disk_path_of(of->folder, *inside), ec)) {
            const stdfs::path own = disk_path_of(of->folder, *inside);
            open_document(app, own, true, {}, now);
            if (const std::optional<std::size_t> index = note_index_of_path(app, own)) {
                OpenNote& tab = app.notes[*index];
                Document& doc = tab.editor.doc;
                if (const std::string there = doc.rope().to_string(); there != *words) {
                    // What the note holds now (another program may have written it since) is
                    // a version first.
                    if (app.fs && !app.device_id.empty())
                        (void)HistoryStore::open(app.fs, app.device_id).save_version(*inside, there, unix_now(), true);
                    (void)doc.replace_range(CharIdx(0), doc.len_chars(), *words);
                    tab.last_edit = now;
                }
                // The kept text goes once the note is saved with it; kept again if that fails.
                app.vault_state.kept_paths[tab.tab_id] = path;
                app.vault_state.kept_versions[tab.tab_id] = tab.edit_version();
                continue;
            }
        }
        open_document(app, path, true, {}, now);
    }
    log_at(LogLevel::Info, kAppLogTarget, "Opened " + counted(opened, "kept note", "kept notes"));
}

std::vector<std::pair<std::string, std::string>> kept_texts_of(const App& app, const stdfs::path& vault_folder) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!app.config_home) return out;
    const stdfs::path folder = kept_texts_folder(*app.config_home, vault_folder);
    const auto listed = [&](const std::string& inside) {
        return std::any_of(out.begin(), out.end(), [&](const auto& k) { return k.first == inside; });
    };
    for (const OpenNote& note : app.notes) {
        std::optional<std::string> inside = vault_path_of(folder, note.path);
        if (inside && !listed(*inside)) out.emplace_back(std::move(*inside), note.editor.doc.rope().to_string());
    }
    for (const stdfs::path& file : texts_in(folder)) {
        std::optional<std::string> inside = vault_path_of(folder, file);
        if (!inside || listed(*inside)) continue;
        if (std::optional<std::string> words = kept_file_text(file)) out.emplace_back(std::move(*inside), std::move(*words));
    }
    return out;
}

}  // namespace tavrik
