#pragma once
// One note editor: the note's Document and everything the editor keeps from frame to frame
// (parse, derived lists, queued commands, menus, drags, scroll position). What the caller
// knows each frame comes in EditorParams, which the editor only reads.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/document/document.h"
#include "core/markdown/long_line.h"
#include "core/markdown/parse_options.h"
#include "core/markdown/properties.h"
#include "editor/model/editor_command.h"
#include "editor/model/media_playing.h"
#include "editor/code/code_blocks.h"
#include "editor/find/find_state.h"
#include "editor/menus/link_menu.h"
#include "editor/menus/slash_menu.h"
#include "editor/model/derived_lists.h"
#include "editor/spelling/spell_pass.h"
#include "ui/shell/commands/command_registry.h"

namespace tavrik::note_layout {
class PictureSource;
class FormulaRenderer;
class DiagramRenderers;
}  // namespace tavrik::note_layout

namespace tavrik {

class DrawnLanguages;
struct LinkLookup;
struct EmbedCache;
class Fs;
class FontRegistry;
struct Theme;
struct VaultTreeNode;
struct VaultIndex;
class LineLayout;
class WordChecker;
class PeekCards;

enum class DragMode : std::uint8_t { None, Chars, Words, Lines, TableScroll };

// Another person's caret in a page edited live.
struct RemoteCaret {
    std::string name;
    CharIdx anchor;
    CharIdx head;
    double moved_at = 0.0;
    std::uint32_t colour = 0;

    friend bool operator==(const RemoteCaret&, const RemoteCaret&) = default;
};

// The last primary press and the drag it started.
struct PointerTrack {
    double press_time = -1.0;
    float press_x = 0.0f, press_y = 0.0f;
    std::uint8_t click_count = 0;
    bool moved = false;
    // What a drag extends: for Chars, Words and Lines two positions; for TableScroll the
    // table's first line in `anchor_start` and the grab offset.
    CharIdx anchor_start;
    CharIdx anchor_end;
    float grab = 0.0f;
};

// A drag of the scrollbar thumb or on the minimap.
struct BarDrag {
    bool active = false;
    float grab = 0.0f;
};

struct NoteEditor {
    // Parse (see parse_note).
    bool parse_current = false;
    std::uint64_t parsed_version = 0;
    std::optional<std::uint64_t> slash_marker;
    // Table editing: the table written last with the version after the write; a table whose
    // column widths must be recomputed.
    std::optional<LastTableEdit> last_table_edit;
    std::optional<LineIdx> pending_table;
    // The find bar; none while it is closed.
    std::optional<FindState> find;
    // The whole note as one text for the search, kept between searches.
    std::string find_text;

    Document doc;
    std::vector<RemoteCaret> remote_carets;

    std::shared_ptr<const ParsedLines> parsed_lines = std::make_shared<ParsedLines>();
    std::vector<FootnoteDef> footnote_defs;
    std::vector<Property> properties;

    std::vector<EditorCommand> command_queue;
    std::vector<std::string> app_command_requests;

    DerivedLists lists;
    // The code blocks to highlight, shared with the layout of the frame.
    std::shared_ptr<HighlightBlocks> code_blocks = std::make_shared<HighlightBlocks>();

    std::string note_math_macros;
    std::optional<std::string> code_language;
    // The input method's composition while one shows (never empty), and its cursor in characters.
    std::optional<std::string> composition_text;
    std::optional<CharIdx> composition_cursor;
    // The selections and primary index when the context menu opened.
    std::optional<std::pair<std::vector<Selection>, std::size_t>> saved_selections;
    // A bare web address just pasted, and where it starts; the application looks its title up.
    std::optional<std::pair<CharIdx, std::string>> pending_link_title;

    DragMode drag_mode = DragMode::None;
    SlashMenuState slash_menu;
    LinkMenuState link_menu;

    std::uint64_t widget_id = 1;
    Rope parsed_text;
    bool partial_parse_allowed = false;
    // What the last parse learnt of a long line of parsed_text, and the window it re-parsed.
    LongLineMemo long_line;
    std::uint64_t options_generation = 0;
    std::uint64_t diagram_generation = 0;
    std::uint64_t highlight_generation = 0;

    std::map<LineIdx, std::vector<std::pair<CharIdx, CharIdx>>> misspelling_map;
    // The spelling pass's results per line text, kept while the editor lives.
    SpellCache spell_cache;
    std::map<LineIdx, float> table_scroll;

    LineIdx scroll_line{0};
    float scroll_offset = 0.0f;
    std::size_t front_matter_lines = 0;
    double last_caret_move = 0.0;
    double last_scroll = -std::numeric_limits<double>::infinity();
    double last_input_time = 0.0;

