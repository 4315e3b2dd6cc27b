#pragma once
// A note's text while it is open: the rope, one or more selections with a primary one, the
// undo and redo history and the line ending the note came with. Every edit goes through
// apply_edit (or, for table edits, apply_changes); nothing else writes the rope.
//
// A Document belongs to the UI thread. Positions outside the text given to apply_changes or
// apply_edit are programming faults of the caller; operations reached by outside input
// (replace_range, apply_remote_edits, restore_undo) check them instead.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/rope.h"
#include "core/text/selection.h"
#include "core/text/text_change.h"
#include "core/document/undo_step.h"
#include "core/document/line_prefix.h"
#include "core/markdown/long_line.h"
#include "core/markdown/parsed_line.h"
#include "core/markdown/table.h"
#include "shared/result.h"

namespace tavrik {

struct RemoteEdit;

// What Backspace and Delete remove at a caret.
enum class DeleteUnit : std::uint8_t {
    grapheme,  // one grapheme cluster
    word,      // a word and the white space beside it
    line,      // up to the line's edge
    text,      // up to the text's edge
};

// What apply_remote_edits does with an edit that meets an undo step's change: one that
// overlaps it, or an insertion at the text's start where the change begins too.
enum class StepOverlap : std::uint8_t {
    // A peer's typing: an insertion at the start stays in front of the step and undoing keeps
    // it; an overlap drops that step and every older one. The redo stack is emptied.
    outside,
    // The application's own stamp: the edit joins the step, and undoing takes it away with the
    // step's own change. Redo steps it doesn't touch are kept, moved past it.
    inside,
};

using ParsedLines = std::vector<ParsedLine>;

class Document {
public:
    // Undo history limits: steps, and bytes of change text when more than one step is kept.
    static constexpr std::size_t kMaxUndoSteps = 1000;
    static constexpr std::size_t kMaxUndoBytes = 16 * 1024 * 1024;
    // Edits of one kind closer together than this join one undo step.
    static constexpr std::chrono::milliseconds kJoinWindow{900};

    // Takes the note's text unchanged; the caret stands at 0.
    explicit Document(std::string_view text = {});

    CharIdx len_chars() const { return rope_.len_chars(); }
    const Rope& rope() const { return rope_; }
    const std::vector<Selection>& selections() const { return selections_; }
    std::size_t primary() const { return primary_; }
    const Selection& primary_selection() const { return selections_[primary_]; }
    // "\r\n" when the loaded text held one, else "\n".
    const std::string& line_ending() const { return line_ending_; }
    std::uint64_t change_counter() const { return change_counter_; }

    // A line's first character, and the end of its content without the break.
    CharIdx line_start(LineIdx line) const;
    CharIdx line_content_end(LineIdx line) const;

    // Selections. Positions from callers are clamped to the text.
    void set_selection(Selection selection);
    void set_selections(std::vector<Selection> selections, std::size_t primary);
    void add_selection(Selection selection);
    void set_primary_selection(Selection selection);
    // Sorts, and merges overlapping selections and carets touching a selection.
    void merge_selections();
    void select_all();
    // Left and Right arrows: by grapheme cluster, Shift extending.
    void move_cursors(bool forward, bool extend);
    // Non-empty selections in order, joined with the line ending.
    std::string selected_text() const;

    // Applies an ascending, non-overlapping change list (positions in the current text) and
    // returns its inverse. Records nothing.
    std::vector<TextChange> apply_changes(const std::vector<TextChange>& changes);
    // The one commit of every edit: applies the changes, sets the selections and records an
    // undo step, joined to the newest one for a run of typing.
    void apply_edit(std::vector<TextChange> changes, std::vector<Selection> selections,
                    StepKind kind);
    bool undo();
    bool redo();
    void trim_undo_history();
    // Replaces from..to by `text` as one step of kind other; refuses a range outside the text.
    Result<void> replace_range(CharIdx from, CharIdx to, std::string_view text);

    // Deletes colour spans an edit left empty (and, with `remove_unpaired`, tags it left
    // alone) on the lines the changes touch; returns the deletions as a transaction.
    std::optional<UndoTxn> repair_color_spans(const std::vector<TextChange>& changes,
                                              bool remove_unpaired);

    // The history as {"redo": [...], "undo": [...]}.
    nlohmann::json undo_to_json() const;

    // Puts edits made elsewhere into the text without an undo step and rebases the history.
    // A batch with overlapping ranges, ranges outside the text or text that is not UTF-8 is
    // refused whole and the Document stays as it was.
    Result<void> apply_remote_edits(const std::vector<RemoteEdit>& edits,
                                    StepOverlap overlap = StepOverlap::outside);

    // The Markdown engine's records for the current text, parsed again only after a change.
    // The list is shared: a holder keeps reading the old records across later edits.
    std::shared_ptr<const ParsedLines> parsed() const;

