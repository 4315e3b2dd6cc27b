#include "core/excalidraw/drawing_svg.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/excalidraw/drawing_file.h"
#include "core/json/tests/json_oracle.h"
#include "shared/private_temp_dir.h"
#include "shared/tests/outside_tools.h"

namespace tavrik {
namespace {

const std::string kNs = "http://www.w3.org/2000/svg";

Drawing one(DrawingElement e) {
    Drawing d;
    d.elements.push_back(std::move(e));
    return d;
}

DrawingElement plain_rectangle() {
    DrawingElement e;
    e.id = "r";
    e.width = 100;
    e.height = 50;
    e.roughness = 0;
    return e;
}

DrawingElement text_element(std::string text) {
    DrawingElement e;
    e.kind = ElementKind::text;
    e.width = 20;
    e.height = 25;
    e.text = std::move(text);
    e.fontFamily = 5;
    return e;
}

TEST(DrawingSvg, TheDocumentVectors) {
    EXPECT_EQ(drawing_to_svg(Drawing{}, false, 16), "<svg xmlns=\"" + kNs + "\" width=\"1\" height=\"1\"/>");
    DrawingElement gone = plain_rectangle();
    gone.isDeleted = true;
    EXPECT_EQ(drawing_to_svg(one(gone), false, 16), "<svg xmlns=\"" + kNs + "\" width=\"1\" height=\"1\"/>");
    const std::string path = R"(<path d="M0.0 0.0 L100.0 0.0 L100.0 50.0 L0.0 50.0 L0.0 0.0" fill="none" stroke="#1e1e1e" )"
                             R"(stroke-width="2.0" stroke-linecap="round" stroke-linejoin="round" opacity="1.00")";
    EXPECT_EQ(drawing_to_svg(one(plain_rectangle()), false, 16),
              "<svg xmlns=\"" + kNs + R"(" width="132" height="82" viewBox="-16.0 -16.0 132.0 82.0">)" + path + "/></svg>");
    EXPECT_NE(drawing_to_svg(one(plain_rectangle()), true, 16).find(R"(stroke="#d3d3d3")"), std::string::npos);
    DrawingElement dashed = plain_rectangle();
    dashed.strokeStyle = "dashed";
    EXPECT_TRUE(drawing_to_svg(one(dashed), false, 16).ends_with(R"( stroke-dasharray="10.0 10.0"/></svg>)"));
    dashed.strokeStyle = "dotted";
    EXPECT_TRUE(drawing_to_svg(one(dashed), false, 16).ends_with(R"( stroke-dasharray="1.5 8.0"/></svg>)"));
    DrawingElement wide = plain_rectangle();
    wide.width = 131.5f - 32.0f;
    EXPECT_NE(drawing_to_svg(one(wide), false, 16).find(R"(width="132" height="82" viewBox="-16.0 -16.0 131.5 82.0")"),
              std::string::npos);
}

TEST(DrawingSvg, TextsAndPictures) {
    const std::string svg = drawing_to_svg(one(text_element("a<b")), false, 0);
    EXPECT_NE(svg.find(R"(<text x="0.0" y="20.0" font-size="20.0" font-family="sans-serif" text-anchor="start" )"
                       R"(fill="#1e1e1e" opacity="1.00">a&lt;b</text>)"),
              std::string::npos);
    EXPECT_NE(drawing_to_svg(one(text_element("a\nb")), false, 0).find(R"(y="45.0")"), std::string::npos);
    DrawingElement mono = text_element("x");
    mono.fontFamily = 3;
    mono.textAlign = "right";
    const std::string right = drawing_to_svg(one(mono), false, 0);
    EXPECT_NE(right.find(R"(<text x="20.0")"), std::string::npos);
    EXPECT_NE(right.find(R"(font-family="monospace" text-anchor="end")"), std::string::npos);
    EXPECT_NE(drawing_to_svg(one(text_element("\"&'")), false, 0).find(">&quot;&amp;'</text>"), std::string::npos);
    EXPECT_EQ(drawing_to_svg(one(text_element("")), false, 0).find("<text"), std::string::npos);
    DrawingElement pic = plain_rectangle();
    pic.kind = ElementKind::image;
    EXPECT_NE(drawing_to_svg(one(pic), false, 0).find(R"(<rect x="0.0" y="0.0" width="100.0" height="50.0" fill="none" )"
                                                      R"(stroke="#868e96" stroke-dasharray="4 4"/>)"),
              std::string::npos);
    EXPECT_EQ(escape_xml_text("a\x01\x1f\t\xef\xbf\xbe" "b"), "a\tb");
}

bool have_tool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

// The RGB of pixels of a PNG that rsvg-convert wrote, decoded by Python's zlib.
std::optional<std::string> pixels(const std::filesystem::path& png, const std::string& points) {
    const std::string script =
        "import struct, sys, zlib\n"
        "lines = open(sys.argv[1]).read().split('\\n', 1)\n"
        "data = open(lines[0], 'rb').read()\n"
        "pos, idat, w, h = 8, b'', 0, 0\n"
        "while pos < len(data):\n"
        "    n, kind = struct.unpack('>I4s', data[pos:pos+8])\n"
        "    body = data[pos+8:pos+8+n]\n"
        "    if kind == b'IHDR': w, h = struct.unpack('>II', body[:8]); bpp = 4 if body[9] == 6 else 3\n"
        "    if kind == b'IDAT': idat += body\n"
        "    pos += 12 + n\n"
        "raw, stride, rows = zlib.decompress(idat), w * bpp, []\n"
        "prev = bytearray(stride)\n"
        "for y in range(h):\n"
        "    f, line = raw[y*(stride+1)], bytearray(raw[y*(stride+1)+1:(y+1)*(stride+1)])\n"
        "    for i in range(stride):\n"
        "        a = line[i-bpp] if i >= bpp else 0; b = prev[i]; c = prev[i-bpp] if i >= bpp else 0\n"
        "        if f == 1: line[i] = (line[i] + a) & 255\n"
        "        elif f == 2: line[i] = (line[i] + b) & 255\n"
        "        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255\n"
        "        elif f == 4:\n"
        "            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)\n"
        "            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255\n"
        "    rows.append(line); prev = line\n"
        "for pair in lines[1].split():\n"
        "    x, y = map(int, pair.split(','))\n"
        "    print(''.join('%02x' % v for v in rows[y][x*bpp:x*bpp+3]))\n";
    return json_oracle::run_python(script, png.string() + "\n" + points);
}

class SvgRendering : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_tool("xmllint") || !have_tool("rsvg-convert") || !json_oracle::have_python())
            TAVRIK_MISSING_TOOL("xmllint, rsvg-convert and python3 check the SVG");
        Result<std::filesystem::path> made = private_temp_dir("tavrik-drawing-svg");
        ASSERT_TRUE(made.ok());
        dir_ = *made;
    }
    void TearDown() override {
        if (dir_) std::filesystem::remove_all(*dir_);
    }
    bool well_formed(const std::string& svg) {
        const std::filesystem::path file = *dir_ / "drawing.svg";
        std::ofstream(file, std::ios::binary) << svg;
        return std::system(("xmllint --noout '" + file.string() + "' 2>/dev/null").c_str()) == 0;
    }
    // Renders at scale 1 on white and reads the RGB of the pixels at the points ("x,y" separated by spaces).
    std::vector<std::string> render(const std::string& svg, const std::string& points) {
        const std::filesystem::path file = *dir_ / "drawing.svg";
        std::ofstream(file, std::ios::binary) << svg;
        const std::string command = "rsvg-convert -b white -o '" + (*dir_ / "rendered.png").string() + "' '" + file.string() + "'";
        if (std::system(command.c_str()) != 0) return {};
        std::optional<std::string> out = pixels(*dir_ / "rendered.png", points);
        std::vector<std::string> px;
        if (!out) return px;
        std::istringstream in(*out);
        for (std::string s; in >> s;) px.push_back(s);
        return px;
    }
    std::optional<std::filesystem::path> dir_;
};

TEST_F(SvgRendering, HostileTextsAndColoursStayWellFormed) {
    Drawing d;
    for (const char* hostile : {"</text><script>x</script>", "\"'&<>", "\x01\x02\x0b\x1f", "]]>", "\xef\xbf\xbf"}) {
        DrawingElement t = text_element(hostile);
        t.strokeColor = hostile;
        d.elements.push_back(t);
        DrawingElement r = plain_rectangle();
        r.backgroundColor = hostile;
        r.strokeColor = std::string("#000\" onload=\"") + hostile;
        d.elements.push_back(r);
    }
    EXPECT_TRUE(well_formed(drawing_to_svg(d, false, 16)));
    EXPECT_TRUE(well_formed(drawing_to_svg(d, true, 16)));
    for (const char* kind : {"rectangle", "diamond", "ellipse", "arrow", "line", "freedraw", "text", "image", "star"}) {
        const std::string text = std::string(R"({"elements":[{"type":")") + kind +
                                 R"(","width":40,"height":30,"points":[[0,0],[40,30],[0,30]],"endArrowhead":"dot",)"
                                 R"("startArrowhead":"bar","backgroundColor":"#ffc9c9","fillStyle":"cross-hatch","angle":0.4,"text":"Hi"}]})";
        EXPECT_TRUE(well_formed(drawing_to_svg(read_drawing(text)->drawing, false, 16))) << kind;
    }
}

TEST_F(SvgRendering, PixelsShowOutlineFillGapsAndText) {
    // A solid box with a thick outline, light and dark, and a hatched box beside it.
    DrawingElement solid = plain_rectangle();
    solid.strokeWidth = 4;
    solid.strokeColor = "#1e1e1e";
    solid.backgroundColor = "#ff0000";
    DrawingElement hatch = plain_rectangle();
    hatch.x = 120;
    hatch.backgroundColor = "#0000ff";
    hatch.fillStyle = "hachure";
    hatch.strokeWidth = 1;
    Drawing d;
    d.elements = {solid, hatch};
    // Margin 16: drawing (x, y) is pixel (x + 16, y + 16).
    const std::vector<std::string> light = render(drawing_to_svg(d, false, 16), "16,40 66,41 142,41 143,41 144,41 145,41");
    ASSERT_EQ(light.size(), 6u);
    EXPECT_EQ(light[0], "1e1e1e");  // on the left edge
    EXPECT_EQ(light[1], "ff0000");  // inside the solid fill
    int blue = 0, white = 0;
    for (std::size_t i = 2; i < 6; ++i) {
        blue += light[i] != "ffffff";
        white += light[i] == "ffffff";
    }
    EXPECT_GT(blue, 0);  // hachure lines with gaps between them
    EXPECT_GT(white, 0);
    const std::vector<std::string> dark = render(drawing_to_svg(d, true, 16), "16,40");
    ASSERT_EQ(dark.size(), 1u);
    EXPECT_EQ(dark[0], "d3d3d3");

    Drawing words;
    DrawingElement t = text_element("MMMM");
    t.fontSize = 40;
    t.width = 200;
    t.height = 60;
    t.strokeColor = "#000000";
    words.elements = {t};
    std::string row;
    for (int x = 0; x < 60; x += 2) row += std::to_string(x) + ",30 ";
    const std::vector<std::string> ink = render(drawing_to_svg(words, false, 0), row);
    EXPECT_TRUE(std::any_of(ink.begin(), ink.end(), [](const std::string& p) { return p != "ffffff"; }));
}

}  // namespace
}  // namespace tavrik
