#include "app/frame/regions/palette_stage.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/commands/runner/picker_choice.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/documents/auto_properties.h"
#include "app/notes/documents/note_tabs.h"
#include "app/commands/item_lists/palette_rows.h"
#include "app/commands/looks/window_look.h"
#include "app/process/jobs/named_thread.h"
#include "app/process/logging/not_in_build.h"
#include "app/notes/note_ops/new_files.h"
#include "app/process/record/app.h"
#include "app/frame/regions/regions_state.h"
#include "app/frame/regions/frame_share.h"
#include "app/frame/regions/search_corpus.h"
#include "app/frame/regions/window_regions.h"
#include "app/process/timing_seam.h"
#include "app/process/vault/vault_folder.h"
#include "app/process/repaint_waker.h"
#include "core/vault/index_queries.h"
#include "shared/processors.h"
#include "core/vault/note_path.h"
#include "shared/let_go.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/shell/palette/palette_body.h"
#include "ui/shell/palette/palette_overlay.h"
#include "ui/shell/palette/palette_results.h"
#include "ui/looks/icons/icon_pack_folders.h"
#include "ui/looks/applied_looks.h"
#include "ui/kit/theme/theme_file.h"

#include <imgui.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tavrik {
namespace {

// Tree nodes the corpus stage looks at in one frame while it lists the notes to read, at most,
// in parts between looks at the clock (about 0.2 µs a node), the frame's share ending it first:
// the search waits for the whole list, and at a cap of 24,576 a million notes took 41 frames
// (0.7 s at 60 a second) of 4 ms each.
constexpr std::size_t kCorpusNotesListedPerFrame = 98304;
// The same while the palette's text query is answered by the index in the same frame (a corpus
// read again for notes that changed): the query's own share of a busy processor reached 10 ms.
constexpr std::size_t kCorpusNotesListedBesideQuery = 24576;
constexpr std::size_t kCorpusNotesListedPart = 2048;
// What a frame spends taking a corpus in, and the parts it does that in between looks at the
// clock.
constexpr std::chrono::microseconds kCorpusWorkPerFrame{8000};
// The same while the palette's text query is answered by the index in the frames that follow
// (a corpus read again for notes that changed): the query takes its own 5 ms of the frame, and
// more while the processors are busy.
constexpr std::chrono::microseconds kCorpusWorkBesideQuery{3500};
constexpr std::size_t kCorpusTakeInPart = 256;
// The same for listing the palette's notes.
constexpr std::chrono::microseconds kPaletteListingPerFrame{1200};
constexpr std::size_t kPaletteNotesListedPart = 2048;

// The step run within the frame's share (run_within_share); a frame that leaves it undone asks
// for the next.
template <typename Step>
bool within_frame_share(std::chrono::steady_clock::time_point until, std::size_t part, Step&& step) {
    const bool done = run_within_share(until, part, step);
    if (!done) {
        if (GuiContext* g = gui_if_any()) g->request_repaint();
    }
    return done;
}

// The notes the palette matches, and the stamp its cached rows are kept by.
struct ListedNotes {
    const std::vector<PaletteNote>& notes;
    std::uint64_t stamp;
    bool held = false;  // a list from before kept while Return waits, not one being made again
};

// The tree's notes as the palette lists them. A tree that changed is listed again a frame's
// share at a time (a million notes take some frames), the list from before standing in
// meanwhile with its own stamp; before the first list there is none, under a stamp of its own.
// While Return waits for a Notes query's rows, a list from before stays as it is: a vault that
// changes faster than its list is made again (another program writing to it every second)
// would restart the listing and the scoring each time, and Return would wait for good.
ListedNotes palette_notes(App& app) {
    static const std::vector<PaletteNote> kNone;
    RegionsState& state = regions_state(app);
    if (state.palette_notes && state.palette_notes_of == app.index_generation)
        return {*state.palette_notes, app.index_generation};
    if (state.palette_notes && state.palette_notes_of && app.palette && app.palette->enter_waiting)
        return {*state.palette_notes, *state.palette_notes_of, true};
    if (!state.palette_listing || state.palette_listing->generation != app.index_generation) {
        // A list the tree's change cut short (up to a path and a name for every note) is freed
        // off this thread too.
        if (state.palette_listing) let_go_off_thread(std::move(*state.palette_listing));
        state.palette_listing = NoteListing{.generation = app.index_generation, .notes = std::vector<PaletteNote>{}};
        // Room for about as many notes as before (or as the index holds): a list grown a note
        // at a time moves half a million notes in the frame it doubles at a million.
        state.palette_listing->notes->reserve(
            std::max(state.palette_notes ? state.palette_notes->size() : 0, app.index.entries.size()) + 1024);
    }
    const auto until = std::chrono::steady_clock::now() + kPaletteListingPerFrame;
    bool listed = false;
    do {
        listed = continue_note_listing(app.tree.nodes, *state.palette_listing, kPaletteNotesListedPart);
    } while (!listed && std::chrono::steady_clock::now() < until);
    if (listed) {
        // The list from before (a path and a name for every note) is freed off this thread.
        if (state.palette_notes) let_go_off_thread(std::move(state.palette_notes));
        state.palette_notes = std::make_shared<const std::vector<PaletteNote>>(std::move(*state.palette_listing->notes));
        state.palette_notes_of = app.index_generation;
        state.palette_listing.reset();
        return {*state.palette_notes, app.index_generation};
    }
    if (GuiContext* g = gui_if_any()) g->request_repaint();
    if (state.palette_notes && state.palette_notes_of) return {*state.palette_notes, *state.palette_notes_of};
    return {kNone, ~app.index_generation};
}

// How long the heap's give-back waits once a large value is let go of: the frames that follow
// (the palette's rows shown anew) allocate meanwhile, and the trim holds each arena's lock while
// it hands that arena's free pages back, which held a frame's allocations 9-11 ms.
constexpr std::chrono::milliseconds kGiveBackAfter{1000};

// A large value let go of on a thread of its own, then the heap it and what was freed before it
// held given back to the system, there too, once the frames after it are drawn.
template <typename T>
void let_go_and_give_back(T held) {
    try {
        auto gone = std::make_shared<T>(std::move(held));
        std::thread([gone = std::move(gone)]() mutable {
            gone.reset();
#if defined(__GLIBC__)
            std::this_thread::sleep_for(kGiveBackAfter);
            malloc_trim(0);
#endif
        }).detach();
    } catch (const std::exception&) {  // no thread, or no memory to start one: freed here
    }
}

// Once the search closes: its cached hits go, and the heap its reading freed goes back to the
// system, off the UI thread.
void release_closed_search(App& app, RegionsState& state) {
    if (!state.search_held) return;
    state.search_held = false;
    // The texts the search read stay in the system's cache, not in this process's memory.
    app.search.let_go_of_text_pages();
    // The hits (a path each, shared) are let go of on that thread too.
    let_go_and_give_back(app.search.take_cached_result());
}


// The search's link counts made the notes' index's own, unless they are already of the index as
// it is: a snapshot, which copies no count. A worker's answer still stands after it when
// nothing else changed the search index since.
void follow_link_counts(App& app, RegionsState& state) {
    const std::pair<std::uint64_t, std::uint64_t> now{app.vault_serial, app.index.generation};
    if (state.links_counted_of == now) return;
    const bool current = app.search.stamp() == state.corpus_search_stamp;
    let_go_off_thread(app.search.set_link_counts(app.index.inbound.links()));
    if (current) state.corpus_search_stamp = app.search.stamp();
    state.links_counted_of = now;
}

bool wants_text_search(const App& app) {
    return app.palette && palette_mode_of(app.palette->query) == PaletteMode::Text;
}

namespace {

// The palette's text query as the corpus's worker is asked it; an empty one once the search closes.
SearchAhead::Ask palette_ask(const App& app) {
    if (!wants_text_search(app)) return {};
    SearchAhead::Ask ask{std::string(palette_rest(app.palette->query, PaletteMode::Text)), std::nullopt,
                         palette_text_hit_limit};
    if (app.vault_path) ask.vault_root = app.vault_path->string();
    return ask;
}

// Tells the worker the query as it is now and takes its answers when they came: first hits go
// once the query is another; a whole answer goes once the search index changed behind the
// stage's back (a save, an edit not saved), as it is then no longer the index's.
void follow_first_hits(App& app, RegionsState& state, const SearchAhead::Ask& ask) {
    if (app.search.stamp() != state.corpus_search_stamp) {
        state.corpus_answer_void = true;
        state.corpus_answer.reset();
    }
    if (state.corpus_ahead) {
        state.corpus_ahead->ask(ask);
        if (std::optional<SearchAhead::Answer> answer = state.corpus_ahead->take_answer()) {
            if (!answer->whole) {
                state.corpus_first_hits = std::move(answer);
            } else if (!state.corpus_answer_void) {
                state.corpus_answer = std::move(answer);
            }
            if (GuiContext* g = gui_if_any()) g->request_repaint();
        }
    }
    if (state.corpus_first_hits && state.corpus_first_hits->query != ask.query) state.corpus_first_hits.reset();
}

// What the frame spends finding first hits in the corpus being taken in, for a query typed
// after the worker answered another.
constexpr std::chrono::microseconds kFirstHitsPerFrame{3000};

// A key typed once the worker had answered: the first hits are looked for in the entries not yet
// taken in (those taken are in the index, which answers once they all are), once per query,
// for a share of this frame.
void first_hits_from_intake(RegionsState& state, const SearchAhead::Ask& ask) {
    if (!state.corpus_intake || state.corpus_intake->entries_taken || ask.query.empty()) return;
    if (state.corpus_first_hits || state.corpus_first_hits_tried == ask.query) return;
    if (state.corpus_answer && state.corpus_answer->query == ask.query) return;
    state.corpus_first_hits_tried = ask.query;
    SpanGuard span("refresh_corpus: first hits");
    const auto& entries = state.corpus_intake->result.entries;
    const std::size_t next = std::min(state.corpus_intake->next, entries.size());
    const auto until = std::chrono::steady_clock::now() + kFirstHitsPerFrame;
    try {
        std::optional<ScanHits> hits = scan_first_hits(
            std::span(entries).subspan(next), ask.query, ask.vault_root, ask.limit, logical_processors(),
            [until] { return std::chrono::steady_clock::now() >= until; });
        if (hits) state.corpus_first_hits = SearchAhead::Answer{ask.query, std::move(*hits)};
    } catch (const std::bad_alloc&) {
    } catch (const std::system_error&) {
    }
}

}  // namespace

void close_palette(App& app) { app.palette.reset(); }

void create_note(App& app, std::string_view name, double now) {
    std::optional<std::filesystem::path> path = palette_note_path(app, name);
    if (!path) {
        if (app.vault_path) set_status(app, "That name can't be a note in this vault", now);
        return;
    }
    // A note of that name in another case is the note asked for, as on the product's file systems.
    if (std::optional<std::filesystem::path> existing = case_twin(app, *path)) {
        open_document(app, *existing, true, OpenOptions{}, now);
        return;
    }
    (void)create_and_open(app, *path, auto_properties_block(app), false, now);
}

// A highlighted row of the theme or icon-pack picker shows at once; the first look replaced is
// the one kept for putting back.
void preview_look(App& app, const palette_outcome::Preview& preview) {
    RegionsState& state = regions_state(app);
    if (preview.picker_id == "theme") {
        Theme before = reapply_theme(app, ImGui::GetStyle(), preview.key);
        if (!state.saved_look) state.saved_look = std::move(before);
    } else if (preview.picker_id == "icons") {
        const std::vector<PluginIconFolder> plugins = plugin_icon_folders(app);
        const std::vector<IconPackOption> packs = find_icon_packs(app.config_home, plugins);
        const bool known = std::any_of(packs.begin(), packs.end(),
                                       [&](const IconPackOption& pack) { return pack.name == preview.key; });
        if (!known) return;
        IconLook before = std::exchange(app.theme.icons, load_icon_pack_by_id(app.config_home, plugins, preview.key));
        if (!state.held_icons) state.held_icons = std::move(before);
        state.previewed_pack = preview.key;
    }
}

void end_preview(RegionsState& state) {
    state.saved_look.reset();
    state.held_icons.reset();
    state.previewed_pack.reset();
}

// A preview outlives its picker only through a choice: once the palette is closed or shows no
// picker, the look from before comes back.
void undo_preview_when_left(App& app) {
    RegionsState& state = regions_state(app);
    if (!state.saved_look && !state.held_icons) return;
    if (app.palette && app.palette->picker) return;
    state.previewed_pack.reset();
    if (state.held_icons) app.theme.icons = std::move(*state.held_icons);
    if (state.saved_look) (void)put_in_effect(app, ImGui::GetStyle(), std::move(*state.saved_look));
    end_preview(state);
}

}  // namespace

