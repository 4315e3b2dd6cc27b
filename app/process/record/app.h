#pragma once
// The application record: the whole state of the running application, owned by the UI thread.
// Workers reach it only through the channels whose receivers it holds. Subsystems that are not
// in this build have no fields yet; they add theirs when they land.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/process/area_state/board_files.h"
#include "app/process/area_state/context_menu.h"
#include "app/process/area_state/lightbox_request.h"
#include "app/process/area_state/link_title_requests.h"
#include "app/process/media/media_player.h"
#include "app/process/sound/sound_state.h"
#include "app/process/vault_state/folder_watch.h"
#include "app/process/area_state/new_vault_request.h"
#include "app/process/area_state/open_note.h"
#include "app/process/area_state/pending_dialog.h"
#include "app/process/area_state/plugin_view_tab.h"
#include "app/process/area_state/replace_all_state.h"
#include "app/process/area_state/view_kinds.h"
#include "app/desktop/clipboard.h"
#include "app/process/area_state/dialog_hosts.h"
#include "app/process/area_state/board_exporter.h"
#include "app/process/area_state/plugin_dialogs.h"
#include "app/process/area_state/version_compare_request.h"
#include "app/process/file_dialogs.h"
#include "ui/kit/dialog/file_picker.h"
#include "app/process/instance/instance_request.h"
#include "app/process/jobs/paste_job.h"
#include "app/process/jobs/template_job.h"
#include "app/desktop/recycle_bin.h"
#include "app/desktop/shell.h"
#include "app/process/writers/write_result.h"
#include "app/process/frame_recorder.h"
#include "app/process/ui_registry.h"
#include "app/process/tabs/tab_groups.h"
#include "app/process/vault_state/remote_host.h"
#include "app/process/vault_state/updater.h"
#include "app/process/vault_state/vault_state.h"
#include "app/process/status/status_line.h"
#include "app/process/repaint_waker.h"
#include "app/process/writers/file_writers.h"
#include "core/search/search_index.h"
#include "core/secrets/keychain_store.h"
#include "core/vault/link_lookup.h"
#include "core/vault/vault_scan.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "fs/fs.h"
#include "shared/channel.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/gui/input_event.h"
#include "ui/pages/settings/session_file.h"
#include "ui/pages/settings/settings.h"
#include "ui/pages/settings/settings_store.h"
#include "ui/looks/applied_looks.h"
#include "ui/looks/lightbox/lightbox.h"
#include "ui/views/diagrams/diagram_registry.h"
#include "ui/views/typeset/typst_renderer.h"
#include "ui/views/images/image_store.h"
#include "app/process/record/note_pictures.h"
#include "ui/shell/notices/notice_center.h"
#include "ui/shell/palette/palette_state.h"
#include "ui/shell/status/status_items.h"
#include "ui/shell/tabs/tab_list.h"
#include "ui/kit/window/window_chrome.h"
#include "ui/shell/commands/plugin_section.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

class CodeHighlighter;
struct EmbedCache;
struct FormulaEngine;
struct Onboarding;
struct PluginViews;
class SpellService;
class SystemLook;
class WordChecker;
struct RegionsState;
struct HistoryViews;
struct IndexBehind;
struct FontChoice;
struct FontSet;

struct WindowPlacement {
    float width = 0.0f;
    float height = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    bool maximised = false;
};

struct LoggedSize {
    float width = 0.0f;
    float height = 0.0f;
    double at = 0.0;
};

inline constexpr std::uint32_t kPlacementSettled = 120;

// What the interim view shows: one note, read-only.
struct InterimRow {
    std::string label;  // the note's folder and name
    std::filesystem::path path;
};

struct InterimView {
    std::optional<std::filesystem::path> shown;  // disk path of the note shown
    std::string text;
    std::optional<std::string> error;
    // The note rows, rebuilt when the index generation moves.
    std::vector<InterimRow> rows;
    std::optional<std::uint64_t> rows_generation;
};

// What focus mode hid when it began.
struct FocusModeMemory {
    bool sidebar_shown = true;
    std::optional<std::string> side_panel;
};