    // Lines the selections touch, ascending; a selection ending at a line start leaves that
    // line out.
    std::vector<LineIdx> selected_lines() const;
    // Selected lines without blank ones (when several) and without literal lines.
    std::vector<std::pair<LineIdx, LinePrefix>> selected_line_prefixes() const;
    // Runs of consecutive selected lines as (first, last).
    std::vector<std::pair<LineIdx, LineIdx>> selected_line_blocks() const;

    // Line markup commands; `prefix` is "- " or "> ".
    void toggle_line_prefix(std::string_view prefix);
    void toggle_numbered_list();
    void toggle_task();
    void toggle_task_at(LineIdx line);
    void set_heading(unsigned level);
    void move_lines(bool up);
    void duplicate_line();
    void delete_line();
    void indent(bool use_spaces, std::uint8_t width);
    void outdent(bool use_spaces, std::uint8_t width);
    // Puts `text` on a line of its own at the primary caret.
    void insert_block(std::string_view text);
    // Ascending, non-overlapping ranges deleted as one step.
    void delete_ranges(const std::vector<std::pair<CharIdx, CharIdx>>& ranges);

    // The formatting bar's line markup answers.
    bool has_line_prefix(std::string_view prefix) const;
    bool numbered_list_active() const;
    std::optional<unsigned> heading_level() const;

    // Typing: every selection replaced, colour spans kept whole.
    void insert_text(std::string_view text);
    void insert_newline(bool continue_markup);
    void backspace(DeleteUnit unit);
    void delete_forward(DeleteUnit unit);
    void paste(std::string_view text);

    // Inline formatting markers ("**", "*", "~~", "==", "`").
    void toggle_marker(std::string_view marker);
    bool marker_active(std::string_view marker) const;
    bool compute_marker_active(std::string_view marker) const;
    std::optional<std::string> color_at_cursor() const;
    void insert_link();
    void select_next_occurrence();

    // Wraps, recolours or (without a colour) unwraps colour spans at every selection. A colour
    // other than letters or "#" and hex digits is refused: nothing changes.
    void set_text_color(std::optional<std::string_view> color);
    void set_alignment(Alignment alignment);

    // The selected text with the colour tags its ends cut through written back around it.
    std::string selected_text_fixed() const;

    void set_clock(Clock clock) { clock_ = std::move(clock); }
    Instant now() const { return clock_(); }

    // The history: undo steps oldest first; the step a redo brings back is last.
    const std::vector<UndoStep>& undo_stack() const { return undo_stack_; }
    const std::vector<UndoStep>& redo_stack() const { return redo_stack_; }
    // Lets the next apply_edit join the newest step whatever its kind and age.
    void set_join_next_edit(bool join) { join_next_edit_ = join; }
    // Drops the step the last undo put on the redo stack (an undo that must leave no trace).
    void drop_newest_redo() {
        if (!redo_stack_.empty()) redo_stack_.pop_back();
    }
    // The next edit starts an undo step of its own: the newest step stops joining typing.
    void seal_newest_step() {
        if (!undo_stack_.empty()) undo_stack_.back().kind = StepKind::other;
    }
    // Takes a history read back from disk; the caller has checked it fits the text.
    void restore_history(std::vector<UndoStep> undo, std::vector<UndoStep> redo, std::size_t undo_bytes);

private:
    friend struct DocumentTestAccess;

    Selection clamped(Selection s) const;

    Rope rope_;
    std::vector<Selection> selections_;
    std::size_t primary_ = 0;
    std::string line_ending_;
    std::uint64_t change_counter_ = 0;
    Clock clock_;

    std::vector<UndoStep> undo_stack_;
    std::vector<UndoStep> redo_stack_;
    std::size_t undo_bytes_ = 0;  // change text of every step on the undo stack
    bool join_next_edit_ = false;

    // Cached parse, keyed by change_counter_, of the text parse_rope_ held; later edits are
    // offered to the partial re-parse while parse_partial_ allows it.
    mutable std::shared_ptr<ParsedLines> parse_cache_;
    mutable Rope parse_rope_;
    mutable bool parse_partial_ = false;
    // What the last parse learnt of a long line of parse_rope_ (kept by the window re-parse).
    mutable LongLineMemo parse_long_line_;
    mutable std::uint64_t parse_version_ = 0;
    mutable bool parse_guard_ = false;

    // The formatting bar's marker answers for one text version and one set of selections.
    struct MarkerCache {
        bool borrowed = false;
        std::vector<Selection> selections;
        std::uint64_t counter = UINT64_MAX;
        std::vector<std::pair<std::string_view, bool>> entries;
    };
    mutable MarkerCache marker_cache_;
};

// Writes line breaks of text about to be inserted in the Document's line ending; a lone "\r"
// stays.
std::string normalize_newlines(const Document& doc, std::string_view text);

// Removes the oldest steps until at most kMaxUndoSteps remain and, with more than one step,
// their change text fits kMaxUndoBytes.
void trim_undo_steps(std::vector<UndoStep>& steps, std::size_t& bytes);

}  // namespace tavrik
