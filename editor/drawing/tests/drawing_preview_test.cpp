#include "editor/drawing/drawing_preview.h"

#include <gtest/gtest.h>

#include "core/excalidraw/drawing_file.h"
#include "core/excalidraw/drawing_svg.h"
#include "fs/mem_fs.h"

namespace tavrik {
namespace {

constexpr std::string_view kBlackBox =
    R"({"type":"excalidraw","elements":[{"type":"rectangle","id":"a","x":0,"y":0,"width":120,"height":80,)"
    R"("strokeColor":"#000000","backgroundColor":"#000000","fillStyle":"solid","strokeWidth":4}]})";

TEST(DrawingPreview, SvgOfTheVisibleElementsOrWhyThereIsNone) {
    for (const bool dark : {false, true}) {
        const DrawingSvg svg = drawing_preview_svg(kBlackBox, dark);
        ASSERT_EQ(svg.kind, DrawingSvg::Kind::Svg);
        EXPECT_EQ(svg.svg, drawing_to_svg(read_drawing(kBlackBox)->drawing, dark, 16.0f));
    }
    EXPECT_NE(drawing_preview_svg(kBlackBox, false).svg, drawing_preview_svg(kBlackBox, true).svg);

    // Texts with nothing to show: why, and no SVG.
    struct Case {
        std::string_view text;
        DrawingSvg::Kind kind;
    };
    const Case cases[] = {
        {"not json", DrawingSvg::Kind::Unreadable},
        {"[1, 2]", DrawingSvg::Kind::Unreadable},
        {R"({"elements":[]})", DrawingSvg::Kind::Empty},
        {R"({"elements":[{"type":"rectangle","id":"a","width":10,"height":10,"isDeleted":true}]})", DrawingSvg::Kind::Empty},
        {"  \n", DrawingSvg::Kind::Empty},
    };
    for (const Case& c : cases) {
        const DrawingSvg svg = drawing_preview_svg(c.text, false);
        EXPECT_EQ(svg.kind, c.kind) << c.text;
        EXPECT_TRUE(svg.svg.empty()) << c.text;
    }
}

// The renderer in the store's slot: a drawing file becomes a picture, dark ink on a light look
// and light ink on a dark one.
TEST(DrawingPreview, FillsTheStoresSlotAndDrawsTheDrawing) {
    set_drawing_svg_hook(drawing_preview_svg);
    MemFs fs("/vault");
    ASSERT_TRUE(fs.write("Sketch.excalidraw", kBlackBox));
    ASSERT_TRUE(fs.write("Blank.excalidraw", R"({"elements":[]})"));
    ASSERT_TRUE(fs.write("Bad.excalidraw", "{"));
    auto centre_luma = [&](bool dark) {
        set_previews_dark(dark);
        const DecodedPicture p = decode_drawing_preview(fs, "Sketch.excalidraw");
        EXPECT_EQ(p.kind, DecodedPicture::Kind::Frames) << p.message;
        if (p.frames.empty()) return -1;
        const RgbaPixels& img = p.frames[0].image;
        const std::size_t at = (std::size_t{img.height / 2} * img.width + img.width / 2) * 4;
        EXPECT_EQ(img.rgba[at + 3], 255);
        return (img.rgba[at] + img.rgba[at + 1] + img.rgba[at + 2]) / 3;
    };
    EXPECT_LT(centre_luma(false), 40);
    EXPECT_GT(centre_luma(true), 200);
    set_previews_dark(false);
    EXPECT_EQ(decode_drawing_preview(fs, "Blank.excalidraw").message, nothing_drawn_yet);
    EXPECT_EQ(decode_drawing_preview(fs, "Bad.excalidraw").message, couldnt_read_drawing);
}

}  // namespace
}  // namespace tavrik