    float viewport_height = 600.0f;
    float body_font_size = 16.0f;
    float rule_width = 1.0f;
    float block_outset = 16.0f;

    bool indent_with_spaces = false;
    std::uint8_t indent_width = 0;
    FindFlags remembered_find;
    bool properties_as_text = false;
    bool reveal_request = false;
    bool reveal_at_top = false;
    bool live_preview = true;
    // Lines touched by a selection show their raw Markdown.
    bool reveal_at_caret = true;
    bool focused = false;

    // Pointer, scrollbar and minimap drags of the frame pass.
    PointerTrack pointer;
    BarDrag scrollbar_drag;
    BarDrag minimap_drag;
    // The combined math macros and the two texts they were built from.
    std::string combined_macros;
    std::string macros_app_seen;
    std::string macros_note_seen;
    // The primary caret's line and column (characters) while focused and writable.
    std::optional<std::pair<LineIdx, std::size_t>> caret_line_column;
};

// What the caller hands the editor each frame.
struct EditorParams {
    const ParseOptions* parse_options = nullptr;  // none: the default options
    const DrawnLanguages* diagrams = nullptr;     // none: no diagram renderers
    CodeHighlighter* highlighter = nullptr;        // none: code is not highlighted
    const commands::KeyBindings* key_map = nullptr;
    const std::vector<commands::ExtraCommand>* extra_commands = nullptr;
    const std::vector<SlashItem>* slash_items = nullptr;  // none: the built-in catalogue
    // The link menu's candidates.
    const std::vector<VaultTreeNode>* note_list = nullptr;
    const VaultIndex* vault_index = nullptr;
    std::filesystem::path vault_root;
    std::string app_math_macros;
    // The folder holding the note's file; empty when it has none.
    std::filesystem::path note_folder;
    // Drawing: none of these may be null for a frame pass.
    const Theme* theme = nullptr;
    FontRegistry* fonts = nullptr;
    // Where pictures come from; none: picture lines stay text.
    note_layout::PictureSource* pictures = nullptr;
    // Embeds: the vault's link lookup and files and the embed cache; none: embed lines stay text.
    const LinkLookup* link_lookup = nullptr;
    Fs* vault_fs = nullptr;
    EmbedCache* embed_cache = nullptr;
    // Formulas: the renderer that measures them and the registry that draws them and diagrams;
    // none: formulas stay text and diagrams are not drawn.
    note_layout::FormulaRenderer* formulas = nullptr;
    note_layout::DiagramRenderers* diagram_pictures = nullptr;
    // What link and footnote peeks show; none: footnotes as text, links not previewed.
    PeekCards* peek_cards = nullptr;
    // The sound the media player has; none: no card shows a sound as playing.
    const MediaPlaying* media_playing = nullptr;
    // The spell checker; none: nothing is marked.
    WordChecker* speller = nullptr;
    float font_size = 16.0f;
    float line_width = 720.0f;
    float rule_width = 1.0f;
    float scroll_speed = 1.0f;
    bool indent_spaces = false;
    std::uint8_t indent_width = 4;
    bool live_preview = true;
    bool properties_as_text = false;
    bool minimap = false;
    bool caret_blink = true;
    bool keys_allowed = true;
    bool compact = false;
    bool read_only = false;
};

// What the editor hands the window: clipboard text and a paste request.
struct EditorOutput {
    std::optional<std::string> copied_text;
    bool paste_requested = false;
};

// One frame's services for the editor's operations.
struct NoteEditorContext {
    const EditorParams& params;
    LineLayout& layout;
    EditorOutput& output;
    double now = 0.0;
};

// The document moves in; every other field takes its first value. An id of 0 becomes 1.
NoteEditor new_note_editor(Document doc, std::uint64_t widget_id);

// The toolkit id of a note tab's editor: ("editor", tab id) hashed, never 0.
std::uint64_t note_editor_id(std::uint64_t tab_id);

void push_editor_command(NoteEditor& editor, EditorCommand command);

// A code file's language; a change makes the next frame parse in full.
void set_code_language(NoteEditor& editor, std::optional<std::string> language);

// Keeps the held list when the new one is equal.
void set_remote_carets(NoteEditor& editor, std::vector<RemoteCaret> carets);

// Whether the line is laid out with its Markdown markers hidden.
bool line_shows_formatting(const NoteEditor& editor, LineIdx line);

// Copies the settings the editor's stages read from the record.
void copy_frame_settings(NoteEditor& editor, const EditorParams& params);

}  // namespace tavrik