// The items the "move" picker moves and the folders it offers, in item order.
struct PendingMove {
    std::vector<std::filesystem::path> paths;
    std::vector<std::filesystem::path> folders;
};

// The template and the folders the "template-for" picker offers, in item order.
struct TemplateForChoice {
    std::filesystem::path template_path;
    std::vector<std::filesystem::path> folders;
};

struct PluginTable;

struct App {
    // Made and destroyed in app.cpp: inline, every file that holds an App would compile the
    // construction and destruction of all its members again.
    App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App();

    // Documents and tabs. Tab ids of every kind come from next_tab_id.
    TabGroups groups;
    std::vector<OpenNote> notes;  // in opening order, not tab order
    std::vector<OpenBoard> boards;
    std::vector<OpenDrawing> drawings;
    std::vector<PluginViewTab> plugin_view_tabs;
    std::optional<std::size_t> current_note;  // index into notes: current in the focused group
    std::uint64_t next_tab_id = 1;
    std::vector<std::filesystem::path> closed_tabs;  // oldest first, at most 20
    std::vector<std::filesystem::path> recent_notes;  // most recent first, at most 12
    std::map<std::filesystem::path, double> changed_event_times;
    // Background note writes under way: disk path -> (serial, edit version written).
    std::map<std::filesystem::path, std::pair<std::uint64_t, std::uint64_t>> writes_in_flight;
    std::uint64_t write_serial = 0;  // the last background write's serial
    // Where background writes report (app/notes/documents/note_writes.h); made on first use.
    std::optional<Receiver<WriteResult>> write_results;
    std::optional<Sender<WriteResult>> write_results_sender;
    std::shared_ptr<RecycleBin> recycle_bin;  // the system's, made on first use
    std::shared_ptr<Shell> shell;             // the desktop's, made on first use
    LinkTitles link_titles;
    FolderWatch folder_watch;
    std::optional<SoundState> sound;  // made on first use
    MediaPlayer media_player;
    std::optional<MediaPlaying> media_card;  // the player's sound as its card shows it, each frame
    std::optional<PendingDialog> pending_dialog;
    std::optional<ReplaceAllDialog> replace_all;
    std::optional<ContextMenu> context_menu;
    std::optional<BoardExportDialog> board_export;
    std::optional<LightboxRequest> lightbox;
    // The lightbox as shown for `lightbox`, made from it when it first shows.
    std::optional<Lightbox> lightbox_shown;
    std::optional<LightboxRequest> lightbox_shown_for;
    std::optional<NewVaultDialog> new_vault;
    // When the empty editor area began to show: its animation's clock.
    std::optional<double> empty_area_since;
    // Where dialog answers hand their work; stand-ins for what this build does not have.
    DialogHosts dialog_hosts;
    // "Open without asking on this computer", kept from the answer until the vault opens.
    bool keep_key_choice = false;
    std::optional<VersionCompare> version_compare;
    // The history panel's per-note version lists, made on first use.
    std::shared_ptr<HistoryViews> history_views;
    std::shared_ptr<BoardExporter> board_exporter = board_file_exporter();
    std::vector<ViewKind> view_kinds;       // in registration order
    std::deque<PluginDialog> plugin_dialogs;  // oldest first
    // The window is asked for a paste; the clipboard's text arrives as a paste event.
    bool paste_requested = false;
    std::shared_ptr<Clipboard> clipboard = window_clipboard();
    std::shared_ptr<Dialogs> dialogs;  // the system's file dialogs, made on first use
    // The app's own file picker, open when no system dialog could be shown, and what follows it.
    struct OwnPicker {
        FilePickerState state;
        DialogThen then;
    };
    std::optional<OwnPicker> own_picker;
    std::vector<std::filesystem::path> pending_opens;
    double last_disk_check = -std::numeric_limits<double>::infinity();

