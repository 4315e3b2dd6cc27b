#include "editor/board/board_svg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/board/canvas_read.h"
#include "core/board/canvas_write.h"
#include "editor/board/picture_uri.h"
#include "fs/disk_fs.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

struct SvgVault {
    std::filesystem::path root;
    std::unique_ptr<DiskFs> fs;
    Theme theme = Theme::base_light();
    SvgVault() {
        root = std::filesystem::temp_directory_path() / ("tavrik-svg-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "pics");
        fs = std::make_unique<DiskFs>(root);
    }
    ~SvgVault() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void put(const std::filesystem::path& path, const std::string& bytes) const {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string svg(const char* board_text, SvgExportOptions options = {}) {
        Result<Board> board = read_canvas(board_text);
        EXPECT_TRUE(board.ok());
        return export_board_svg(*board, theme, *fs, root, root, options);
    }
};

// A 2 x 1 BMP: a red pixel and a blue one (bottom-up rows, BGR, rows padded to 4 bytes).
std::string tiny_bmp() {
    std::string b = "BM";
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 255); };
    auto u16 = [&](std::uint16_t v) { b += static_cast<char>(v & 255); b += static_cast<char>(v >> 8); };
    u32(14 + 40 + 8); u32(0); u32(14 + 40);
    u32(40); u32(2); u32(1); u16(1); u16(24); u32(0); u32(8); u32(2835); u32(2835); u32(0); u32(0);
    b += std::string("\x00\x00\xff\xff\x00\x00\x00\x00", 8);
    return b;
}

TEST(BoardSvg, SizesTheDocumentAndPaintsGroupsArrowsThenCards) {
    SvgVault v;
    const std::string empty = v.svg(R"({"nodes":[],"edges":[{"id":"e","fromNode":"a","toNode":"b"}]})");
    EXPECT_TRUE(empty.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                  "width=\"0\" height=\"0\" viewBox=\"0.0 0.0 0.0 0.0\">\n<rect x=\"0.0\" y=\"0.0\" "
                                  "width=\"0.0\" height=\"0.0\" fill=\"#"))
        << empty;
    EXPECT_TRUE(empty.ends_with("\"/>\n</svg>\n"));
    const std::string one = v.svg(R"({"nodes":[{"id":"a","type":"text","text":"x","x":100,"y":50,"width":200,"height":80}]})",
                                  {{}, false});
    EXPECT_TRUE(one.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                "width=\"280\" height=\"160\" viewBox=\"60.0 10.0 280.0 160.0\">\n<rect x=\"100.0\""))
        << one;
    const std::string all = v.svg(R"({"nodes":[
        {"id":"a","type":"text","text":"# Title\n- **bold** item","x":0,"y":0,"width":200,"height":100,"color":"4"},
        {"id":"g","type":"group","x":-20,"y":-20,"width":600,"height":200},
        {"id":"b","type":"file","file":"Notes/Plan.md","x":300,"y":0,"width":200,"height":100}],
      "edges":[{"id":"e","fromNode":"a","toNode":"b","fromEnd":"arrow","label":"Say \"hi\" & 'bye'",
                "styleAttributes":{"path":"long-dashed","pathfindingMethod":"a-star"}},
               {"id":"gone","fromNode":"a","toNode":"nobody"}]})");
    const std::size_t group = all.find(">Group</text>"), line = all.find("<polyline"), card = all.find(">Title</text>");
    ASSERT_NE(group, std::string::npos);
    ASSERT_NE(line, std::string::npos);
    ASSERT_NE(card, std::string::npos);
    EXPECT_LT(group, line);
    EXPECT_LT(line, card);
    EXPECT_EQ(all.find("<polyline", line + 1), std::string::npos);  // the arrow to a missing card is left out
    EXPECT_NE(all.find("stroke-dasharray=\"7.0 5.0\""), std::string::npos);
    EXPECT_NE(all.find("font-size=\"19.0\" font-weight=\"700\""), std::string::npos);
    EXPECT_NE(all.find(">• bold item</text>"), std::string::npos);
    EXPECT_NE(all.find(">Say &quot;hi&quot; &amp; 'bye'</text>"), std::string::npos);
    EXPECT_NE(all.find(">Plan</text>"), std::string::npos);     // the caption
    EXPECT_NE(all.find(">Plan.md</text>"), std::string::npos);  // the name inside
    EXPECT_NE(all.find("stroke-width=\"1.5\""), std::string::npos);  // the coloured card's frame
    std::size_t heads = 0;
    for (std::size_t at = 0; (at = all.find("<polygon", at)) != std::string::npos; ++at) ++heads;
    EXPECT_EQ(heads, 2u);  // both ends of the arrow
}

