#pragma once
// Keeps a note editor's parsed view current: re-parses the changed lines (or the whole note)
// and carries or rebuilds what it derives from them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/markdown/parsed_line.h"
#include "core/text/rope.h"
#include "editor/model/derived_lists.h"

namespace tavrik {

struct NoteEditor;
struct EditorParams;

void parse_note(NoteEditor& editor, const EditorParams& params);

// The text of the front-matter lines; none when the parse is missing or older than the text.
std::optional<std::string> front_matter_text(const NoteEditor& editor);

// The note's tags as the editor's parse shows them, front matter included; `text` is the
// editor's whole text. None when the parse is older than the text or does not cover it line
// for line, or when the note is shown as code.
std::optional<std::vector<std::string>> editor_parse_tags(std::string_view text, const NoteEditor& editor);
// The same from the editor's own text, the front matter read from `head` (its text through the
// front matter's end: front_matter_head). None when the parse is older than the text, or when
// the note is shown as code.
std::optional<std::vector<std::string>> editor_current_tags(const NoteEditor& editor, std::string_view head);

// The TeX preamble of the front matter's "math-macros" property (one text or a list).
std::string math_macros_of(std::string_view front_matter);

// A line of ordinary prose that cannot start or end a block.
bool is_plain_prose_line(std::string_view line);

// Whether an edit of prose lines leaves the note's structure (sections, column blocks) alone.
bool edit_keeps_structure(const LineShift& edit, const Rope& old_text, const Rope& new_text,
                          const std::vector<ParsedLine>& lines);

// For each line, its first footnote-label run that is no reference: the footnote definitions.
std::vector<MarkedRun> collect_marked_runs(const std::vector<ParsedLine>& lines, const Rope& text);

}  // namespace tavrik