    // The open vault.
    std::optional<std::filesystem::path> vault_path;
    std::shared_ptr<Fs> fs;
    VaultIndex index;
    VaultTree tree;
    LinkLookup links;
    std::vector<std::string> tags;
    // Moves each time a vault opens. Background work keeps the value it was started under, and
    // its result is dropped when another vault has been opened since.
    std::uint64_t vault_serial = 0;
    // The search corpus: every note's text once corpus_ready; corpus_wanted asks for a read.
    SearchIndex search;
    bool corpus_ready = false;
    bool corpus_wanted = false;
    std::uint64_t index_generation = 0;
    std::uint64_t scan_generation = 0;
    // app.index.generation when the running scan's snapshot was taken: unchanged at its end,
    // the index stored nothing meanwhile and only the notes the scan did not find are looked at.
    std::uint64_t scan_index_generation = 0;
    std::optional<Receiver<ScanResult>> scan_rx;
    // A large vault's index file entries, still decoded by the start-up reader: until they land
    // (take_index_behind) the index holds only what was stored since, and nothing scans or saves.
    std::shared_ptr<IndexBehind> index_behind;
    std::uint64_t scan_vault = 0;  // the vault_serial the running scan was started for
    // How far the running scan has come, when it began and whether it reads every note (an
    // index built anew): the status line shows it once the scan takes long (scan_progress_text).
    std::shared_ptr<const ScanProgress> scan_progress;
    std::chrono::steady_clock::time_point scan_began;
    bool scan_reads_all = false;
    std::string scan_progress_line;  // the progress text last shown; empty when none
    std::optional<std::chrono::steady_clock::time_point> last_scan_at;
    std::string device_id;
    // One writer per path, newest text wins (note saves and index writes).
    std::shared_ptr<PathWriters> writers;
    // Hidden list, order, state database, favourites and the rest of the open vault's state.
    VaultState vault_state;
    // The Favourites section built from the vault's favourites, the favourites' disk paths, and
    // the keys of sidebar rows shown open outside the file tree ("favourites/" and a row key).
    std::optional<commands::PluginSection> favourites_sidebar_section;
    std::set<std::filesystem::path> favourite_paths;
    std::set<std::string> expanded_keys;
    std::uint64_t favourites_built_at = 0;  // the index generation the section was built at
    std::shared_ptr<RemoteHost> remote_host;  // made on first use
    std::shared_ptr<Updater> updater;         // made on first use

    // Settings and look.
    Settings settings;
    // Null in a preview and without a configuration home.
    std::unique_ptr<SettingsSaver> settings_saver;
    std::vector<std::filesystem::path> recent_vaults;
    // The vault the session file named at start: the session keeps naming it while no vault is
    // open (one still locked, cancelled at its prompt, or out of reach).
    std::optional<std::filesystem::path> session_vault;
    // The tabs of files from outside the vault: those the session file named at start, brought
    // back once with that vault's workspace, and those open now, as each workspace save finds
    // them, for the session file.
    std::optional<std::vector<OutsideTab>> outside_tabs_to_restore;
    std::vector<OutsideTab> outside_tabs;
    std::optional<std::filesystem::path> config_home;
    // A preview's own folder for plugin data, in place of the configuration home's; none
    // outside a preview.
    std::optional<std::filesystem::path> preview_data_dir;
    // The look in effect: the theme record, its id and the icon pack's name.
    Theme theme;
    std::string theme_name;
    std::string applied_icon_pack = "builtin";
    // What went wrong reading the pack in use, for the settings pages; none when it read cleanly.
    std::optional<std::string> icon_pack_problems;
    // The plugin table's generation when the applied theme's plugin colours were last compared
    // with the plugins' (the theme is first applied before the plugins are read).
    std::optional<std::uint64_t> theme_plugins_generation;
    // The theme studio holds colour edits that are not saved.
    bool theme_unsaved = false;
    // The theme and icon-pack editors are open; the look then stays as they set it.
    bool theme_studio = false;
    bool icon_studio = false;
    // Whether the applied look is see-through, with the opacities it applied.
    SeeThroughLooks see_through_applied;
    // A background picture was painted this frame; the last error logged for it.
    bool backdrop_shown = false;
    std::string backdrop_error;
    // Page, sidebar, bars, panel and cards opacities handed to the window's painter.
    std::array<float, 5> surface_alpha{1, 1, 1, 1, 1};
    // The themes and icon packs the pickers offer.
    std::vector<ThemeEntry> themes;
    std::vector<IconPackOption> icon_packs;
    std::shared_ptr<SystemLook> system_look;
    FontFace face;
    // Opens board and drawing tabs' editors, drawn with the theme and face above.
    std::shared_ptr<BoardFiles> board_files = board_and_drawing_files(theme, face);
    // The font settings as last applied, and the note text's own fonts when a text font is set.
    std::shared_ptr<const FontChoice> fonts_applied;
    std::shared_ptr<const FontSet> note_fonts;

