#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "shared/tests/outside_tools.h"
#include "ui/views/property_types/srgb_to_oklab.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

TEST(SrgbToOklab, WhiteBlackAndLinearChannels) {
    const auto white = srgb_to_oklab(Color32::rgb(255, 255, 255));
    EXPECT_NEAR(white[0], 1.0f, 1e-4f);
    EXPECT_NEAR(white[1], 0.0f, 1e-4f);
    EXPECT_NEAR(white[2], 0.0f, 1e-4f);
    for (int i = 3; i < 6; ++i) EXPECT_NEAR(white[i], 1.0f, 1e-6f);
    const auto black = srgb_to_oklab(Color32{0, 0, 0, 0});
    for (float v : black) EXPECT_EQ(v, 0.0f);
    // The linear piece of the curve and a mid grey; alpha plays no part.
    const auto dark = srgb_to_oklab(Color32{10, 128, 0, 7});
    EXPECT_NEAR(dark[3], 10.0f / 3294.6f, 1e-7f);
    EXPECT_NEAR(dark[4], 0.2158605f, 1e-6f);
    EXPECT_EQ(dark[5], 0.0f);
}

TEST(SrgbToOklab, AgreesWithCuloriOnTenThousandColours) {
    const fs::path modules = fs::path(TAVRIK_SOURCE_DIR) / "third_party/npm/node_modules";
    if (std::system("node --version > /dev/null 2>&1") != 0 || !fs::exists(modules / "culori"))
        TAVRIK_MISSING_TOOL("node or npm culori is missing: run scripts/setup");
    std::vector<Color32> colours;
    for (int v : {0, 1, 10, 11, 254, 255}) {
        colours.push_back(Color32::rgb(v, v, v));
        colours.push_back(Color32::rgb(v, 0, 255));
    }
    std::mt19937 random(26);
    std::uniform_int_distribution<int> byte(0, 255);
    while (colours.size() < 10000)
        colours.push_back(Color32::rgb(byte(random), byte(random), byte(random)));

    const fs::path input = fs::temp_directory_path() / ("tavrik-srgb-oklab-" + std::to_string(::getpid()));
    {
        std::ofstream out(input);
        for (const Color32& c : colours) out << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b) << '\n';
    }
    const fs::path oracle = fs::path(TAVRIK_SOURCE_DIR) / "ui/kit/theme/tests/data/culori_oracle.cjs";
    const std::string cmd =
        "node '" + oracle.string() + "' '" + modules.string() + "' oklab < '" + input.string() + "'";
    std::FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::size_t i = 0;
    double l, a, b;
    while (std::fscanf(pipe, "%lf %lf %lf", &l, &a, &b) == 3) {
        ASSERT_LT(i, colours.size());
        const auto ours = srgb_to_oklab(colours[i]);
        EXPECT_NEAR(ours[0], l, 1e-4) << i;
        EXPECT_NEAR(ours[1], a, 1e-4) << i;
        EXPECT_NEAR(ours[2], b, 1e-4) << i;
        ++i;
    }
    pclose(pipe);
    fs::remove(input);
    EXPECT_EQ(i, colours.size());
}

}  // namespace
}  // namespace tavrik
