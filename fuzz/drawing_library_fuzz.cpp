// The drawing library reader on arbitrary bytes: no crash, and every item it keeps has a name
// and 1 to 2000 elements, none deleted.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/excalidraw/drawing_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto items = tavrik::read_drawing_library(text);
    if (!items) return 0;
    for (const tavrik::DrawingLibraryItem& item : *items) {
        if (item.name.empty() || item.elements.empty() || item.elements.size() > tavrik::kMaxLibraryItemElements) __builtin_trap();
        for (const tavrik::DrawingElement& e : item.elements)
            if (e.isDeleted) __builtin_trap();
    }
    return 0;
}
