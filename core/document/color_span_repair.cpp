#include "core/document/document.h"

namespace tavrik {

// Stand-in until colour-span repair is built: an edit never needs a repair transaction.
std::optional<UndoTxn> Document::repair_color_spans(const std::vector<TextChange>&, bool) {
    return std::nullopt;
}

}  // namespace tavrik
