#pragma once
// Setting a read document as one SVG picture: lines broken where ICU allows, shaped by
// HarfBuzz with the world's fonts, each glyph written as its outline so the picture needs no
// installed font; formulas laid out by ui/views/math. The page is as tall as its content and
// has no fill.

#include <string>
#include <variant>

#include "ui/views/typeset/typst_markup.h"

namespace tavrik::typeset {

class TypesetWorld;

// The SVG document (its width is the page's in pixels at 96 per inch, its view box in points),
// or why it can't be set, with the byte offset in the document when there is one.
std::variant<std::string, Diagnostic> set_document(const TypstDocument& doc, const TypesetWorld& world);

}  // namespace tavrik::typeset