TEST(BoardSvg, HostileTextsStayWellFormedXml) {
    SvgVault v;
    const std::string svg = v.svg(
        R"({"nodes":[{"id":"a","type":"text","text":"<script>&\u0001\u0008\u001f ]]> \"'","x":0,"y":0,"width":200,"height":100},)"
        R"({"id":"b","type":"link","url":"javascript:alert(1)\"/><x a=\"","x":300,"y":0,"width":200,"height":100},)"
        R"({"id":"c","type":"<evil>","x":0,"y":300,"width":200,"height":100}]})");
    EXPECT_EQ(svg.find('\x01'), std::string::npos);
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    EXPECT_EQ(svg.find("<x "), std::string::npos);
    const std::filesystem::path file = v.root / "out.svg";
    v.put(file, svg);
    // xmllint (libxml2-utils) is one of the packages scripts/setup installs.
    const std::string command = "xmllint --noout '" + file.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << svg;
}

TEST(BoardSvg, PicturesComeOnlyFromInsideTheVault) {
    SvgVault v;
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
    v.put(v.root / "pics" / "my shot.PNG", png);
    v.put(v.root / "pics" / "two.bmp", tiny_bmp());
    v.put(v.root / ".png", png);
    const std::filesystem::path outside = v.root.parent_path() / ("tavrik-outside-" + std::to_string(::getpid()) + ".png");
    v.put(outside, png);
    std::optional<FileNameIndex> names;
    auto uri = [&](std::string_view target) { return picture_data_uri(target, *v.fs, v.root, std::nullopt, names); };
    EXPECT_EQ(uri("pics/my%20shot.PNG"), "data:image/png;base64," + encode_base64(png));
    EXPECT_EQ(uri("my shot.PNG"), "data:image/png;base64," + encode_base64(png));  // found by its name
    EXPECT_TRUE(names);
    const std::optional<std::string> bmp = uri("pics/two.bmp");
    ASSERT_TRUE(bmp);
    EXPECT_TRUE(bmp->starts_with("data:image/png;base64,iVBORw0KGgo")) << *bmp;  // a PNG now
    EXPECT_FALSE(uri(".png"));
    EXPECT_FALSE(uri(outside.string()));                           // absolute, outside the vault
    EXPECT_FALSE(uri("../" + outside.filename().string()));        // relative, outside the vault
    EXPECT_FALSE(uri((v.root / "pics" / "none.png").string()));    // absolute and missing: no name lookup
    EXPECT_TRUE(uri((v.root / "pics" / "two.bmp").string()));      // absolute inside the vault
    v.put(v.root / "big.png", std::string(kMaxEmbeddedPictureBytes + 1, 'x'));
    EXPECT_FALSE(uri("big.png"));
    std::filesystem::remove(outside);

    const std::string svg = v.svg(R"({"nodes":[{"id":"a","type":"text","text":"Look\n![[pics/two.bmp]]","x":0,"y":0,"width":200,"height":100},)"
                                  R"({"id":"b","type":"file","file":"../outside.png","x":300,"y":0,"width":200,"height":100}]})");
    EXPECT_NE(svg.find("<image x=\"1.0\" y=\"1.0\" width=\"198.0\" height=\"98.0\" preserveAspectRatio=\"xMidYMid meet\" "
                       "xlink:href=\"data:image/png;base64,"),
              std::string::npos);
    EXPECT_EQ(svg.find(">Look</text>"), std::string::npos);
    EXPECT_NE(svg.find(">outside.png</text>"), std::string::npos);  // a path outside embeds nothing

    EXPECT_EQ(encode_base64(""), "");
    EXPECT_EQ(encode_base64("abc"), "YWJj");
    EXPECT_EQ(encode_base64("abcd"), "YWJjZA==");
    EXPECT_EQ(encode_base64("abcde"), "YWJjZGU=");
}

