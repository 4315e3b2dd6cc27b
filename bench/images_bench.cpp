// Pictures: decoding and fitting a 4000 x 3000 PNG, JPEG and AVIF on a worker's road, a picture
// store's answer for a picture it holds (asked every frame), and taking in 20 results.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fs/disk_fs.h"
#include "fs/mem_fs.h"
#include "ui/kit/paint/png_encode.h"
#include "ui/views/images/file_previews.h"
#include "ui/views/images/image_store.h"
#include "ui/views/images/picture_decode.h"

namespace {
namespace images_bench {

using namespace tavrik;

// A smooth gradient, so the codecs do real work.
std::vector<std::uint8_t> gradient(std::uint32_t w, std::uint32_t h, int channels) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * channels);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * w + x) * channels;
            p[0] = static_cast<std::uint8_t>(x * 255 / w);
            p[1] = static_cast<std::uint8_t>(y * 255 / h);
            p[2] = static_cast<std::uint8_t>((x + y) & 0xff);
            if (channels == 4) p[3] = 255;
        }
    return px;
}

std::string jpeg_of(std::uint32_t w, std::uint32_t h) {
    const std::vector<std::uint8_t> px = gradient(w, h, 3);
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long len = 0;
    jpeg_mem_dest(&c, &mem, &len);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < h) {
        JSAMPROW row = const_cast<std::uint8_t*>(px.data()) + static_cast<std::size_t>(c.next_scanline) * w * 3;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    std::string out(reinterpret_cast<const char*>(mem), len);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

void decode_file(benchmark::State& state, const std::string& name, const std::string& bytes) {
    std::unique_ptr<MemFs> fs = MemFs::empty();
    (void)fs->write(name, bytes);
    for (auto _ : state) {
        DecodedPicture d = decode_picture_file(*fs, name);
        benchmark::DoNotOptimize(d.frames.data());
    }
}

void BM_DecodeAndFitPng4000x3000(benchmark::State& state) {
    static const std::string png = *encode_png(4000, 3000, gradient(4000, 3000, 4));
    decode_file(state, "big.png", png);
}
BENCHMARK(BM_DecodeAndFitPng4000x3000)->Unit(benchmark::kMillisecond);

void BM_DecodeAndFitJpeg4000x3000(benchmark::State& state) {
    static const std::string jpeg = jpeg_of(4000, 3000);
    decode_file(state, "big.jpg", jpeg);
}
BENCHMARK(BM_DecodeAndFitJpeg4000x3000)->Unit(benchmark::kMillisecond);

// The gradient made into an 8-bit 4:2:0 AVIF by avifenc (libavif-bin); empty without it.
std::string avif_of(std::uint32_t w, std::uint32_t h) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavrik-images-bench-avif";
    std::filesystem::create_directories(dir);
    {
        std::FILE* f = std::fopen((dir / "in.png").c_str(), "wb");
        if (!f) return {};
        const std::string png = *encode_png(w, h, gradient(w, h, 4));
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
    const std::string command = "avifenc -j 1 -s 10 -y 420 '" + (dir / "in.png").string() + "' '" +
                                (dir / "out.avif").string() + "' >/dev/null 2>&1";
    std::string out;
    if (std::system(command.c_str()) == 0)
        if (std::FILE* f = std::fopen((dir / "out.avif").c_str(), "rb")) {
            char buf[65536];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
            std::fclose(f);
        }
    std::filesystem::remove_all(dir);
    return out;
}

void BM_DecodeAndFitAvif4000x3000(benchmark::State& state) {
    static const std::string avif = avif_of(4000, 3000);
    if (avif.empty()) {
        state.SkipWithError("avifenc (libavif-bin) is needed to make the picture");
        return;
    }
    decode_file(state, "big.avif", avif);
}
BENCHMARK(BM_DecodeAndFitAvif4000x3000)->Unit(benchmark::kMillisecond);

struct HeldPictures {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "tavrik-images-bench";
    ImageStore store;
    HeldPictures() {
        std::filesystem::create_directories(root);
        store.fs = std::make_shared<DiskFs>(root);
    }
    ~HeldPictures() { std::filesystem::remove_all(root); }
    std::string key(int i) const { return (root / ("p" + std::to_string(i) + ".png")).string(); }
    ResultMessage result(int i, std::uint64_t generation) const {
        ResultMessage m;
        m.key = key(i);
        m.generation = generation;
        m.outcome = DecodedPicture::still(RgbaPixels{64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 200)});
        return m;
    }
};

// The answer for a picture the store holds: one resolution lookup and one map lookup.
void BM_RequestImageCacheHit(benchmark::State& state) {
    HeldPictures held;
    std::fclose(std::fopen(held.key(0).c_str(), "wb"));
    (void)request_image(held.store, "p0.png", std::nullopt, held.root, false);
    held.store.pictures[held.key(0)] = PictureEntry{};
    (void)held.store.results_out.send(held.result(0, 0));
    upload_pictures(held.store, 0.0, true);
    for (auto _ : state) {
        PictureLook look = request_image(held.store, "p0.png", std::nullopt, held.root, false);
        benchmark::DoNotOptimize(look.width);
    }
}
BENCHMARK(BM_RequestImageCacheHit);

// Twenty decoded results taken in within one frame (no renderer: no textures made).
void BM_UploadTwentyResults(benchmark::State& state) {
    HeldPictures held;
    for (auto _ : state) {
        state.PauseTiming();
        held.store.pictures.clear();
        for (int i = 0; i < 20; ++i) {
            PictureEntry loading;
            loading.generation = static_cast<std::uint64_t>(i) + 1;
            held.store.pictures[held.key(i)] = loading;
            (void)held.store.results_out.send(held.result(i, loading.generation));
        }
        state.ResumeTiming();
        upload_pictures(held.store, 1.0, true);
    }
}
BENCHMARK(BM_UploadTwentyResults)->Unit(benchmark::kMicrosecond);

}  // namespace images_bench
}  // namespace