void open_palette(App& app) { app.palette = PaletteState{}; }

void open_mention(App& app, const std::filesystem::path& note, std::uint32_t line, double now) {
    open_document(app, note, true, OpenOptions{}, now);
    std::optional<std::size_t> index = note_index_of_path(app, note);
    if (!index) return;
    Document& doc = app.notes[*index].editor.doc;
    // The note may have fewer lines by now than when it was searched.
    const std::uint64_t last = doc.rope().len_lines() == 0 ? 0 : doc.rope().len_lines() - 1;
    doc.set_selection(Selection::caret(doc.line_start(LineIdx(std::min<std::uint64_t>(line, last)))));
}

bool palette_open(App& app) { return app.palette.has_value(); }

std::optional<std::filesystem::path> palette_note_path(const App& app, std::string_view name) {
    if (!app.vault_path) return std::nullopt;
    if (name.size() >= 3 && name.substr(name.size() - 3) == ".md") name.remove_suffix(3);
    const std::string file = file_name_from_title(name);
    if (file.empty() || file == "." || file == "..") return std::nullopt;
    const std::filesystem::path path = (*app.vault_path / (file + ".md")).lexically_normal();
    if (path.parent_path() != app.vault_path->lexically_normal()) return std::nullopt;
    return path;
}

void refresh_corpus_stage(App& app, double now) {
    SpanGuard span("refresh_corpus");
    RegionsState& state = regions_state(app);
    const auto until = std::chrono::steady_clock::now() +
                       (wants_text_search(app) && app.corpus_ready ? kCorpusWorkBesideQuery : kCorpusWorkPerFrame);
    // A job of a vault closed since answers nothing more.
    if (state.corpus_ahead && state.corpus_vault != app.vault_serial) state.corpus_ahead->close();
    follow_first_hits(app, state, palette_ask(app));
    if (!app.palette) {
        state.corpus_answer.reset();
        state.corpus_stale = true;
        if (!state.corpus_rx && !state.corpus_intake) release_closed_search(app, state);
    }
    // A note written while the search is open (by another program, a plugin, a replace) is
    // found without closing it: the corpus is read again, only what changed, once a second at most.
    const bool idle = !state.corpus_rx && !state.corpus_intake;
    // A vault opened since the last read, the palette open throughout: the open vault's notes are
    // read now, not once the palette closes.
    if (idle && !app.corpus_ready && state.corpus_vault != app.vault_serial) state.corpus_stale = true;
    if (wants_text_search(app) && app.corpus_ready && idle && !state.corpus_stale &&
        state.corpus_index_generation != app.index.generation) {
        const double since = now - state.corpus_started;
        if (since >= 1.0) state.corpus_stale = true;
        else if (GuiContext* g = gui_if_any()) g->request_repaint_after(1.0 - since);
    }
    const bool wanted = wants_text_search(app) || app.corpus_wanted;
    if (wants_text_search(app)) state.search_held = true;
    if (!wanted) state.corpus_listing.reset();
    if (!wanted && state.corpus_failure) {
        state.corpus_failure.reset();
        state.corpus_stale = true;
    }
    if (wanted && state.corpus_stale && !state.corpus_rx && !state.corpus_intake && app.fs) {
        // The palette's list when it is current; otherwise the tree's notes, listed a slice a
        // frame, so that no frame copies every path of a large vault.
        const bool listed = state.palette_notes && state.palette_notes_of == app.index_generation;
        std::vector<std::string> paths;
        if (!listed) {
            SpanGuard listing("refresh_corpus: notes listed");
            if (!state.corpus_listing || state.corpus_listing->generation != app.index_generation) {
                if (state.corpus_listing) let_go_off_thread(std::move(*state.corpus_listing));
                state.corpus_listing = NoteListing{.generation = app.index_generation};
                // Room for the notes the index holds, as the palette's list has: grown a path at
                // a time, the list moved half a million paths in the frame it doubled at a million.
                state.corpus_listing->paths.reserve(app.index.entries.size() + 1024);
            }
            bool all_listed = false;
            const std::size_t most = wants_text_search(app) && app.corpus_ready ? kCorpusNotesListedBesideQuery
                                                                                : kCorpusNotesListedPerFrame;
            for (std::size_t listed_now = 0; !all_listed && listed_now < most; listed_now += kCorpusNotesListedPart) {
                if (listed_now > 0 && std::chrono::steady_clock::now() >= until) break;
                all_listed = continue_note_listing(app.tree.nodes, *state.corpus_listing, kCorpusNotesListedPart);
            }
            if (!all_listed) {
                if (GuiContext* g = gui_if_any()) g->request_repaint();
                return;
            }
            paths = std::move(state.corpus_listing->paths);
            state.corpus_listing.reset();
        }
        app.corpus_wanted = false;
        auto [sender, receiver] = make_channel<SearchScanResult>();
        SearchJobStart start{app.fs, listed ? state.palette_notes : nullptr, search_scan_basis(app.search),
                             std::move(paths)};
        start.whole_index = app.search.entries().empty();
        // The worker ranks its whole answer with the index's counts as they are now.
        follow_link_counts(app, state);
        start.links = app.search.link_counts();
        // The query's first hits are answered by the worker as soon as it has read the notes.
        auto ahead = std::make_shared<SearchAhead>();
        ahead->ask(palette_ask(app));
        start.ahead = ahead;
        if (start_named_thread("tavrik search", [start = std::move(start), sender = std::move(sender),
                                                 waker = app.waker]() mutable {
                search_job(std::move(start), std::move(sender), std::move(waker));
            })) {
            state.corpus_rx = std::move(receiver);
            state.corpus_ahead = std::move(ahead);
            state.corpus_first_hits_tried.clear();
            state.corpus_vault = app.vault_serial;
            state.corpus_asked = true;
            state.corpus_stale = false;
            state.corpus_index_generation = app.index.generation;
            state.corpus_started = now;
            state.corpus_failure.reset();
            state.corpus_answer.reset();
            state.corpus_answer_void = false;
            state.corpus_search_stamp = app.search.stamp();
        } else {
            set_status(app, "Couldn't read your notes for searching", now);
            state.corpus_stale = false;
            state.corpus_failure = kSearchHadNoThread;
        }
    }
    if (state.corpus_rx) {
        Received<SearchScanResult> got = state.corpus_rx->try_recv();
        if (got.disconnected()) {
            state.corpus_rx.reset();
            state.corpus_ahead.reset();
            set_status(app, "Couldn't read your notes for searching: there wasn't enough memory", now);
            state.corpus_failure = kSearchRanOutOfMemory;
        }
        if (!got.has_value()) return;
        state.corpus_rx.reset();
        state.corpus_intake = ScanIntake{.result = std::move(*got.value)};
    }
    if (state.corpus_intake && state.corpus_vault != app.vault_serial) {
        // The notes of a vault closed since: read the open one's.
        state.corpus_intake.reset();
        if (state.corpus_ahead) state.corpus_ahead->close();
        state.corpus_ahead.reset();
        state.corpus_first_hits.reset();
        state.corpus_answer.reset();
        state.corpus_stale = true;
        if (GuiContext* g = gui_if_any()) g->request_repaint();
        return;
    }
    first_hits_from_intake(state, palette_ask(app));
    // The corpus goes into the index a frame's share at a time: a large vault's take-in spans
    // frames instead of holding one.
    bool taken_in = false;
    if (state.corpus_intake) {
        SpanGuard applied("refresh_corpus: taken in");
        const bool all_in = within_frame_share(
            until, kCorpusTakeInPart, [&](std::size_t part) { return app.search.take_in_scan(*state.corpus_intake, part); });
        state.corpus_search_stamp = app.search.stamp();
        if (!all_in) return;
        // Every note's filter is in its entry now.
        let_go_off_thread(app.search.stored_filters());
        app.search.drop_stored_filters();
        // What the read left (a key for every note listed) goes, and with it the heap the read
        // used and freed goes back to the system, the search still open.
        let_go_and_give_back(std::move(*state.corpus_intake));
        state.corpus_intake.reset();
        // The counts of the notes' index as it is now, when a change since the read started
        // moved them.
        follow_link_counts(app, state);
        taken_in = true;
    }
    if (!taken_in) return;
    app.corpus_ready = true;
    // The worker's last answer came before its corpus.
    follow_first_hits(app, state, palette_ask(app));
    state.corpus_ahead.reset();
    // Search finds what is on screen, not what is on disk: the worker's answer, from the disk's
    // texts, goes with the first such note.
    for (const OpenNote& note : app.notes) {
        if (note.unsaved() && app.vault_path && vault::starts_with_components(note.path, *app.vault_path))
            app.search.update_note(note.path.string(), note.editor.doc.rope().to_string(), false);
    }
    if (app.search.stamp() != state.corpus_search_stamp) {
        state.corpus_answer_void = true;
        state.corpus_answer.reset();
    }
    let_go_off_thread(app.search.take_cached_result());
    if (app.palette) {
        app.palette->results.valid = false;
        app.palette->text_search.valid = false;
    }
}

