#include "editor/frame/link_lookup.h"

#include <algorithm>

#include "core/document/edit_text.h"
#include "core/markdown/embeds.h"
#include "core/markdown/file_kinds.h"
#include "editor/input/editor_commands.h"
#include "editor/input/table_hooks.h"
#include "editor/layout/table_handles.h"
#include "editor/queries/note_queries.h"
#include "editor/layout/line_figures.h"
#include "editor/view/char_at_point.h"
#include "shared/utf8.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/widgets/media_row.h"

namespace tavrik {

namespace {

constexpr StyleMask footnote_label_bit = 0x20000;
constexpr StyleMask footnote_ref_bit = 0x20;

std::size_t byte_in_line(const std::string& text, std::size_t column) {
    std::size_t b = 0;
    for (std::size_t c = 0; c < column && b < text.size(); ++c) b += utf8_sequence_length(static_cast<unsigned char>(text[b]));
    return std::min(b, text.size());
}

bool parse_is_current(const NoteEditor& e) { return e.parse_current && e.parsed_version == e.doc.change_counter(); }

}  // namespace

std::optional<FollowLink> link_at_position(const NoteEditor& e, CharIdx position) {
    const Rope& rope = e.doc.rope();
    if (position > rope.len_chars() || !parse_is_current(e)) return std::nullopt;
    const LineIdx line = rope.char_to_line(position);
    const auto& lines = *e.parsed_lines;
    if (line.value < lines.size()) {
        // The byte under the position, found in the rope: a long line is not copied for it.
        const std::size_t b = rope.char_to_byte(position).value - rope.line_to_byte(line).value;
        for (const LineLink& l : lines[line.value].links) {
            if (l.start <= b && b <= l.end) {
                return FollowLink{l.target.is_url() ? FollowLink::Kind::Web : FollowLink::Kind::Vault, l.target.text};
            }
        }
    }
    const NoteParse parse{rope, lines, true};
    if (auto bare = bare_link_at(parse, position)) return FollowLink{FollowLink::Kind::Web, bare->text};
    return std::nullopt;
}

std::optional<CharIdx> footnote_jump(const NoteEditor& e, CharIdx position) {
    const Rope& rope = e.doc.rope();
    if (position > rope.len_chars() || !parse_is_current(e)) return std::nullopt;
    const LineIdx line = rope.char_to_line(position);
    const auto& lines = *e.parsed_lines;
    if (line.value >= lines.size()) return std::nullopt;
    const std::string text = line_text(rope, line);
    const std::size_t b = byte_in_line(text, position.value - rope.line_to_char(line).value);
    for (const StyleRun& r : lines[line.value].runs) {
        if ((r.mask & footnote_label_bit) == 0 || (r.mask & footnote_ref_bit) == 0) continue;
        if (b < r.start || b > r.end) continue;
        // The label runs from after "[^" to before "]"; widen to the whole reference's label.
        std::string_view run(text.data() + r.start, r.end - r.start);
        std::string label(run);
        if (label.starts_with("[^")) label.erase(0, 2);
        if (label.ends_with("]")) label.pop_back();
        if (auto at = footnote_definition_position(e, label)) return at;
    }
    return std::nullopt;
}

LightboxGallery gallery_request(const NoteEditor& e, LineIdx clicked) {
    LightboxGallery out;
    const Rope& rope = e.doc.rope();
    const auto& lines = *e.parsed_lines;
    for (std::size_t i = 0; i < lines.size() && i < rope.len_lines(); ++i) {
        if (lines[i].role.code != RoleCode::NoRole) continue;  // the ordinary body only
        const std::string text = line_text(rope, LineIdx(i));
        auto pic = parse_embed_line(text);
        if (!pic || has_drawing_extension(pic->path)) continue;
        if (i == clicked.value) out.start = out.sources.size();
        out.sources.push_back(pic->path);
    }
    return out;
}

DrawnBlocksView drawn_blocks_to_view(const NoteEditor& e, LineIdx line, const note_layout::DrawnSource& clicked) {
    std::vector<std::pair<std::string_view, LineIdx>> keys;
    keys.reserve(e.lists.drawn_blocks.size());
    for (const DrawnBlock& b : e.lists.drawn_blocks) keys.emplace_back(*b.language, b.first);
    auto pick = pick_drawn_blocks(keys, line);
    if (!pick) return DrawnBlocksView{{clicked}, 0};
    DrawnBlocksView out;
    out.start = pick->start;
    for (std::size_t i : pick->blocks) {
        note_layout::DrawnSource s = clicked;
        s.language = *e.lists.drawn_blocks[i].language;
        s.source = *e.lists.drawn_blocks[i].source;
        out.blocks.push_back(std::move(s));
    }
    return out;
}

Id pdf_page_id(const EditorFrame& f, std::string_view path) { return id_with(id_with(f.ids.text, "pdf-page"), make_id(path)); }

bool click_text_item(EditorFrame& f, PointerPoint p) {
    NoteEditor& e = f.editor;
    const float L = f.column.left;
    const auto& rows = f.rows;
    // a. Fold toggles.
    std::optional<std::uint64_t> fold_line = hit_fold_handle(rows, L, p, e.lists.folds);
    if (!fold_line) fold_line = hit_marker_toggle(rows, L, p);
    if (fold_line) {
        for (std::size_t i = 0; i < e.lists.folds.size(); ++i) {
            if (e.lists.folds[i].head == *fold_line) {
                toggle_fold(e, i);
                break;
            }
        }
        return true;
    }
    // b. Task boxes.
    if (auto task = hit_task_box(rows, L, p)) {
        e.doc.toggle_task_at(LineIdx(*task));
        return true;
    }
    // c. Drawn figures.
    if (auto drawn = hit_drawn_block_button(rows, L, p)) {
        f.response.drawn_blocks = drawn_blocks_to_view(e, LineIdx(drawn->first), drawn->second);
        return true;
    }
    // d. PDF page bars: the page shown is kept under the block's id.
    const PdfStripHit pdf = hit_pdf_strip(rows, L, p);
    if (pdf.target != PdfStripTarget::Nothing) {
        std::uint32_t& page = gui().memory().get_or_insert<std::uint32_t>(pdf_page_id(f, pdf.page->path), 0);
        switch (pdf.target) {
        case PdfStripTarget::Previous: page = page > 0 ? page - 1 : 0; break;
        case PdfStripTarget::Next: ++page; break;
        case PdfStripTarget::Reveal:
            if (f.params.pictures)
                f.response.picture = PictureToShow{pdf.page->path, f.params.pictures->picture(pdf.page->path, std::nullopt)};
            break;
        case PdfStripTarget::Page: f.response.file_to_open = FileToOpen{pdf.page->path, pdf.page->page_index}; break;
        case PdfStripTarget::Nothing: break;
        }
        return true;
    }
    // e. Links drawn in the text.
    if (auto link = hit_figure_link(rows, L, p)) {
        f.response.link = FollowLink{FollowLink::Kind::Web, *link};
        return true;
    }
    // f. Media controls keep the press for their own buttons.
    if (hit_player(rows, L, p)) return true;
    // g. Embeds and pictures.
    if (auto picture = hit_picture(rows, L, p)) {
        f.response.gallery = gallery_request(e, LineIdx(*picture));
        return true;
    }
    if (auto target = hit_embed(rows, L, p)) {
        f.response.link = FollowLink{FollowLink::Kind::Vault, *target};
        return true;
    }
    return false;
}

CursorIcon cursor_for_point(const EditorFrame& f, PointerPoint p) {
    const NoteEditor& e = f.editor;
    const float L = f.column.left;
    const auto& rows = f.rows;
    NoteEditor& me = const_cast<NoteEditor&>(e);
    TableContext tc = table_context(me);
    const note_layout::TextColumn column{L, f.column.width};
    for (const auto& b : note_layout::table_scrollbars(tc, e.table_scroll, rows, column))
        if (p.x >= b.track.left && p.x <= b.track.right && p.y >= b.track.top - 5.0f && p.y <= b.track.bottom + 5.0f)
            return CursorIcon::PointingHand;
    for (const auto& h : note_layout::table_handles(tc, e.focused, rows, note_layout::PointerPos{p.x, p.y}, column))
        if (p.x >= h.rect.left - 2.0f && p.x <= h.rect.right + 2.0f && p.y >= h.rect.top - 2.0f &&
            p.y <= h.rect.bottom + 2.0f)
            return CursorIcon::PointingHand;
    const PdfStripHit pdf = hit_pdf_strip(rows, L, p);
    if (pdf.target == PdfStripTarget::Page) return CursorIcon::ZoomIn;
    if (pdf.target != PdfStripTarget::Nothing) return CursorIcon::PointingHand;
    if (hit_figure_link(rows, L, p)) return CursorIcon::PointingHand;
    if (!f.params.compact && properties_row_clickable(e) && !rows.empty() && rows.front().line == 0 &&
        e.front_matter_lines > 0 && p.y >= rows.front().y &&
        p.y < rows.front().y + note_layout::line_layout_height(rows.front().layout).full)
        return CursorIcon::PointingHand;
    if (hit_player(rows, L, p)) return CursorIcon::Default;
    if (hit_embed(rows, L, p) || hit_picture(rows, L, p)) return CursorIcon::ZoomIn;
    if (hit_fold_handle(rows, L, p, e.lists.folds) || hit_marker_toggle(rows, L, p) || hit_task_box(rows, L, p))
        return CursorIcon::PointingHand;
    if (f.input.modifiers.command && link_at_position(e, char_at_point(e, rows, L, p.x, p.y)))
        return CursorIcon::PointingHand;
    return CursorIcon::Text;
}

}  // namespace tavrik