// A 1 x 1 magenta AVIF picture, as avifenc writes it.
std::string tiny_avif() {
    return std::string(
        "\x00\x00\x00\x20\x66\x74\x79\x70\x61\x76\x69\x66\x00\x00\x00\x00\x61\x76\x69\x66\x6d\x69\x66\x31"
        "\x6d\x69\x61\x66\x4d\x41\x31\x41\x00\x00\x00\xf2\x6d\x65\x74\x61\x00\x00\x00\x00\x00\x00\x00\x28"
        "\x68\x64\x6c\x72\x00\x00\x00\x00\x00\x00\x00\x00\x70\x69\x63\x74\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x6c\x69\x62\x61\x76\x69\x66\x00\x00\x00\x00\x0e\x70\x69\x74\x6d\x00\x00\x00\x00"
        "\x00\x01\x00\x00\x00\x1e\x69\x6c\x6f\x63\x00\x00\x00\x00\x44\x00\x00\x01\x00\x01\x00\x00\x00\x01"
        "\x00\x00\x01\x1a\x00\x00\x00\x3a\x00\x00\x00\x28\x69\x69\x6e\x66\x00\x00\x00\x00\x00\x01\x00\x00"
        "\x00\x1a\x69\x6e\x66\x65\x02\x00\x00\x00\x00\x01\x00\x00\x61\x76\x30\x31\x43\x6f\x6c\x6f\x72\x00"
        "\x00\x00\x00\x6a\x69\x70\x72\x70\x00\x00\x00\x4b\x69\x70\x63\x6f\x00\x00\x00\x14\x69\x73\x70\x65"
        "\x00\x00\x00\x00\x00\x00\x00\x8c\x00\x00\x00\x46\x00\x00\x00\x10\x70\x69\x78\x69\x00\x00\x00\x00"
        "\x03\x08\x08\x08\x00\x00\x00\x0c\x61\x76\x31\x43\x81\x20\x00\x00\x00\x00\x00\x13\x63\x6f\x6c\x72"
        "\x6e\x63\x6c\x78\x00\x01\x00\x0d\x00\x06\x80\x00\x00\x00\x17\x69\x70\x6d\x61\x00\x00\x00\x00\x00"
        "\x00\x00\x01\x00\x01\x04\x01\x02\x83\x04\x00\x00\x00\x42\x6d\x64\x61\x74\x12\x00\x0a\x09\x38\x1d"
        "\xa2\xe2\xb0\x80\x86\x83\x48\x32\x2b\x11\x90\x01\x86\x18\x61\x00\xc1\xb6\x3f\x65\x7d\xa4\x43\x8a"
        "\x59\x09\x9b\x33\xd5\xbd\xa7\x8b\xf8\xa9\xf9\xe8\x94\x95\x5f\x13\x50\xe7\x4f\x26\xa4\x4b\x41\x39"
        "\x75\x2f\x46\x40",
        340);
}

