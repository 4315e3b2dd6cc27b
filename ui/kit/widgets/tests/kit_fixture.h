#pragma once
// A headless GUI with the base dark theme and the default kit face, for widget tests.

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

class KitTest : public ::testing::Test {
protected:
    // A first frame creates the window, so the pointer can hover it from the next one.
    KitTest() : kit{theme, face} { h.frame({}); }

    // Runs one frame with no spacing between items, so rows sit where their heights say.
    PlatformOutput frame(const std::function<void()>& body) {
        return h.frame([&] {
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
            body();
            ImGui::PopStyleVar();
        });
    }
    // Press in one frame, release in the next.
    PlatformOutput click(ImVec2 pos, const std::function<void()>& body) {
        h.pointer_move(pos);
        h.pointer_press(pos);
        frame(body);
        h.pointer_release(pos);
        return frame(body);
    }
    const AccessNode* node(Id id) { return h.gui().access_tree().find(id); }

    Harness h;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
};

}  // namespace tavrik
