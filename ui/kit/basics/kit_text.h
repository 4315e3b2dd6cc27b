#pragma once
// Text laid out for the kit: face text (one row, cut with "…") and plain wrapped text through a
// per-context cache, text widths through a per-pass width cache, and rich text from spans.

#include <cstddef>
#include <span>
#include <string_view>

#include "ui/kit/basics/kit_context.h"
#include "ui/kit/text/galley.h"

namespace tavrik {

// One styled run of a rich text.
struct TextSpan {
    std::string_view text;
    Color32 color{};
    float weight = 400.0f;
    Color32 background{};
    bool strike = false;
    bool italic = false;
    bool monospace = false;
};

GalleyPtr layout_face_text(const FontFace& face, std::string_view text, Color32 color, bool italic,
                           float size, float weight, float wrap_width);
GalleyPtr layout_plain_text(std::string_view text, Color32 color, float size, float wrap_width);
float text_width(const KitContext& kit, std::string_view text, float size, float weight);

TextFormat text_format(const FontFace& face, const TextSpan& span, float size);
GalleyPtr text_galley(const KitContext& kit, std::span<const TextSpan> spans, std::size_t max_rows,
                      float size, float wrap_width);

// Entries in the text cache and width cache (for tests and diagnostics).
std::size_t kit_text_cache_size();
std::size_t kit_width_cache_size();

}  // namespace tavrik
