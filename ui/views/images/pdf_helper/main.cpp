// tavrik-pdf-helper: parses PDF documents and draws their pages for the picture store, in a
// process of its own so that a hostile file can crash only this program. It reads requests on
// standard input and answers on standard output (see ui/views/images/pdf_helper_protocol.h);
// it ends when its input closes.

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/views/images/pdf_helper_protocol.h"

namespace {

using namespace tavrik::pdf_protocol;

bool read_exact(void* out, std::size_t n) {
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        const ssize_t got = ::read(0, p, n);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool write_exact(const void* data, std::size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t put = ::write(1, p, n);
        if (put <= 0) return false;
        p += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

template <typename T>
bool read_value(T& v) { return read_exact(&v, sizeof v); }

template <typename T>
bool write_value(const T& v) { return write_exact(&v, sizeof v); }

struct OpenDocument {
    std::vector<char> bytes;  // poppler reads from these while the document lives
    std::unique_ptr<poppler::document> doc;
};

std::map<std::uint32_t, OpenDocument> documents;

bool answer_open() {
    std::uint32_t slot = 0;
    std::uint64_t len = 0;
    if (!read_value(slot) || !read_value(len) || len > largest_document) return false;
    OpenDocument d;
    d.bytes.resize(static_cast<std::size_t>(len));
    if (!read_exact(d.bytes.data(), d.bytes.size())) return false;
    documents.erase(slot);
    d.doc.reset(poppler::document::load_from_raw_data(d.bytes.data(), static_cast<int>(d.bytes.size())));
    if (!d.doc) return write_value(open_unreadable);
    if (d.doc->is_locked()) return write_value(open_locked);
    const int count = d.doc->pages();
    if (count <= 0) return write_value(open_no_pages);
    std::vector<float> sizes;
    sizes.reserve(static_cast<std::size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<poppler::page> page(d.doc->create_page(i));
        float w = 0.0f;
        float h = 0.0f;
        if (page) {
            const poppler::rectf r = page->page_rect(poppler::crop_box);
            w = static_cast<float>(r.width());
            h = static_cast<float>(r.height());
            const poppler::page::orientation_enum o = page->orientation();
            if (o == poppler::page::landscape || o == poppler::page::seascape) std::swap(w, h);
        }
        sizes.push_back(w);
        sizes.push_back(h);
    }
    documents[slot] = std::move(d);
    const auto n = static_cast<std::uint32_t>(count);
    return write_value(open_ok) && write_value(n) && write_exact(sizes.data(), sizes.size() * sizeof(float));
}

bool answer_draw() {
    std::uint32_t slot = 0;
    std::uint32_t index = 0;
    double scale = 0.0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!read_value(slot) || !read_value(index) || !read_value(scale) || !read_value(width) || !read_value(height))
        return false;
    auto it = documents.find(slot);
    if (it == documents.end() || width == 0 || height == 0 || width > largest_side || height > largest_side)
        return write_value(draw_failed);
    std::unique_ptr<poppler::page> page(it->second.doc->create_page(static_cast<int>(index)));
    if (!page) return write_value(draw_failed);
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_paper_color(0xffffffff);
    renderer.set_image_format(poppler::image::format_argb32);
    const double dpi = 72.0 * scale;
    const poppler::image image =
        renderer.render_page(page.get(), dpi, dpi, 0, 0, static_cast<int>(width), static_cast<int>(height));
    if (!image.is_valid() || image.format() != poppler::image::format_argb32) return write_value(draw_failed);
    // The output is exactly width × height; rows the renderer left short stay white.
    std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4, 0xff);
    const int rows = std::min<int>(image.height(), static_cast<int>(height));
    const int cols = std::min<int>(image.width(), static_cast<int>(width));
    const char* data = image.const_data();
    for (int y = 0; y < rows; ++y) {
        const auto* src = reinterpret_cast<const std::uint8_t*>(data + static_cast<std::ptrdiff_t>(y) * image.bytes_per_row());
        std::uint8_t* dst = rgba.data() + std::size_t(y) * width * 4;
        for (int x = 0; x < cols; ++x) {
            // ARGB32 in native (little-endian) order is B, G, R, A; the paper makes it opaque.
            dst[x * 4 + 0] = src[x * 4 + 2];
            dst[x * 4 + 1] = src[x * 4 + 1];
            dst[x * 4 + 2] = src[x * 4 + 0];
            dst[x * 4 + 3] = 0xff;
        }
    }
    return write_value(draw_ok) && write_exact(rgba.data(), rgba.size());
}

bool answer_close() {
    std::uint32_t slot = 0;
    if (!read_value(slot)) return false;
    documents.erase(slot);
    return true;
}

// poppler writes its complaints about damaged files to standard error; keep them off the
// answer stream and out of the app's terminal.
void quiet_poppler(const std::string&, void*) {}

}  // namespace

int main() {
    poppler::set_debug_error_function(quiet_poppler, nullptr);
    while (true) {
        std::uint8_t op = 0;
        if (!read_value(op)) return 0;
        bool ok = false;
        switch (op) {
            case op_open: ok = answer_open(); break;
            case op_draw: ok = answer_draw(); break;
            case op_close: ok = answer_close(); break;
            default: ok = false;
        }
        if (!ok) return 1;
    }
}
