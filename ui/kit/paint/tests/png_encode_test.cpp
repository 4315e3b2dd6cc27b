#include "ui/kit/paint/png_encode.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

namespace tavrik {
namespace {

// Decodes with libpng's own reader: what any viewer of the file would see.
std::vector<std::uint8_t> decode(const std::string& bytes, std::uint32_t& width, std::uint32_t& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> out(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return {};
    width = image.width;
    height = image.height;
    return out;
}

TEST(PngEncode, EveryEffortKeepsEveryPixelAndItsAlpha) {
    const std::uint32_t w = 37, h = 23;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7 + i / 13);
    for (PngEffort effort : {PngEffort::Small, PngEffort::Fast}) {
        const std::optional<std::string> png = encode_png(w, h, rgba, effort);
        ASSERT_TRUE(png);
        std::uint32_t dw = 0, dh = 0;
        EXPECT_EQ(decode(*png, dw, dh), rgba);
        EXPECT_EQ(dw, w);
        EXPECT_EQ(dh, h);
    }
}

TEST(PngEncode, SizesThatDontMatchTheBytesGiveNothing) {
    const std::vector<std::uint8_t> four(4 * 4 * 4, 9);
    EXPECT_FALSE(encode_png(0, 4, four));
    EXPECT_FALSE(encode_png(4, 0, four));
    EXPECT_FALSE(encode_png(4, 3, four));
    EXPECT_FALSE(encode_png(5, 4, four));
    EXPECT_TRUE(encode_png(4, 4, four));
}

}  // namespace
}  // namespace tavrik
