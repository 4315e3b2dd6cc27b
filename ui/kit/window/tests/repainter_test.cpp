// How each frame is painted and shown: whole and swapped, in part and copied, or not at all.
#include "ui/kit/window/repainter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrik {
namespace {

// A frame of one draw list: a row of glyph-sized quads, and a caret when asked, on a display of
// 100 × 80 points at one pixel a point.
class TestFrame {
public:
    explicit TestFrame(bool caret, float width = 100, ImU32 color = 0xFFFFFFFF) : color_(color) {
        data_.Valid = true;
        data_.DisplaySize = ImVec2(width, 80);
        data_.FramebufferScale = ImVec2(1, 1);
        list_.CmdBuffer.resize(0);
        ImDrawCmd cmd;
        cmd.ClipRect = ImVec4(0, 0, width, 80);
        cmd.TexRef = ImTextureRef(reinterpret_cast<ImTextureID>(1));
        for (int i = 0; i < 10; ++i) quad(4.0f + 8.0f * static_cast<float>(i), 10, 6);
        if (caret) quad(44, 9, 1);
        cmd.ElemCount = static_cast<unsigned>(list_.IdxBuffer.Size);
        list_.CmdBuffer.push_back(cmd);
        data_.CmdLists.push_back(&list_);
        data_.CmdListsCount = 1;
    }
    TestFrame(const TestFrame&) = delete;
    ImDrawData& data() { return data_; }

private:
    void quad(float x, float y, float w) {
        const auto base = static_cast<ImDrawIdx>(list_.VtxBuffer.Size);
        for (const ImVec2 p : {ImVec2(x, y), ImVec2(x + w, y), ImVec2(x + w, y + 8), ImVec2(x, y + 8)})
            list_.VtxBuffer.push_back({p, {0, 0}, color_});
        for (const int k : {0, 1, 2, 0, 2, 3}) list_.IdxBuffer.push_back(static_cast<ImDrawIdx>(base + k));
    }

    ImU32 color_;
    ImDrawList list_{nullptr};
    ImDrawData data_;
};

std::string rects_text(const std::vector<PixelRect>& rects) {
    std::string s;
    for (const PixelRect& r : rects)
        s += " [" + std::to_string(r.x0) + "," + std::to_string(r.y0) + " " + std::to_string(r.x1) + "," +
             std::to_string(r.y1) + ")";
    return s;
}

// Writes down the calls a frame makes: "clear" (whole or its rectangles), "render N" (the
// triangles sent), "swap", then "copy" and its rectangles.
struct Recorder {
    std::string calls;
    bool refuse = false;

