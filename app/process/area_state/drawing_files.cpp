#include "app/process/area_state/board_files.h"

namespace tavrik {

// Drawings have no editor in this build.
Result<std::unique_ptr<BoardEditor>> open_drawing_file(std::string_view, std::uint64_t) {
    return make_error(std::string(kDrawingsOpenLater));
}

}  // namespace tavrik
