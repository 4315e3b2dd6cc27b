#include "ui/kit/widgets/lanes_frame.h"

#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/list_builders.h"

namespace tavrik {

void lanes_frame(const KitContext& kit, Id id, std::size_t lane_count, const LanesBoard& lanes_board) {
    const LaneSizes sizes = lane_sizes(available_width(), lane_count);
    ImGui::BeginChild(id_with(id, "scroll"), ImVec2(0, 0), false,
                      ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground);
    if (lanes_board) lanes_board(kit, id, sizes.lane, sizes.board);
    ImGui::EndChild();
}

std::vector<LayoutSection> studio_sample_sections(std::span<const std::pair<ByteRange, Color32>> pieces) {
    std::vector<LayoutSection> sections;
    sections.reserve(pieces.size());
    for (const auto& [range, color] : pieces) {
        LayoutSection s;
        s.byte_start = range.start;
        s.byte_end = range.end;
        s.format.family = std::string(family_monospace);
        s.format.size = 11.5f;
        s.format.color = color;
        s.format.background = Color32::transparent();
        sections.push_back(std::move(s));
    }
    return sections;
}

}  // namespace tavrik