    // Panels and messages.
    float sidebar_width = 260.0f;
    bool sidebar_shown = true;
    // The tree's folders the person closed, vault-relative: written to the session and kept
    // closed when the next start brings a note inside them back to the front.
    std::set<std::string> sidebar_collapsed;
    float side_panel_width = 340.0f;
    StatusLine status;
    NoticeCenter notices;
    bool focus_editor_request = true;
    bool frame_timings_shown = false;
    InterimView view;
    // Commands, palette and panels: the palette is open while set; the side panel shown by its id.
    std::optional<PaletteState> palette;
    std::optional<std::string> shown_panel;
    // The layout changed (a command run on the user's behalf, a panel hidden): the frame saves
    // the workspace at its end and clears it.
    bool layout_changed = false;
    // Command ids asked for during the frame, run in order by run_pending_commands.
    std::vector<std::string> pending_commands;
    // The commands the person ran last from the palette and the status bar, newest first, at most 8.
    std::vector<std::string> recent_commands;
    // The status bar's items and live sources beside the editor's own figures.
    StatusItems status_bar_items;
    // Plugin views: their descriptions, requests and the user's actions in them (made on first use).
    std::shared_ptr<PluginViews> view_store;
    std::optional<FocusModeMemory> focus_mode;  // set while focus mode is on
    bool settings_window_open = false;
    std::optional<double> welcome_tour_started;
    std::shared_ptr<Onboarding> onboarding;  // the welcome tour and greeting, made on first use
    // The file tree's selected item and the items selected together.
    std::optional<std::filesystem::path> sidebar_selection;
    std::vector<std::filesystem::path> sidebar_multi_selection;
    // The file-tree row whose name field the Rename command asked for; the sidebar opens it
    // in its next frame.
    std::optional<std::filesystem::path> sidebar_rename;
    // File-tree rows asked to be shown: the sidebar opens the folders above each in its next
    // frame and scrolls to the last once the tree holds it.
    std::vector<std::filesystem::path> sidebar_reveals;
    // Folders the file tree opens in its next frame, without scrolling: those above a note
    // brought to the front. Each leaves sidebar_collapsed when asked for.
    std::set<std::filesystem::path> sidebar_opens;
    // Folders renamed from the tree, old path and new: its open folders at or under each show
    // open under the new name once its rows do.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> sidebar_moves;
    // The folder for the note made from the template being picked, when the tree asked.
    std::optional<std::filesystem::path> template_new_folder;
    std::optional<PendingMove> pending_move;
    std::optional<TemplateForChoice> template_for_choice;
    // The note the "merge" picker merges and the notes it offers, in item order.
    std::optional<std::filesystem::path> merge_source;
    std::vector<std::filesystem::path> merge_candidates;
    // The attachments the "unused" picker offers, in the order found.
    std::vector<std::filesystem::path> unused_attachments;
    // Files waiting to be attached to the note in front ("Insert a picture"), in order.
    std::vector<std::filesystem::path> attach_queue;
    // The pasted picture being stored (one at a time) and the routine its worker runs; an
    // empty routine reads the system clipboard.
    std::optional<Receiver<PastedPicture>> paste_job;
    PastePictureFn paste_picture_fn;
    PasteState paste;
    // Templates on their way into notes, in start order; the serial numbers jobs and calls.
    std::vector<TemplateJob> template_jobs;
    std::uint64_t template_serial = 0;
    // Installed plugins, their grants and the scripts running (app/plugins/plugin_table.h);
    // made on first use.
    std::shared_ptr<PluginTable> plugins;
    // Sees every plugin event as it is sent.
    std::function<void(std::string_view name, std::string_view payload)> event_observer;
    // The window's regions: what they keep between frames (app/frame/regions/regions_state.h, made
    // on first use) and the open tab list.
    std::shared_ptr<RegionsState> regions;
    std::optional<TabListState> tab_list;
    // Moves, resizes and closes the platform window; none in the headless harness.
    std::shared_ptr<WindowChrome> window_chrome;
    bool window_mark_set = false;  // the app mark is the window's icon

