#pragma once
// A note with one huge mermaid block, and stand-ins for a diagram registry that knows the
// language and refuses every drawing, as the renderer refuses one too large to draw.

#include <string>
#include <string_view>

#include "editor/layout/display_math.h"
#include "editor/model/drawn_languages.h"

namespace tavrik::note_layout::test {

class MermaidOnly final : public ::tavrik::DrawnLanguages {
public:
    bool has_renderer(std::string_view language) const override { return language == "mermaid"; }
    std::uint64_t generation() const override { return 1; }
};

class RefusingDiagrams final : public DiagramRenderers {
public:
    PictureState request(const note_layout::DiagramRequest&) override {
        ++asked;
        return {PictureState::Kind::Failed, 0.0f, 0.0f, "Not a diagram mermaid can draw"};
    }
    int asked = 0;
};

// A heading, a flowchart of `nodes` edges in a chain, and a line after it.
inline std::string note_with_flowchart(int nodes) {
    std::string note = "# Big\n\n```mermaid\nflowchart TD\n";
    for (int i = 0; i < nodes; ++i) note += "n" + std::to_string(i) + " --> n" + std::to_string(i + 1) + "\n";
    note += "```\n\nafter\n";
    return note;
}

}  // namespace tavrik::note_layout::test
