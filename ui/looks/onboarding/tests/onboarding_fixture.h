#pragma once
// A headless GUI with the base dark theme for the onboarding tests, and what a frame painted.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

struct Painted {
    std::vector<ImDrawVert> vertices;
    std::vector<std::string> texts;

    bool any_colour(Color32 c) const {
        for (const ImDrawVert& v : vertices)
            if (v.col == c.to_imgui()) return true;
        return false;
    }
    bool has_text(std::string_view t) const {
        for (const std::string& s : texts)
            if (s == t) return true;
        return false;
    }
    ImRect bounds() const {
        ImRect r(ImVec2(1e9f, 1e9f), ImVec2(-1e9f, -1e9f));
        for (const ImDrawVert& v : vertices) r.Add(v.pos);
        return r;
    }
};

class OnboardingTest : public ::testing::Test {
protected:
    explicit OnboardingTest(HarnessOptions options = {}) : h(options), kit{theme, face} { h.frame({}); }

    // What `draw` paints into the window's draw list in one frame at time t.
    Painted paint(double t, const std::function<void(ImDrawList*)>& draw) {
        Painted out;
        h.set_time(t);
        h.frame([&] {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            const int first = dl->VtxBuffer.Size;
            draw(dl);
            out.vertices.assign(dl->VtxBuffer.begin() + first, dl->VtxBuffer.end());
        });
        for (const PaintedText& p : h.painted_text()) out.texts.push_back(p.text);
        return out;
    }

    Harness h;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
};

}  // namespace tavrik