    // Services.
    std::shared_ptr<RepaintWaker> waker;
    // Colours code blocks on its own worker; shared so the record needs only its name.
    std::shared_ptr<CodeHighlighter> highlighter;
    // What embedded notes, files and board cards show, read while the layout runs; made on first use.
    std::shared_ptr<EmbedCache> embeds;
    // Every picture a note, board, card or backdrop shows, decoded on its own workers.
    std::unique_ptr<ImageStore> images = std::make_unique<ImageStore>();
    // The store as the note editor asks it, pointed at the note being drawn.
    NotePictures note_pictures{*images};
    // Drawn blocks and formulas: the renderers, the cache of drawings and the render thread.
    std::unique_ptr<DiagramRegistry> diagrams = new_diagram_registry(nullptr, {std::make_shared<typeset::TypstRenderer>()});
    // The value of draw_math the math renderers were last registered or removed for.
    std::optional<bool> applied_draw_math;
    // Formula sizes and the registry as the editors ask them; made on first use.
    std::shared_ptr<FormulaEngine> formula_engine;
    // The running spelling service of the window, when one runs.
    std::shared_ptr<SpellService> speller;
    std::shared_ptr<KeychainStore> keychain;
    std::shared_ptr<SecretStore> preview_secrets;  // a preview's secrets, made on first use
    // The languages `speller` was made for; the editors' view of it; how it is made (tests
    // swap it). The service lives from the first frame spelling is on until its languages change.
    std::string spell_languages;
    std::shared_ptr<WordChecker> spell_checker;
    std::function<SpellService(const std::string&)> spell_maker;
    bool spell_failure_told = false;  // `speller` could not check, and the user was told
    // The computer's spelling languages (tag, English name), copied once they are listed.
    std::optional<std::vector<std::pair<std::string, std::string>>> spelling_language_list;
    UiRegistry registry;

    // Workers, window and frame.
    std::optional<Receiver<InstanceRequest>> handover_rx;
    // Hand-overs taken in while keys typed before them still wait to reach a note.
    std::vector<InstanceRequest> held_handovers;
    std::optional<FrameRecorder> recorder;
    InputEvents queued_input;
    bool ime_preedit_open = false;
    bool first_frame_done = false;
    double slow_frame_reported_at = -std::numeric_limits<double>::infinity();
    bool focused = false;
    std::uint32_t placement_checks = 0;
    std::optional<WindowPlacement> window_state;
    std::optional<LoggedSize> window_size_logged;
    std::uint64_t frame_number = 0;
    std::uint64_t last_press_frame = 0;
    bool closing_confirmed = false;
    // Frames a close request has waited for keys typed before it to reach the notes; 0: none.
    std::uint32_t close_waited_frames = 0;
    // Frames the hand-overs and the paths asked to open have waited the same way; 0: none.
    std::uint32_t open_waited_frames = 0;
    // "Restart to update" was asked: the frame saves everything, swaps the build in and quits.
    bool restart_to_update = false;

    // Mode and start-up.
    bool preview_mode = false;
    bool saves_settings = true;
    // Off when another process holds the configuration home: no index or session writes.
    bool persists = true;
    bool dev_mode = false;
    bool dev_mode_applied = false;
    // An accessibility client asked for the tree at least once; the screen_reader setting as
    // of the previous frame.
    bool a11y_seen = false;
    bool screen_reader_applied = false;
};

// The status line is set only through these.
void set_status(App& app, std::string text, double now);
void set_status_str(App& app, std::string_view text, double now);

}  // namespace tavrik
