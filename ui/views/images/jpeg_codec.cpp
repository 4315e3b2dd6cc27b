#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <array>
#include <csetjmp>
#include <memory>
#include <vector>

#include "ui/views/images/picture_codecs.h"
#include "ui/views/images/picture_frame.h"

namespace tavrik {

namespace {

constexpr std::size_t jpeg_buffer_bytes = 8192;

// The whole decode state on the heap; an error long-jumps back to the function that set the
// jump, past libjpeg's frames only.
struct JpegRead {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    std::istream* in = nullptr;
    std::array<JOCTET, jpeg_buffer_bytes> buffer{};
    bool created = false;
    std::vector<std::uint8_t> pixels;
    ~JpegRead() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

JpegRead& read_of(j_common_ptr c) { return *static_cast<JpegRead*>(c->client_data); }

void jpeg_fail(j_common_ptr c) { std::longjmp(read_of(c).jump, 1); }
void jpeg_quiet(j_common_ptr, int) {}
void jpeg_no_message(j_common_ptr) {}

void source_start(j_decompress_ptr) {}
void source_end(j_decompress_ptr) {}

// A file that ends early is damaged: the decode stops instead of padding it out.
boolean source_fill(j_decompress_ptr c) {
    JpegRead& r = read_of(reinterpret_cast<j_common_ptr>(c));
    r.in->read(reinterpret_cast<char*>(r.buffer.data()), static_cast<std::streamsize>(r.buffer.size()));
    const std::streamsize got = r.in->gcount();
    if (got <= 0) std::longjmp(r.jump, 1);
    r.source.next_input_byte = r.buffer.data();
    r.source.bytes_in_buffer = static_cast<std::size_t>(got);
    return TRUE;
}

void source_skip(j_decompress_ptr c, long count) {
    JpegRead& r = read_of(reinterpret_cast<j_common_ptr>(c));
    while (count > 0) {
        if (r.source.bytes_in_buffer == 0) source_fill(c);
        const long step = std::min<long>(count, static_cast<long>(r.source.bytes_in_buffer));
        r.source.next_input_byte += step;
        r.source.bytes_in_buffer -= static_cast<std::size_t>(step);
        count -= step;
    }
}

void scan_guard(j_common_ptr c) {
    if (c->is_decompressor && reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > jpeg_scan_limit)
        std::longjmp(read_of(c).jump, 1);
}

void start_jpeg(JpegRead& r, std::istream& in) {
    r.in = &in;
    r.cinfo.err = jpeg_std_error(&r.errors);
    r.errors.error_exit = jpeg_fail;
    r.errors.emit_message = jpeg_quiet;
    r.errors.output_message = jpeg_no_message;
    r.cinfo.client_data = &r;
    jpeg_create_decompress(&r.cinfo);
    r.created = true;
    r.cinfo.mem->max_memory_to_use = static_cast<long>(picture_memory_limit);
    r.source.init_source = source_start;
    r.source.fill_input_buffer = source_fill;
    r.source.skip_input_data = source_skip;
    r.source.resync_to_restart = jpeg_resync_to_restart;
    r.source.term_source = source_end;
    r.cinfo.src = &r.source;
    r.progress.progress_monitor = scan_guard;
    r.cinfo.progress = &r.progress;
}

}  // namespace

std::optional<PictureSize> probe_jpeg(std::istream& in) {
    auto r = std::make_unique<JpegRead>();
    if (setjmp(r->jump)) return std::nullopt;
    start_jpeg(*r, in);
    jpeg_read_header(&r->cinfo, TRUE);
    if (!within_picture_limits(r->cinfo.image_width, r->cinfo.image_height)) return std::nullopt;
    return PictureSize{r->cinfo.image_width, r->cinfo.image_height};
}

std::optional<StraightPixels> decode_jpeg(std::istream& in) {
    auto r = std::make_unique<JpegRead>();
    if (setjmp(r->jump)) return std::nullopt;
    start_jpeg(*r, in);
    jpeg_read_header(&r->cinfo, TRUE);
    const JDIMENSION w = r->cinfo.image_width;
    const JDIMENSION h = r->cinfo.image_height;
    if (!within_picture_limits(w, h)) return std::nullopt;
    r->cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&r->cinfo);
    if (r->cinfo.output_components != 3 || r->cinfo.output_width != w || r->cinfo.output_height != h)
        return std::nullopt;
    r->pixels.resize(static_cast<std::size_t>(w) * h * 3);
    while (r->cinfo.output_scanline < h) {
        JSAMPROW row = r->pixels.data() + static_cast<std::size_t>(r->cinfo.output_scanline) * w * 3;
        jpeg_read_scanlines(&r->cinfo, &row, 1);
    }
    // Whatever follows the last row (a missing end marker too) is not read.
    return StraightPixels{w, h, 3, std::move(r->pixels)};
}

}  // namespace tavrik
