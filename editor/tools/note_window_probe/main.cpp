// The note editor's frame pass in a real window under a virtual X server.
//   editor_note_window_probe NOTE PNG
// Opens the note (a fixture with every construct), focuses the editor, selects the end of one
// line over its line break, runs a few frames, writes the last frame to PNG and checks its
// pixels inside the rectangles the frame's laid-out lines give: heading text, the code panel's
// fill, a table's rules, the selection's fill and the caret's colour, an embedded note's card and
// the separator of a column block.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/document/edit_text.h"
#include "core/vault/link_lookup.h"
#include "core/vault/vault_tree.h"
#include "editor/embeds/embed_cache.h"
#include "editor/frame/editor_frame.h"
#include "editor/frame/editor_ui.h"
#include "editor/input/editor_commands.h"
#include "editor/layout/line_figures.h"
#include "editor/view/text_column.h"
#include "fs/mem_fs.h"
#include "ui/tools/tool_window.h"
#include "ui/kit/window/window.h"

using namespace tavrik;

namespace {

int gap(std::uint32_t pixel, Color want) {
    const int r = static_cast<int>(pixel >> 24), g = static_cast<int>((pixel >> 16) & 0xFF),
              b = static_cast<int>((pixel >> 8) & 0xFF);
    return std::max({std::abs(r - want.r), std::abs(g - want.g), std::abs(b - want.b)});
}

// `over` composited onto an opaque `under`.
Color over(Color32 top, Color32 under) {
    const Color t = top.to_straight(), u = under.to_straight();
    const float a = t.a / 255.0f;
    auto mix = [&](int x, int y) { return static_cast<std::uint8_t>(std::lround(x * a + y * (1.0f - a))); };
    return Color{mix(t.r, u.r), mix(t.g, u.g), mix(t.b, u.b), 255};
}

std::optional<std::size_t> line_starting(const Rope& rope, std::string_view prefix) {
    for (std::size_t i = 0; i < rope.len_lines(); ++i)
        if (line_text(rope, LineIdx(i)).starts_with(prefix)) return i;
    return std::nullopt;
}

struct Check {
    int failures = 0;
    void fail(const char* what, const std::string& detail) {
        std::fprintf(stderr, "editor_note_window_probe: %s: %s\n", what, detail.c_str());
        ++failures;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: editor_note_window_probe NOTE PNG\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "editor_note_window_probe: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    auto opened = open_tool_window("editor_note_window_probe",
                                   tool_window_options("tavrik note window probe", 1100, 1900));
    if (!opened) return 1;
    Window& window = *opened;
    const Theme theme = Theme::base_light();
    window.set_clear_color([&] {
        const Color bg = theme.bg.to_straight();
        return std::array<float, 4>{bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, 1.0f};
    });
    window.set_capture(true);

