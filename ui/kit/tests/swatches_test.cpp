#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "shared/tests/outside_tools.h"
#include "ui/kit/swatches.h"

namespace tavrik {
namespace {
namespace fs = std::filesystem;

std::vector<std::uint8_t> flat(std::size_t n, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    std::vector<std::uint8_t> px;
    px.reserve(n * 4);
    for (std::size_t i = 0; i < n; ++i) px.insert(px.end(), {r, g, b, a});
    return px;
}

TEST(PictureSwatches, EmptyAndTransparentPicturesHaveNone) {
    EXPECT_TRUE(extract_swatches({}).colours.empty());
    const Swatches clear = extract_swatches(flat(100, 255, 0, 0, 127));
    EXPECT_TRUE(clear.colours.empty());
    EXPECT_FALSE(clear.accent);
    // Alpha 128 counts.
    EXPECT_EQ(extract_swatches(flat(100, 255, 0, 0, 128)).colours.size(), 1u);
}

TEST(PictureSwatches, FlatColourIsOneSwatchAndAnAccentOnlyWhenColourful) {
    const Swatches red = extract_swatches(flat(500, 220, 40, 40));
    ASSERT_EQ(red.colours.size(), 1u);
    EXPECT_EQ(red.colours[0].share, 1.0f);
    EXPECT_EQ(red.colours[0].colour, (SwatchColor{220, 40, 40, 255}));
    EXPECT_EQ(red.accent, (SwatchColor{220, 40, 40, 255}));
    const Swatches grey = extract_swatches(flat(500, 128, 128, 128));
    ASSERT_EQ(grey.colours.size(), 1u);
    EXPECT_EQ(grey.colours[0].colour, (SwatchColor{128, 128, 128, 255}));
    EXPECT_FALSE(grey.accent);
}

TEST(PictureSwatches, SamplingStepsThroughLargePictures) {
    // 8192 pixels sample every second one from the first: odd pixels are transparent, so
    // only the even ones (all blue) count.
    std::vector<std::uint8_t> px;
    for (int i = 0; i < 8192; ++i) {
        if (i % 2 == 0)
            px.insert(px.end(), {0, 0, 255, 255});
        else
            px.insert(px.end(), {255, 0, 0, 255});
    }
    const Swatches s = extract_swatches(px);
    ASSERT_EQ(s.colours.size(), 1u);
    EXPECT_EQ(s.colours[0].colour, (SwatchColor{0, 0, 255, 255}));
    // 4095 pixels sample every one: both colours appear.
    std::vector<std::uint8_t> small(px.begin(), px.begin() + 4095 * 4);
    EXPECT_EQ(extract_swatches(small).colours.size(), 2u);
}

TEST(PictureSwatches, SmallSaturatedAreaIsTheAccentBehindALargeGrey) {
    std::vector<std::uint8_t> px = flat(970, 120, 120, 125);
    const std::vector<std::uint8_t> pink = flat(30, 240, 40, 160);
    px.insert(px.end(), pink.begin(), pink.end());
    const Swatches s = extract_swatches(px);
    ASSERT_GE(s.colours.size(), 2u);
    EXPECT_EQ(s.colours[0].colour, (SwatchColor{120, 120, 125, 255}));
    EXPECT_EQ(s.accent, (SwatchColor{240, 40, 160, 255}));
}

TEST(PictureSwatches, AtMostFiveColoursWhoseSharesAddUpToOne) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < 20000; ++i)
        px.insert(px.end(), {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 91),
                             static_cast<std::uint8_t>(i * 13), 255});
    const Swatches s = extract_swatches(px);
    ASSERT_EQ(s.colours.size(), 5u);
    float total = 0;
    for (std::size_t i = 0; i < s.colours.size(); ++i) {
        total += s.colours[i].share;
        if (i) {
            EXPECT_GE(s.colours[i - 1].share, s.colours[i].share);
        }
    }
    EXPECT_NEAR(total, 1.0f, 1e-5f);
    // Deterministic.
    const Swatches again = extract_swatches(px);
    for (std::size_t i = 0; i < s.colours.size(); ++i) EXPECT_EQ(again.colours[i].colour, s.colours[i].colour);
}

