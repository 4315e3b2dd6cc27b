#pragma once
// What the line layout is given each frame: fonts, theme, the column width and the zoom that
// every computed size already includes.

#include <filesystem>
#include <string_view>
#include <vector>

#include "ui/kit/fonts/font_registry.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
struct HighlightBlock;
class CodeHighlighter;
struct LinkLookup;
struct EmbedCache;
class Fs;
struct ParseOptions;
struct DrawnBlock;
class GalleyCache;
}  // namespace tavrik

namespace tavrik::note_layout {

class PictureSource;
struct TableLayoutCache;
class DiagramRenderers;
class FormulaRenderer;

struct LayoutContext {
    FontRegistry* fonts = nullptr;
    const Theme* theme = nullptr;
    float available_width = 700.0f;
    float zoom = 1.0f;
    float first_line_top_space = 0.0f;
    // Pictures are asked for at their drawn size times this.
    float pixels_per_point = 1.0f;
    // Where pictures come from; none: picture lines stay text.
    PictureSource* pictures = nullptr;
    // Measured tables kept across frames; none: every row measures its table.
    TableLayoutCache* tables = nullptr;
    // The note's code blocks and the highlighter that colours them; none: code lines are plain.
    const std::vector<HighlightBlock>* code_blocks = nullptr;
    CodeHighlighter* highlighter = nullptr;
    // Links resolve through the vault's lookup from the note's folder; none: the note is outside
    // a vault and every link is unresolved.
    const LinkLookup* links = nullptr;
    std::filesystem::path link_folder;
    // Wiki embed lines show as cards. An embedded note keeps this on with no embed cache, so
    // embeds inside it show as cards without content.
    bool embed_cards = false;
    // Embedded notes and files, read through the vault's files; none: cards show no content.
    EmbedCache* embeds = nullptr;
    Fs* fs = nullptr;
    const ParseOptions* parse_options = nullptr;  // none: the default options
    // Formulas and drawn blocks: the math macro text put before every formula, the note's drawn
    // blocks, the registry that draws them (none: nothing is drawn) and the formula renderer
    // that measures formulas (none: formulas stay text).
    std::string_view math_macros;
    const std::vector<DrawnBlock>* drawn_blocks = nullptr;
    DiagramRenderers* diagrams = nullptr;
    FormulaRenderer* formulas = nullptr;
    bool formula_preview = false;
    // Laid-out texts kept across frames, so a line whose text and look are unchanged is not laid
    // out again (an edit re-lays out only the lines it touched); none: every text is laid out.
    GalleyCache* galleys = nullptr;
    std::uint64_t galley_pass = 0;
};

}  // namespace tavrik::note_layout