std::string_view palette_search_failure(App& app) {
    if (const auto& failure = regions_state(app).corpus_failure) return *failure;
    // The texts the search holds from before are still searched; where it holds none, the
    // notes weren't read, which no "nothing matches" should hide.
    if (vault_folder_gone(app)) return kSearchFolderGone;
    return {};
}

void run_palette_outcome(App& app, const PaletteResult& outcome, double now) {
    if (std::holds_alternative<std::monostate>(outcome)) return;
    if (const auto* preview = std::get_if<palette_outcome::Preview>(&outcome)) {
        preview_look(app, *preview);
        return;
    }
    close_palette(app);
    app.focus_editor_request = true;
    const auto* choice = std::get_if<PaletteChoice>(&outcome);
    if (!choice) return;
    if (const auto* open = std::get_if<palette_choice::OpenNote>(choice)) {
        open_document(app, open->path, true, OpenOptions{}, now);
    } else if (const auto* at = std::get_if<palette_choice::OpenNoteAt>(choice)) {
        open_mention(app, at->path, at->line, now);
    } else if (const auto* made = std::get_if<palette_choice::CreateNote>(choice)) {
        create_note(app, made->name, now);
    } else if (const auto* command = std::get_if<palette_choice::RunCommand>(choice)) {
        run_command_remembered(app, command->id, now);
        run_pending_commands(app, now);
    } else if (const auto* picked = std::get_if<palette_choice::Picked>(choice)) {
        // The look shown by the picker stays.
        end_preview(regions_state(app));
        take_picker_choice(app, picked->picker_id, picked->key, now);
    }
}