TEST(PictureSwatches, OklabAgreesWithCulori) {
    const fs::path modules = fs::path(TAVRIK_SOURCE_DIR) / "third_party/npm/node_modules";
    if (std::system("node --version > /dev/null 2>&1") != 0 || !fs::exists(modules / "culori"))
        TAVRIK_MISSING_TOOL("node or npm culori is missing: run scripts/setup");
    std::vector<std::array<int, 3>> colours;
    for (int r = 0; r < 256; r += 51)
        for (int g = 0; g < 256; g += 85)
            for (int b = 0; b < 256; b += 64) colours.push_back({r, g, b});
    colours.push_back({5, 9, 10});  // the linear part of the sRGB curve
    const fs::path input = fs::temp_directory_path() / ("tavrik-oklab-" + std::to_string(::getpid()));
    {
        std::ofstream out(input);
        for (const auto& c : colours) out << c[0] << ' ' << c[1] << ' ' << c[2] << '\n';
    }
    const std::string cmd = "node '" + (fs::path(TAVRIK_SOURCE_DIR) / "ui/kit/theme/tests/data/culori_oracle.cjs").string() +
                            "' '" + modules.string() + "' oklab < '" + input.string() + "'";
    std::FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::size_t i = 0;
    float l, a, b;
    while (std::fscanf(pipe, "%f %f %f", &l, &a, &b) == 3) {
        ASSERT_LT(i, colours.size());
        auto channel = [&](int k) { return srgb_byte_to_linear(static_cast<std::uint8_t>(colours[i][k])); };
        const Oklab ours = oklab_linear(channel(0), channel(1), channel(2));
        EXPECT_NEAR(ours.l, l, 2e-4f) << i;
        EXPECT_NEAR(ours.a, a, 2e-4f) << i;
        EXPECT_NEAR(ours.b, b, 2e-4f) << i;
        ++i;
    }
    pclose(pipe);
    fs::remove(input);
    EXPECT_EQ(i, colours.size());
}

// Clusters by hand: L, a, b and the linear sums of `count` pixels all of one linear grey `v`.
PictureCluster cluster(float l, float a, float b, float v, std::uint64_t count) {
    const double n = static_cast<double>(count);
    return PictureCluster{Oklab{l, a, b}, v * n, v * n, v * n, count};
}

TEST(PictureSwatches, ColoursAreTheMeanInSrgbAndTheAccentNeedsShareAndChroma) {
    // Linear 0.0031308 is the edge of the straight part of the sRGB curve; 0.5 lies on the power part.
    const std::vector<PictureCluster> clusters = {cluster(0.5f, 0.0f, 0.0f, 0.0f, 50),
                                                  cluster(0.5f, 0.1f, 0.0f, 0.0031308f, 30),
                                                  cluster(0.5f, 0.0f, 0.1f, 0.5f, 20)};
    const std::vector<ColourSwatch> colours = swatch_colors(clusters, 100);
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0].colour, (SwatchColor{0, 0, 0, 255}));
    EXPECT_EQ(colours[1].colour, (SwatchColor{10, 10, 10, 255}));    // 0.0031308 × 12.92 × 255 = 10.3
    EXPECT_EQ(colours[2].colour, (SwatchColor{188, 188, 188, 255}));  // (1.055 × 0.5^(1/2.4) − 0.055) × 255 = 187.5
    EXPECT_FLOAT_EQ(colours[1].share, 0.3f);

    // Equal scores: the later cluster wins.
    EXPECT_EQ(accent_swatch(clusters, 100, std::nullopt), colours[1].colour) << "0.5 × 0.1 × √0.3 beats √0.2";
    const std::vector<PictureCluster> tie = {clusters[1], cluster(0.5f, 0.0f, 0.1f, 0.5f, 30)};
    EXPECT_EQ(accent_swatch(tie, 100, std::nullopt), (SwatchColor{188, 188, 188, 255}));

    const SwatchColor start{1, 2, 3, 255};
    const struct {
        const char* name;
        std::vector<PictureCluster> clusters;
    } none[] = {
        {"all grey", {cluster(0.5f, 0.03f, 0.0f, 0.5f, 100)}},
        {"colourful but each under 2 %", {cluster(0.5f, 0.2f, 0.0f, 0.5f, 1), cluster(0.5f, 0.0f, 0.2f, 0.5f, 1)}},
    };
    for (const auto& c : none) EXPECT_EQ(accent_swatch(c.clusters, 100, start), start) << c.name;
}

}  // namespace
}  // namespace tavrik
