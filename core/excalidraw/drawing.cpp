#include "core/excalidraw/drawing.h"

#include <array>

namespace tavrik {
namespace {

constexpr std::array<std::string_view, 8> kKindWords = {"rectangle", "diamond", "ellipse", "arrow",
                                                        "line",      "freedraw", "text",   "image"};

}  // namespace

std::string_view element_kind_word(ElementKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < kKindWords.size() ? kKindWords[i] : std::string_view();
}

ElementKind element_kind_of(std::string_view word) {
    for (std::size_t i = 0; i < kKindWords.size(); ++i) {
        if (kKindWords[i] == word) return static_cast<ElementKind>(i);
    }
    return ElementKind::other;
}

std::string_view DrawingElement::type_word() const {
    return kind == ElementKind::other ? std::string_view(otherType) : element_kind_word(kind);
}

bool is_linear_kind(ElementKind kind) {
    return kind == ElementKind::arrow || kind == ElementKind::line || kind == ElementKind::freedraw;
}

}  // namespace tavrik
