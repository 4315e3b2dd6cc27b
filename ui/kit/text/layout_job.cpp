#include "ui/kit/text/layout_job.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace tavrik {

void LayoutJob::append(std::string_view piece, float leading_space, TextFormat format) {
    std::size_t start = text.size();
    text.append(piece);
    sections.push_back(LayoutSection{start, text.size(), leading_space, std::move(format)});
}

LayoutJob LayoutJob::simple(std::string_view text, TextFormat format, float wrap_width) {
    LayoutJob job;
    job.append(text, 0.0f, std::move(format));
    job.wrap.max_width = wrap_width;
    return job;
}

LayoutJob LayoutJob::single_row(std::string_view text, TextFormat format, float max_width) {
    LayoutJob job;
    job.append(text, 0.0f, std::move(format));
    job.wrap.max_width = max_width;
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    return job;
}

namespace {

struct Hasher {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
    }
    void f(float v) { u(std::bit_cast<std::uint32_t>(v)); }
    void u(std::uint64_t v) { bytes(&v, sizeof v); }
    void s(std::string_view v) {
        u(v.size());
        bytes(v.data(), v.size());
    }
    void c(Color32 v) { bytes(&v, sizeof v); }
};

}  // namespace

std::uint64_t LayoutJob::hash() const {
    Hasher h;
    h.s(text);
    h.u(sections.size());
    for (const LayoutSection& s : sections) {
        h.u(s.byte_start);
        h.u(s.byte_end);
        h.f(s.leading_space);
        const TextFormat& f = s.format;
        h.s(f.family);
        h.f(f.size);
        h.f(f.weight);
        h.f(f.opsz);
        h.c(f.color);
        h.c(f.background);
        h.f(f.underline.width);
        h.c(f.underline.color);
        h.f(f.strikethrough.width);
        h.c(f.strikethrough.color);
        h.f(f.letter_spacing);
        h.f(f.line_height.value_or(-1.0f));
        h.u(f.slanted);
    }
    h.f(wrap.max_width);
    h.u(wrap.max_rows);
    h.u(wrap.break_anywhere);
    h.s(wrap.overflow_character.value_or(std::string("\xff")));
    h.u(static_cast<std::uint64_t>(halign));
    h.f(pixels_per_point);
    return h.h;
}

}  // namespace tavrik
