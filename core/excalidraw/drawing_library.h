#pragma once
// Excalidraw libraries: ready-made groups of elements that plugins bring as stamps.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/excalidraw/drawing.h"
#include "shared/result.h"

namespace tavrik {

struct DrawingLibraryItem {
    std::string name;
    std::vector<DrawingElement> elements;  // 1 to 2000, none deleted; ids as in the file
};

inline constexpr std::size_t kMaxLibraryItemElements = 2000;

Result<std::vector<DrawingLibraryItem>> read_drawing_library(std::string_view text);

// The last component's extension is "excalidraw" in any ASCII case.
bool is_drawing_path(const std::filesystem::path& path);

}  // namespace tavrik