void run_palette_stage(App& app, double now) {
    SpanGuard span("show_palette");
    if (!app.palette) {
        undo_preview_when_left(app);
        return;
    }
    // Text search reads the search index, not the notes list.
    static const std::vector<PaletteNote> kNoNotes;
    const ListedNotes listed = wants_text_search(app) ? ListedNotes{kNoNotes, app.index_generation} : palette_notes(app);
    std::vector<PaletteCommandRow> command_list;
    if (app.palette->query.starts_with('>')) command_list = palette_command_rows(app);
    const std::string_view search_failure = palette_search_failure(app);
    PaletteSources sources{
        .recent_notes = {},
        .notes = listed.notes,
        .index = app.index,
        .vault_folder = app.vault_path.value_or(std::filesystem::path()),
        .commands = command_list,
        .recent_commands = app.recent_commands,
        .search = &app.search,
        .search_reading = !app.corpus_ready && search_failure.empty(),
        .notes_stamp = listed.stamp,
        .recent_stamp = 0,
        .notes_listing = !wants_text_search(app) && listed.stamp != app.index_generation && !listed.held,
        .search_failure = search_failure,
        .first_hits = regions_state(app).corpus_first_hits ? &regions_state(app).corpus_first_hits->hits : nullptr,
        .first_hits_query = regions_state(app).corpus_first_hits ? std::string_view(regions_state(app).corpus_first_hits->query)
                                                                 : std::string_view(),
        .whole_answer = regions_state(app).corpus_answer ? &regions_state(app).corpus_answer->hits : nullptr,
        .whole_answer_query =
            regions_state(app).corpus_answer ? std::string_view(regions_state(app).corpus_answer->query) : std::string_view(),
    };
    const std::string query_before = app.palette->query;
    const PaletteResult outcome = palette_overlay(*app.palette, sources, KitContext{app.theme, app.face});
    if (wants_text_search(app) && !app.palette->results.rows.empty()) {
        // Marks in the frame's timing: the query's hits shown while it is still answered, and
        // once it is answered.
        const bool scoring = app.palette->results.scoring;
        SpanGuard shown(scoring ? "show_palette: text hits so far" : "show_palette: text hits answered");
    }
    // The rows were laid out for the query as it was: another frame shows the new query's rows.
    if (app.palette && app.palette->query != query_before) gui().request_repaint();
    run_palette_outcome(app, outcome, now);
    undo_preview_when_left(app);
}

}  // namespace tavrik
