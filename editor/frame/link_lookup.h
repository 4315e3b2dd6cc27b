#pragma once
// What lies at a position of the note or under the pointer for the pointer stage: links,
// footnote references, the note's pictures for the lightbox, the drawn blocks for the viewer,
// clickable items of the laid-out text and the pointer's shape over them.

#include <optional>

#include "editor/frame/editor_frame.h"
#include "editor/view/pointer_targets.h"
#include "ui/kit/gui/cursor.h"

namespace tavrik {

// The link holding the position (the position right after its last character counts): a
// Markdown or wiki link of the parse, or a bare web address.
std::optional<FollowLink> link_at_position(const NoteEditor& editor, CharIdx position);

// On a footnote reference: the position of its definition's text.
std::optional<CharIdx> footnote_jump(const NoteEditor& editor, CharIdx position);

// The note's picture embeds in the ordinary body (drawings left out) and this line's place.
LightboxGallery gallery_request(const NoteEditor& editor, LineIdx line);

// The drawn blocks to page through from a clicked figure.
DrawnBlocksView drawn_blocks_to_view(const NoteEditor& editor, LineIdx line, const note_layout::DrawnSource& clicked);

// A press on a fold toggle, task box, drawn figure, PDF bar, link, media control or embed;
// true when one took it.
bool click_text_item(EditorFrame& f, PointerPoint p);

// Where the page shown of an embedded PDF is kept: under the editor's id and the file's path.
Id pdf_page_id(const EditorFrame& f, std::string_view path);

// The pointer's shape over a writable note's text area.
CursorIcon cursor_for_point(const EditorFrame& f, PointerPoint p);

}  // namespace tavrik
