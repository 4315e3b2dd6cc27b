#pragma once
// What the window's regions and the autosave stage keep between frames.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/frame/regions/search_corpus.h"
#include "app/frame/regions/sidebar_plugin_rows.h"
#include "app/frame/regions/update_checks.h"
#include "app/notes/documents/save_document.h"
#include "app/process/tabs/tab_groups.h"
#include "ui/pages/settings_pages/settings_page.h"
#include "ui/kit/theme/theme.h"
#include "core/search/search_index.h"
#include "shared/channel.h"
#include "ui/shell/chrome/side_panel.h"
#include "ui/shell/palette/palette_state.h"
#include "ui/shell/palette/palette_scoring.h"
#include "ui/shell/sidebar/tag_list.h"
#include "core/vault/index_queries.h"
#include "editor/queries/note_queries.h"
#include "ui/shell/sidebar/sidebar_state.h"

namespace tavrik {

struct App;

// A note's last saved point as the autosave stage saw it, and how its saves have gone since.
struct SavedMark {
    std::uint64_t saved_version = 0;
    std::size_t undo_depth = 0;  // undo steps at the saved point
    // The kind of the last failed save: a failure of the same kind is not shown again.
    std::optional<std::pair<SaveErrorKind, FsErrorKind>> last_failure;
    double retry_at = 0.0;  // after a failure, no save before this frame time
};

struct RegionsState {
    SidebarState sidebar;
    // The sidebar rows' hover cards are installed for this app; the paths their "Show in
    // sidebar" asked for, taken after the sidebar is drawn.
    bool item_cards_installed = false;
    std::shared_ptr<std::vector<std::filesystem::path>> card_unhides;
    // app.sidebar_selection as the tree last saw it: a command that moves it (show in sidebar,
    // a move) moves the tree's highlight too.
    std::optional<std::filesystem::path> selection_seen;
    // The tree's multi-selection as last handed to the commands: compared each frame, copied
    // only when the tree changed it.
    std::vector<std::string> multi_handed;
    // The tree's open folders as last compared with app.sidebar_collapsed, and the vault_serial
    // they belong to: another vault's tree starts with none open.
    OrderedPaths open_seen;
    std::optional<std::uint64_t> open_of;
    // The tree's change count and the number of renames waiting when they were last looked for
    // in the tree.
    std::uint64_t moves_checked_of = 0;
    std::size_t moves_checked = 0;
    // The plugins' heading buttons and chosen openers, built again only when stale.
    SidebarPluginRows plugin_rows;
    // The sidebar's tag list, kept up to date with the application's tags and the index.
    TagList tags;
    // The status bar's word count and the tab it counts: another tab is counted afresh.
    WordCountCache words;
    TabId words_of = 0;
    // The notices panel was the side panel shown when the status bar was last drawn.
    bool notices_panel_was_shown = false;
    std::map<TabId, SavedMark> saved_marks;
    // A note's save due in a busy frame was put off to the next one.
    bool save_put_off = false;
    // The vault's notes as the palette lists them; the search corpus's worker reads them too.
    std::shared_ptr<const std::vector<PaletteNote>> palette_notes;
    std::optional<std::uint64_t> palette_notes_of;
    // The palette's next list, while the tree is listed a frame's share at a time.
    std::optional<NoteListing> palette_listing;
    // Full-text search: the corpus worker's answer, and whether a new corpus is wanted once
    // text search opens again.
    std::optional<Receiver<SearchScanResult>> corpus_rx;
    // The palette's query asked of the worker while it reads, and the first hits it answered,
    // shown until the index answers the query.
    std::shared_ptr<SearchAhead> corpus_ahead;
    std::optional<SearchAhead::Answer> corpus_first_hits;
    std::string corpus_first_hits_tried;  // the query they were last looked for in the corpus taken in
    // The worker's whole answer to a query, shown while the search index is as the corpus stage
    // left it (`corpus_search_stamp`): then it is the index's own answer. Void once anything
    // else changed the index since the read started.
    std::optional<SearchAhead::Answer> corpus_answer;
    std::uint64_t corpus_search_stamp = 0;
    bool corpus_answer_void = true;
    std::uint64_t corpus_vault = 0;  // the vault_serial the corpus read was started for
    // The notes the next corpus reads, while they are listed a slice a frame.
    std::optional<NoteListing> corpus_listing;
    // The corpus received, while it is taken into the index a part a frame.
    std::optional<ScanIntake> corpus_intake;
    // The vault_serial and note index generation of the link counts the search index holds.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> links_counted_of;
    bool corpus_stale = true;
    bool corpus_asked = false;
    // Why the last read ended without the notes, for the palette, until it closes (the next
    // opening reads them again).
    std::optional<std::string_view> corpus_failure;
    // The vault index's generation and the time when the last corpus read started: notes
    // written while the search is open are read again, at most once a second.
    std::uint64_t corpus_index_generation = 0;
    double corpus_started = -1e9;
    // A text search was open since its hits were last let go.
    bool search_held = false;
    // The panel picker, and whether it hangs under the side panel's switch button rather than
    // the title bar.
    std::optional<PanelPickerState> panel_picker;
    bool picker_at_switch = false;
    // A theme or icon pack shown while its picker row is highlighted: the look from before,
    // to put back when the picker is left without a choice.
    std::optional<Theme> saved_look;
    std::optional<IconLook> held_icons;
    // The window was put into full screen by the command.
    bool fullscreen = false;
    std::optional<std::string> previewed_pack;
    // The settings window's pages while it is open, and a close waiting for a field to let go
    // of the keyboard (the frame number it was asked in).
    std::unique_ptr<SettingsPages> settings_window;
    std::optional<int> settings_close_after;
    // The themes and icon packs on disk were read again for the settings window now open.
    bool settings_looks_read = false;
    // The window had the focus at the last frame the settings window was shown.
    bool settings_had_focus = true;
    // Looking for updates: when the next look is due and the look still reading.
    UpdateChecks update_checks;
};

RegionsState& regions_state(App& app);

}  // namespace tavrik
