// The fixtures' makers (no tests of their own here: the decode tests use them).
#include <cstdio>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <jpeglib.h>
#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <vector>

#include "ui/kit/paint/png_encode.h"
#include "ui/views/images/file_previews.h"
#include "ui/views/images/tests/picture_fixtures.h"

extern char** environ;

namespace tavrik::picture_fixtures {

namespace {

void put32be(std::string& s, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i)));
}
void put16le(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
}
void put32le(std::string& s, std::uint32_t v) {
    put16le(s, v);
    put16le(s, v >> 16);
}

void chunk(std::string& out, const char* type, const std::string& data) {
    put32be(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32be(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::string solid_png(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                      std::uint8_t a) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = a;
    return *encode_png(width, height, px);
}

std::string png_claiming(std::uint32_t width, std::uint32_t height) {
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put32be(ihdr, width);
    put32be(ihdr, height);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    chunk(out, "IHDR", ihdr);
    std::vector<Bytef> zeros(64 * 1024, 0);
    uLongf packed_len = compressBound(static_cast<uLong>(zeros.size()));
    std::string packed(packed_len, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packed_len, zeros.data(), static_cast<uLong>(zeros.size()));
    packed.resize(packed_len);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", "");
    return out;
}

std::string solid_jpeg(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                       bool progressive) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long mem_len = 0;
    jpeg_mem_dest(&c, &mem, &mem_len);
    c.image_width = width;
    c.image_height = height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (std::size_t i = 0; i < row.size(); i += 3) row[i] = r, row[i + 1] = g, row[i + 2] = b;
    while (c.next_scanline < height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    std::string out(reinterpret_cast<const char*>(mem), mem_len);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

std::string jpeg_with_scans(int scans) {
    const std::string base = solid_jpeg(16, 16, 10, 200, 30, true);
    // The last SOS segment: from its marker up to the end-of-image marker.
    const std::size_t last = base.rfind("\xff\xda");
    const std::size_t end = base.rfind("\xff\xd9");
    const std::string scan = base.substr(last, end - last);
    std::string out = base.substr(0, end);
    const int have = 10;  // scans of the simple progression for three components
    for (int i = have; i < scans; ++i) out += scan;
    out += "\xff\xd9";
    return out;
}

std::string solid_bmp(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const std::uint32_t row = (width * 3 + 3) / 4 * 4;
    std::string out = "BM";
    put32le(out, 54 + row * height);
    put32le(out, 0);
    put32le(out, 54);
    put32le(out, 40);
    put32le(out, width);
    put32le(out, height);
    put16le(out, 1);
    put16le(out, 24);
    for (int i = 0; i < 6; ++i) put32le(out, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) out += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
        out.append(row - width * 3, '\0');
    }
    return out;
}

std::string solid_ico(std::uint32_t side, std::uint8_t r, std::uint8_t g, std::uint8_t b, bool png_inside) {
    std::string image;
    if (png_inside) {
        image = solid_png(side, side, r, g, b);
    } else {
        put32le(image, 40);
        put32le(image, side);
        put32le(image, side * 2);
        put16le(image, 1);
        put16le(image, 32);
        for (int i = 0; i < 6; ++i) put32le(image, 0);
        for (std::uint32_t i = 0; i < side * side; ++i)
            image += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), static_cast<char>(255)};
        image.append(static_cast<std::size_t>((side + 31) / 32 * 4) * side, '\0');
    }
    std::string out;
    put16le(out, 0);
    put16le(out, 1);
    put16le(out, 1);
    out += {static_cast<char>(side == 256 ? 0 : side), static_cast<char>(side == 256 ? 0 : side), 0, 0};
    put16le(out, 1);
    put16le(out, 32);
    put32le(out, static_cast<std::uint32_t>(image.size()));
    put32le(out, 22);
    return out + image;
}

namespace {

int gif_to_string(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return length;
}

}  // namespace

std::string solid_gif(std::uint32_t width, std::uint32_t height, std::size_t frames, const std::vector<GifColour>& colours,
                      int delay_cs, std::uint32_t frame_side) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gif_to_string, &error);
    GifColorType palette[4] = {};
    for (std::size_t i = 0; i < colours.size() && i < 4; ++i) palette[i] = {colours[i].r, colours[i].g, colours[i].b};
    ColorMapObject* map = GifMakeMapObject(4, palette);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, static_cast<int>(width), static_cast<int>(height), 2, 0, map);
    const std::uint32_t fw = frame_side ? frame_side : width, fh = frame_side ? frame_side : height;
    std::vector<GifPixelType> line(fw);
    for (std::size_t f = 0; f < frames; ++f) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, delay_cs, NO_TRANSPARENT_COLOR};
        GifByteType ext[4];
        EGifGCBToExtension(&control, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(gif, 0, 0, static_cast<int>(fw), static_cast<int>(fh), false, nullptr);
        std::fill(line.begin(), line.end(), static_cast<GifPixelType>(colours.empty() ? 0 : f % colours.size()));
        for (std::uint32_t y = 0; y < fh; ++y) EGifPutLine(gif, line.data(), static_cast<int>(fw));
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

std::string solid_webp(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = 255;
    std::uint8_t* out = nullptr;
    const std::size_t n = WebPEncodeLosslessRGBA(rgba.data(), static_cast<int>(width), static_cast<int>(height),
                                                 static_cast<int>(width) * 4, &out);
    std::string bytes(reinterpret_cast<const char*>(out), n);
    WebPFree(out);
    return bytes;
}

std::string animated_webp(std::uint32_t width, std::uint32_t height, std::size_t frames,
                          const std::vector<GifColour>& colours, int delay_ms) {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* enc = WebPAnimEncoderNew(static_cast<int>(width), static_cast<int>(height), &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        WebPPicture pic;
        WebPPictureInit(&pic);
        pic.use_argb = 1;
        pic.width = static_cast<int>(width);
        pic.height = static_cast<int>(height);
        WebPPictureAlloc(&pic);
        const GifColour c = colours[f % colours.size()];
        for (std::uint32_t i = 0; i < width * height; ++i)
            pic.argb[i] = 0xff000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
        WebPAnimEncoderAdd(enc, &pic, timestamp, &config);
        WebPPictureFree(&pic);
        timestamp += delay_ms;
    }
    WebPAnimEncoderAdd(enc, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(enc, &data);
    std::string out(reinterpret_cast<const char*>(data.bytes), data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(enc);
    return out;
}

bool run_tool(std::vector<std::string> args, std::vector<int> ok_exits) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && std::find(ok_exits.begin(), ok_exits.end(), WEXITSTATUS(status)) != ok_exits.end();
}

bool have_tool(const char* program) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (std::filesystem::exists(std::filesystem::path(dir) / program)) return true;
    return false;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace tavrik::picture_fixtures