    note_layout::NoPictures pictures;
    NoteEditor editor = new_note_editor(Document(text.str()), note_editor_id(1));
    EditorParams params;
    params.theme = &theme;
    params.fonts = &window.fonts();
    params.pictures = &pictures;
    params.caret_blink = false;
    // The note lies in a small vault beside the note it embeds.
    MemFs vault("/vault");
    if (!vault.write("Second note.md", "# Second note\nText of the second note, shown in its card.\n").ok()) return 1;
    if (!vault.write("sound.mp3", std::string(2048, '\0')).ok()) return 1;
    if (!vault.write("Plan.canvas", R"({"nodes":[{"id":"idea","type":"text","text":"# Idea\nA card of the board, )"
                                    R"(shown in its embed.","x":0,"y":0,"width":260,"height":140}],"edges":[]})").ok())
        return 1;
    const VaultTree tree = read_vault_tree(vault);
    const LinkLookup links = build_link_lookup("/vault", tree.nodes);
    EmbedCache embeds;
    params.link_lookup = &links;
    params.vault_fs = &vault;
    params.embed_cache = &embeds;
    params.note_folder = "/vault";
    const Rope& rope = editor.doc.rope();

    // The selection: the end of one line and its line break; the caret at its head.
    const auto selected_line = line_starting(rope, "The selected line");
    if (!selected_line) {
        std::fprintf(stderr, "editor_note_window_probe: the fixture has no selected line\n");
        return 1;
    }
    const CharIdx line_end = editor.doc.line_content_end(LineIdx(*selected_line));
    editor.doc.set_selection(Selection{CharIdx(line_end.value - 4), CharIdx(line_end.value + 1), std::nullopt});

    const Id editor_id = editor_ids(editor.widget_id).text;
    ImRect rect;
    bool folded = false;
    for (int i = 0; i < 8; ++i) {
        window.frame([&] {
            rect = ImRect(ImVec2(0, 0), window.gui().screen_size());
            if (i == 0) window.gui().request_focus(editor_id);
            (void)editor_ui(editor, rect, params);
        });
        if (!folded && editor.parse_current) {
            // Fold the last section.
            const auto head = line_starting(rope, "## Folded section");
            for (std::size_t k = 0; head && k < editor.lists.folds.size(); ++k)
                if (editor.lists.folds[k].head == *head) toggle_fold(editor, k);
            folded = true;
        }
        window.wait(0.02);
    }
    keep_gl_driver_loaded();
    const Screenshot shot = window.screenshot();
    if (auto written = shot.write_png(argv[2]); !written) {
        std::fprintf(stderr, "editor_note_window_probe: %s\n", written.error().c_str());
        return 1;
    }

    // The laid-out lines of that frame.
    const TextColumnGeometry column = frame_text_column(editor, rect, params);
    const note_layout::LayoutContext ctx = frame_layout_context(editor, params, column);
    const std::vector<note_layout::PlacedLine> rows = lay_out_visible_rows(editor, ctx, rect);
    const ImVec2 screen = window.gui().screen_size();
    const float sx = static_cast<float>(shot.width) / screen.x, sy = static_cast<float>(shot.height) / screen.y;
    auto at = [&](float x, float y) { return shot.pixel(static_cast<int>(x * sx), static_cast<int>(y * sy)); };
    auto row_of = [&](std::string_view prefix) -> const note_layout::PlacedLine* {
        const auto line = line_starting(rope, prefix);
        for (const auto& r : rows)
            if (line && r.line == *line) return &r;
        return nullptr;
    };
    const Color bg = theme.bg.to_straight();
    Check check;
    if (!editor.focused) check.fail("focus", "the editor does not hold the keyboard focus");

    // Not blank: many pixels differ from the background.
    {
        int inked = 0;
        std::set<std::uint32_t> colours;
        for (int y = 0; y < shot.height; y += 3)
            for (int x = 0; x < shot.width; x += 3) {
                const std::uint32_t p = shot.pixel(x, y);
                if (gap(p, bg) > 40) ++inked;
                colours.insert(p);
            }
        if (inked < 2000 || colours.size() < 20)
            check.fail("blank frame", std::to_string(inked) + " inked samples, " + std::to_string(colours.size()) + " colours");
    }

    // Heading text: ink of the heading colour inside the first heading's text.
    if (const auto* h = row_of("# Heading one")) {
        const auto& l = h->layout;
        const float x0 = column.left + l.indent, y0 = h->y + l.top_space + l.text_offset;
        int ink = 0;
        for (float y = y0; y < y0 + l.shaped->rect.GetHeight(); y += 1.0f)
            for (float x = x0; x < x0 + l.shaped->rect.GetWidth(); x += 1.0f)
                if (gap(at(x, y), theme.heading.to_straight()) < 40) ++ink;
        if (ink < 30) check.fail("heading text", std::to_string(ink) + " pixels of the heading colour");
    } else {
        check.fail("heading text", "the heading is not on screen");
    }

    // The code panel's fill right of the code's text.
    if (const auto* c = row_of("    println!")) {
        const float y = c->y + note_layout::line_layout_height(c->layout).full * 0.5f;
        const std::uint32_t p = at(column.left + column.width - 4.0f, y);
        if (gap(p, theme.code_bg.to_straight()) > 6) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "#%08x", p);
            check.fail("code panel", std::string("found ") + buf);
        }
    } else {
        check.fail("code panel", "the code is not on screen");
    }

    // A table's rules: the border colour on the column edges of a body row.
    if (const auto* t = row_of("| apples")) {
        const auto& m = t->layout.marker;
        if (m.kind != note_layout::MarkerKind::TableRow || !m.column_x) {
            check.fail("table rules", "the row is not laid out as a table row");
        } else {
            const float y = t->y + t->layout.top_space + m.rule_height * 0.5f;
            int ruled = 0;
            for (float edge : *m.column_x) {
                const float x = column.left + t->layout.indent + edge + 0.5f;
                if (gap(at(x, y), theme.border.to_straight()) < 24 ||
                    gap(at(x - 1.0f, y), theme.border.to_straight()) < 24)
                    ++ruled;
            }
            if (ruled != static_cast<int>(m.column_x->size()))
                check.fail("table rules", std::to_string(ruled) + " of " + std::to_string(m.column_x->size()) + " edges ruled");
        }
    } else {
        check.fail("table rules", "the table is not on screen");
    }

    // The selection's fill in the stub past the selected line's last character, and the caret.
    if (const auto* s = row_of("The selected line")) {
        const auto& l = s->layout;
        const ImRect end = l.shaped->pos_from_char(CharIdx(l.shaped->char_count));
        const float x0 = column.left + l.indent, y0 = s->y + l.top_space + l.text_offset;
        const std::uint32_t stub = at(x0 + end.Min.x + 3.0f, y0 + end.GetCenter().y);
        const Color want = over(theme.selection, theme.bg);
        if (gap(stub, want) > 8) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "found #%08x, expected %02x%02x%02x", stub, want.r, want.g, want.b);
            check.fail("selection fill", buf);
        }
    } else {
        check.fail("selection fill", "the selected line is not on screen");
    }
    {
        const CharIdx head = editor.doc.primary_selection().head;
        const note_layout::PlacedLine* r = nullptr;
        for (const auto& row : rows)
            if (row.line == rope.char_to_line(head).value) r = &row;
        if (!r || !r->layout.shaped) {
            check.fail("caret", "the caret's line is not on screen");
        } else {
            const ImRect c = r->layout.shaped->pos_from_char(CharIdx(0));
            const float x = column.left + r->layout.indent + c.Min.x;
            const float y = r->y + r->layout.top_space + r->layout.text_offset + c.GetCenter().y;
            const bool accent = gap(at(x, y), theme.accent.to_straight()) < 40 ||
                                gap(at(x - 1.0f, y), theme.accent.to_straight()) < 40;
            if (!accent) check.fail("caret colour", "no caret of the accent colour at the selection's head");
        }
    }
    // The embedded note's card and the embedded board card: outline, title and text.
    auto check_embed_card = [&](std::string_view line, const char* what) {
        if (const auto* r = row_of(line)) {
            if (!r->layout.embed || r->layout.embed->empty) {
                check.fail(what, "the embed line has no card with content");
            } else {
                const auto& e = *r->layout.embed;
                const float x0 = column.left + r->layout.indent, top = r->y + r->layout.top_space + e.top;
                if (gap(at(x0 + 0.5f, top + e.height * 0.5f), theme.border.to_straight()) > 24 &&
                    gap(at(x0 + 1.0f, top + e.height * 0.5f), theme.border.to_straight()) > 24)
                    check.fail(what, "no outline on the card's left edge");
                if (gap(at(x0 + e.width - 60.0f, top + e.height - 10.0f), theme.raised.to_straight()) > 6)
                    check.fail(what, "the card is not filled");
                int title = 0, body = 0;
                for (float y = top + 8.0f; y < top + 28.0f; y += 1.0f)
                    for (float x = x0 + 38.0f; x < x0 + 38.0f + e.title->rect.GetWidth(); x += 1.0f)
                        if (gap(at(x, y), theme.text_muted.to_straight()) < 40) ++title;
                for (float y = top + 44.0f; y < top + e.height - 8.0f; y += 1.0f)
                    for (float x = x0 + 16.0f; x < x0 + e.width - 16.0f; x += 1.0f)
                        if (gap(at(x, y), theme.heading.to_straight()) < 40 || gap(at(x, y), theme.text.to_straight()) < 40)
                            ++body;
                if (title < 20) check.fail(what, std::to_string(title) + " pixels of title text");
                if (body < 60) check.fail(what, std::to_string(body) + " pixels of the embedded text");
            }
        } else {
            check.fail(what, "the embed line is not on screen");
        }
    };
    check_embed_card("![[Second note]]", "embed card");
    check_embed_card("![[Plan.canvas#^idea]]", "board card embed");

    // The column block: two columns side by side with a separator between them.
    if (const auto* r = row_of("::: columns")) {
        if (!r->layout.columns || r->layout.columns->columns.size() != 2 || r->layout.columns->stacked) {
            check.fail("columns", "the block is not laid out as two columns side by side");
        } else {
            const auto& cols = *r->layout.columns;
            const float sep = std::round((cols.columns[0].right + cols.columns[1].left) * 0.5f) + 0.5f;
            const float x = column.left + r->layout.indent + sep, y = r->y + r->layout.top_space + cols.top + cols.height * 0.5f;
            if (gap(at(x, y), theme.border.to_straight()) > 24 && gap(at(x - 1.0f, y), theme.border.to_straight()) > 24)
                check.fail("columns", "no separator between the columns");
        }
    } else {
        check.fail("columns", "the column block is not on screen");
    }
    // The sound file of the vault: a player strip under its line with a card drawn on it.
    if (const auto* r = row_of("![[sound.mp3]]")) {
        const auto& m = r->layout.player;
        if (!m || m->video || m->path != std::optional<std::string>("sound.mp3")) {
            check.fail("player card", "the sound line has no player strip for the vault's file");
        } else {
            const float x0 = column.left + r->layout.indent, top = r->y + r->layout.top_space + m->top;
            int ink = 0;
            for (float y = top + 2.0f; y < top + m->height - 2.0f; y += 2.0f)
                for (float x = x0 + 2.0f; x < x0 + m->width - 2.0f; x += 2.0f)
                    if (gap(at(x, y), bg) > 12) ++ink;
            if (ink < 200) check.fail("player card", std::to_string(ink) + " samples drawn in the strip");
        }
    } else {
        check.fail("player card", "the sound line is not on screen");
    }
    if (check.failures == 0) std::printf("editor_note_window_probe: frame checked\n");
    return check.failures == 0 ? 0 : 1;
}