    PaintTarget target(bool can_copy) {
        PaintTarget t;
        t.clear = [this](const std::array<float, 4>&, const std::vector<PixelRect>& only) {
            calls += only.empty() ? "clear," : "clear" + rects_text(only) + ",";
        };
        t.render = [this](ImDrawData& data) {
            int triangles = 0;
            for (const ImDrawList* l : data.CmdLists)
                for (const ImDrawCmd& c : l->CmdBuffer) triangles += static_cast<int>(c.ElemCount / 3);
            calls += "render " + std::to_string(triangles) + ",";
        };
        t.swap = [this] { calls += "swap,"; };
        if (can_copy)
            t.copy = [this](int width, int height, std::span<const std::array<int, 4>> rects) {
                calls += "copy";
                for (const auto& r : rects)
                    calls += " [" + std::to_string(r[0]) + "," + std::to_string(r[1]) + " " + std::to_string(r[2]) + "x" +
                             std::to_string(r[3]) + ")";
                calls += " of " + std::to_string(width) + "x" + std::to_string(height);
                return !refuse;
            };
        return t;
    }
};

struct Step {
    const char* what;
    bool caret = false;
    Repainter::Frame frame{};
    ImU32 color = 0xFFFFFFFF;
    bool refuse = false;
    ImTextureStatus texture = ImTextureStatus_OK;
    std::string calls;
};

void run_steps(bool can_copy, const std::vector<Step>& steps) {
    Recorder rec;
    Repainter painter(rec.target(can_copy));
    ImTextureData atlas;
    ImVector<ImTextureData*> textures;
    textures.push_back(&atlas);
    for (const Step& s : steps) {
        TestFrame frame(s.caret, static_cast<float>(s.frame.width), s.color);
        atlas.Status = s.texture;
        frame.data().Textures = &textures;
        rec.calls.clear();
        rec.refuse = s.refuse;
        painter.paint(frame.data(), s.frame);
        painter.show();
        EXPECT_EQ(rec.calls, s.calls) << s.what;
    }
}

constexpr Repainter::Frame kPlain{.width = 100, .height = 80};

Repainter::Frame with(Repainter::Frame f, bool Repainter::Frame::* flag) {
    f.*flag = true;
    return f;
}

TEST(Repainter, OnlyTheChangedRectanglesArePaintedOverAKnownBackBuffer) {
    using F = Repainter::Frame;
    const ImU32 white = 0xFFFFFFFF, red = 0xFF0000FF;
    const std::string whole = "clear,render 20,";
    const std::string whole_caret = "clear,render 22,";
    const std::string copy_whole = "copy [0,0 100x80) of 100x80";
    // The caret's rectangle, a pixel past it: rows from the bottom of the 80-pixel display. The
    // glyphs on either side of the caret reach it.
    const std::string caret_part = "clear [43,62 46,72),render 4,copy [43,62 3x10) of 100x80";
    const std::string caret_back = "clear [43,62 46,72),render 6,copy [43,62 3x10) of 100x80";
    F blue = kPlain;
    blue.clear = {0, 0, 1, 1};
    F taller = blue;
    taller.height = 81;  // the same points on a framebuffer a row taller
    F narrow = kPlain;
    narrow.width = 90;
    run_steps(true, {
        {"the first frame", false, kPlain, white, false, ImTextureStatus_OK, whole + "swap,"},
        {"the same again", false, kPlain, white, false, ImTextureStatus_OK, ""},
        {"a part after a swap: the back buffer is unknown", true, kPlain, white, false, ImTextureStatus_OK,
         whole_caret + copy_whole},
        {"the caret goes", false, kPlain, white, false, ImTextureStatus_OK, caret_part},
        {"and comes back", true, kPlain, white, false, ImTextureStatus_OK, caret_back},
        {"every glyph recoloured: swapped in", false, kPlain, red, false, ImTextureStatus_OK, whole + "swap,"},
        {"a part after a swap: the back buffer is unknown", true, kPlain, red, false, ImTextureStatus_OK,
         whole_caret + copy_whole},
        {"a part again", false, kPlain, red, false, ImTextureStatus_OK, caret_part},
        {"the same again", false, kPlain, red, false, ImTextureStatus_OK, ""},
        {"a texture was sent", true, with(kPlain, &F::textures_changed), white, false, ImTextureStatus_OK,
         whole_caret + copy_whole},
        {"a part after it", false, kPlain, white, false, ImTextureStatus_OK, caret_part},
        {"ImGui's atlas gains glyphs: only the new triangles sample them", true, kPlain, white, false,
         ImTextureStatus_WantUpdates, caret_back},
        {"ImGui's atlas goes", false, kPlain, white, false, ImTextureStatus_WantDestroy, whole + copy_whole},
        {"ImGui's atlas is made again", true, kPlain, white, false, ImTextureStatus_WantCreate, whole_caret + copy_whole},
        {"read back, though the same", true, with(kPlain, &F::read_back), white, false, ImTextureStatus_OK,
         whole_caret + copy_whole},
        {"exposed, though the same", true, with(kPlain, &F::exposed), white, false, ImTextureStatus_OK,
         whole_caret + copy_whole},
        {"another clear colour", true, blue, white, false, ImTextureStatus_OK, whole_caret + copy_whole},
        // After copies the back buffer may be at the old size: a swap first sizes it again.
        {"another framebuffer", true, taller, white, false, ImTextureStatus_OK, "swap," + whole_caret + "swap,"},
        {"a part after it", false, taller, white, false, ImTextureStatus_OK, whole + "copy [0,0 100x81) of 100x81"},
        {"another size", true, narrow, white, false, ImTextureStatus_OK, "swap," + whole_caret + "swap,"},
        {"another size just after a swap", true, kPlain, white, false, ImTextureStatus_OK, whole_caret + "swap,"},
        {"back to the size", true, narrow, white, false, ImTextureStatus_OK, whole_caret + "swap,"},
        {"a part after it", false, narrow, white, false, ImTextureStatus_OK, whole + "copy [0,0 90x80) of 90x80"},
        {"a copy refused", true, narrow, white, true, ImTextureStatus_OK,
         "clear [43,62 46,72),render 6,copy [43,62 3x10) of 90x80"},
        {"after a refused copy, though the same: swapped in", true, narrow, white, false, ImTextureStatus_OK,
         whole_caret + "swap,"},
        {"then whole again, copied", false, narrow, white, false, ImTextureStatus_OK, whole + "copy [0,0 90x80) of 90x80"},
        {"and parts", true, narrow, white, false, ImTextureStatus_OK, "clear [43,62 46,72),render 6,copy [43,62 3x10) of 90x80"},
        {"nothing changed", true, narrow, white, false, ImTextureStatus_OK, ""},
        {"resized after copies and a frame not painted", true, kPlain, white, false, ImTextureStatus_OK,
         "swap," + whole_caret + "swap,"},
    });
}

TEST(Repainter, WithoutACopyEveryChangedFrameIsSwappedInWhole) {
    run_steps(false, {
        {"the first frame", false, kPlain, 0xFFFFFFFF, false, ImTextureStatus_OK, "clear,render 20,swap,"},
        {"the same again", false, kPlain, 0xFFFFFFFF, false, ImTextureStatus_OK, ""},
        {"the caret", true, kPlain, 0xFFFFFFFF, false, ImTextureStatus_OK, "clear,render 22,swap,"},
        {"the caret goes", false, kPlain, 0xFFFFFFFF, false, ImTextureStatus_OK, "clear,render 20,swap,"},
        {"exposed", false, with(kPlain, &Repainter::Frame::exposed), 0xFFFFFFFF, false, ImTextureStatus_OK,
         "clear,render 20,swap,"},
    });
}

}  // namespace
}  // namespace tavrik
