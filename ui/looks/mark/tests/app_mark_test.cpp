#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "shared/private_temp_dir.h"
#include "shared/tests/outside_tools.h"
#include "ui/kit/paint/icon_svg.h"
#include "ui/looks/mark/app_mark.h"
#include "ui/looks/mark/icon_assets.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

bool have(const char* tool) { return !run(std::string("command -v ") + tool).empty(); }

std::uint8_t alpha(const RgbaPixels& px, std::uint32_t x, std::uint32_t y) { return px.rgba[(y * px.width + x) * 4 + 3]; }

TEST(AppMark, FormsLettersAndCorners) {
    EXPECT_EQ(render_app_mark(0, true), std::nullopt);
    const std::optional<RgbaPixels> full = render_app_mark(1024, true);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width, 1024u);
    for (auto [x, y] : {std::pair{0u, 0u}, std::pair{1023u, 0u}, std::pair{0u, 1023u}, std::pair{1023u, 1023u}})
        EXPECT_EQ(alpha(*full, x, y), 0) << x << "," << y;
    // The square's colour in straight alpha where nothing covers it.
    const std::uint8_t* p = &full->rgba[(300u * 1024 + 160) * 4];
    EXPECT_EQ(p[3], 255);
    EXPECT_NEAR(p[0], 0xa7, 1);
    EXPECT_NEAR(p[1], 0x8b, 1);
    EXPECT_NEAR(p[2], 0xfa, 1);

    const std::optional<RgbaPixels> small = render_app_mark(16, false);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 16u);
    EXPECT_EQ(alpha(*small, 0, 0), 0);
    EXPECT_GT(alpha(*small, 8, 8), 200);

    Result<std::string> png = render_app_mark_png(true);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->substr(1, 3), "PNG");
    EXPECT_EQ(png->substr(16, 8), std::string("\0\0\4\0\0\0\4\0", 8));  // 1024 by 1024

    EXPECT_NE(mark_letter(std::nullopt, "#19191d").find("<path"), std::string::npos);
    const std::string text = mark_letter(std::string("A&B \"Sans\" <x>"), "#19191d");
    EXPECT_NE(text.find("font-family=\"A&amp;B &quot;Sans&quot; &lt;x>\""), std::string::npos) << text;
    // Both letter forms and an odd family name still draw.
    for (const std::optional<std::string>& family : {std::optional<std::string>(), std::optional<std::string>("A&B \"Sans\" <x>")})
        EXPECT_TRUE(render_svg(app_mark_svg(family, true), 64, 64, 64 / 1024.0)) << family.value_or("path");
}

TEST(AppMark, IconFilesPassTheirOwnTools) {
    const fs::path dir = private_temp_dir("icon-assets").value();
    Result<std::vector<fs::path>> written = write_icon_assets(dir);
    ASSERT_TRUE(written) << written.error();
    std::vector<std::string> names;
    for (const fs::path& p : *written) names.push_back(fs::relative(p, dir).string());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "tavrik.icns", "tavrik.ico", "hicolor/16x16/apps/tavrik.png", "hicolor/24x24/apps/tavrik.png",
                         "hicolor/32x32/apps/tavrik.png", "hicolor/48x48/apps/tavrik.png", "hicolor/64x64/apps/tavrik.png",
                         "hicolor/128x128/apps/tavrik.png", "hicolor/256x256/apps/tavrik.png",
                         "hicolor/512x512/apps/tavrik.png", "tavrik.png", "tavrik-macos.png",
                         "tavrik.icon/Assets/t-light.png", "tavrik.icon/Assets/t-dark.png", "tavrik.icon/icon.json",
                         "dmg-background.png"}));

    if (!have("pngcheck")) TAVRIK_MISSING_TOOL("pngcheck is missing");
    for (const char* png : {"tavrik.png", "tavrik-macos.png", "dmg-background.png", "hicolor/16x16/apps/tavrik.png",
                            "tavrik.icon/Assets/t-light.png"}) {
        const std::string out = run("pngcheck '" + (dir / png).string() + "'");
        EXPECT_NE(out.find("OK"), std::string::npos) << out;
    }
    EXPECT_NE(run("pngcheck '" + (dir / "tavrik.png").string() + "'").find("1024x1024, 32-bit RGB+alpha"), std::string::npos);
    EXPECT_NE(run("pngcheck '" + (dir / "dmg-background.png").string() + "'").find("660x420"), std::string::npos);

    if (!have("icotool")) TAVRIK_MISSING_TOOL("icotool (icoutils) is missing");
    const std::string ico = run("icotool -l '" + (dir / "tavrik.ico").string() + "'");
    for (const char* size : {"16", "24", "32", "48", "64", "128", "256"})
        EXPECT_NE(ico.find(std::string("--width=") + size + " --height=" + size), std::string::npos) << ico;
    const std::string raw = run("od -An -tu1 -j6 -N2 '" + (dir / "tavrik.ico").string() + "'");
    EXPECT_NE(raw.find("16  16"), std::string::npos) << raw;

    if (!have("icns2png")) TAVRIK_MISSING_TOOL("icns2png (icnsutils) is missing");
    const std::string icns = run("icns2png -l '" + (dir / "tavrik.icns").string() + "'");
    for (const char* type : {"ic07", "ic08", "ic09", "ic10", "ic11", "ic12", "ic13", "ic14"})
        EXPECT_NE(icns.find(type), std::string::npos) << icns;
    fs::remove_all(dir);
}

TEST(AppMark, FileFormatsByteForByte) {
    const std::vector<SizedPng> pictures = {{16, "AAAA"}, {256, "BBBBBB"}};
    const std::string ico = ico_file(pictures);
    ASSERT_EQ(ico.size(), 6u + 32 + 10);
    EXPECT_EQ(ico.substr(0, 6), std::string("\0\0\1\0\2\0", 6));
    EXPECT_EQ(static_cast<unsigned char>(ico[6]), 16);
    EXPECT_EQ(static_cast<unsigned char>(ico[22]), 0);  // 256 written as 0
    EXPECT_EQ(static_cast<unsigned char>(ico[18]), 38);  // first data offset: 6 + 2 x 16
    EXPECT_EQ(static_cast<unsigned char>(ico[34]), 42);
    const std::string icns = icns_file({{128, "PNG1"}, {32, "P2"}, {1000, "unused"}});
    EXPECT_EQ(icns, std::string("icns\0\0\0\x1e", 8) + "ic07" + std::string("\0\0\0\x0c", 4) + "PNG1" + "ic11" +
                        std::string("\0\0\0\x0a", 4) + "P2");
    EXPECT_NE(icon_bundle_json().find("\"solid\" : \"srgb:0.65490,0.54510,0.98039,1.00000\""), std::string::npos);
}

TEST(AppMark, AFolderThatCannotBeMadeStopsTheWriting) {
    const fs::path dir = private_temp_dir("icon-assets").value();
    std::FILE* f = std::fopen((dir / "taken").c_str(), "w");
    std::fclose(f);
    std::vector<fs::path> written;
    Result<void> r = write_output(written, dir / "taken" / "inside" / "x.png", "x");
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
    EXPECT_TRUE(written.empty());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tavrik