TEST(BoardSvg, AvifPicturesAreEmbeddedAsPng) {
    SvgVault v;
    v.put(v.root / "pics" / "m.avif", tiny_avif());
    v.put(v.root / "pics" / "broken.avif", tiny_avif().substr(0, 120));
    std::optional<FileNameIndex> names;
    const std::optional<std::string> uri = picture_data_uri("pics/m.avif", *v.fs, v.root, std::nullopt, names);
    ASSERT_TRUE(uri);
    EXPECT_TRUE(uri->starts_with("data:image/png;base64,iVBORw0KGgo")) << *uri;
    EXPECT_FALSE(picture_data_uri("pics/broken.avif", *v.fs, v.root, std::nullopt, names));
    const std::string svg = v.svg(R"({"nodes":[{"id":"a","type":"file","file":"pics/broken.avif","x":0,"y":0,"width":200,"height":100}]})");
    EXPECT_EQ(svg.find("<image"), std::string::npos);
    EXPECT_NE(svg.find(">broken.avif</text>"), std::string::npos);
}

TEST(BoardSvg, PreviewIsTheWholeBoardInTheBuiltInLightOrDarkTheme) {
    SvgVault v;
    const std::string board = R"({"nodes":[{"id":"a","type":"text","text":"![[two.bmp]]","x":0,"y":0,"width":200,"height":100},)"
                              R"({"id":"b","type":"text","text":"Plan","x":300,"y":0,"width":200,"height":100}]})";
    v.put(v.root / "maps" / "Plan.canvas", board);
    v.put(v.root / "maps" / "two.bmp", tiny_bmp());  // beside the board, not at the vault root
    const Result<Board> read = read_canvas(board);
    ASSERT_TRUE(read.ok());
    for (const bool dark : {false, true}) {
        const std::optional<std::string> svg = board_preview_svg(*v.fs, "maps/Plan.canvas", dark);
        ASSERT_TRUE(svg) << dark;
        EXPECT_EQ(*svg, export_board_svg(*read, dark ? midnight_theme() : paper_theme(), *v.fs, v.root, v.root / "maps", {}));
        EXPECT_NE(svg->find("<image"), std::string::npos);
    }
    EXPECT_NE(board_preview_svg(*v.fs, "maps/Plan.canvas", false), board_preview_svg(*v.fs, "maps/Plan.canvas", true));

    v.put(v.root / "Empty.canvas", R"({"nodes":[],"edges":[]})");
    v.put(v.root / "Bad.canvas", "not a board");
    v.put(v.root / "Latin.canvas", "{\"nodes\":[{\"id\":\"\xe9\",\"type\":\"text\",\"text\":\"x\"}]}");
    for (const char* none : {"Empty.canvas", "Bad.canvas", "Latin.canvas", "Missing.canvas"})
        EXPECT_FALSE(board_preview_svg(*v.fs, none, false)) << none;
}

TEST(BoardSvg, SelectionCanvasCarriesTheCardsArrowsBetweenThemAndTheFilesKeys) {
    Result<Board> board = read_canvas(R"({"nodes":[{"id":"a","type":"text","text":"A"},{"id":"b","type":"text","text":"B"},)"
                                      R"({"id":"c","type":"text","text":"C"}],"edges":[{"id":"ab","fromNode":"a","toNode":"b"},)"
                                      R"({"id":"bc","fromNode":"b","toNode":"c"}],"theirs":[1,2]})");
    ASSERT_TRUE(board.ok());
    EXPECT_EQ(board_selection_canvas(*board, {}), write_canvas(*board));
    Result<Board> part = read_canvas(board_selection_canvas(*board, {"b", "a"}));
    ASSERT_TRUE(part.ok());
    ASSERT_EQ(part->nodes.size(), 2u);
    EXPECT_EQ(part->nodes[0].id, "a");
    ASSERT_EQ(part->edges.size(), 1u);
    EXPECT_EQ(part->edges[0].id, "ab");
    EXPECT_EQ(part->extra, board->extra);
}

}  // namespace
}  // namespace tavrik
