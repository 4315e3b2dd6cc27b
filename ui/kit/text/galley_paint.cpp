#include "ui/kit/text/galley_paint.h"

#include <cmath>

#include "ui/kit/fonts/font_registry.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/discarded_paint.h"
#include "ui/kit/text/galley_cache.h"

namespace tavrik {
namespace {

constexpr float slant = 0.2f;

// Painting happens on the thread that runs the frame.
thread_local TextRecorder* innermost_recorder = nullptr;

void paint_lines(ImDrawList* dl, ImVec2 origin, const Galley& galley, const GalleyRow& row,
                 Color32 fallback, bool strike) {
    const auto& sections = galley.job->sections;
    std::uint32_t i = row.glyph_begin;
    while (i < row.glyph_end) {
        std::uint32_t sec = galley.glyphs[i].section;
        const TextFormat& f = sections[sec].format;
        const TextStroke& stroke = strike ? f.strikethrough : f.underline;
        std::uint32_t j = i;
        while (j < row.glyph_end && galley.glyphs[j].section == sec) ++j;
        if (stroke.visible()) {
            float x0 = galley.glyphs[i].x, x1 = galley.glyphs[j - 1].x + galley.glyphs[j - 1].advance;
            float y = strike ? row.baseline - f.size * 0.3f : row.baseline + std::max(1.0f, f.size * 0.08f);
            Color32 c = stroke.color == Color32::placeholder() ? fallback : stroke.color;
            ImVec2 a(origin.x + row.rect.Min.x + x0, origin.y + row.rect.Min.y + y);
            ImVec2 b(origin.x + row.rect.Min.x + x1, a.y);
            dl->AddLine(a, b, c.to_imgui(), stroke.width);
        }
        i = j;
    }
}

void log_painted(ImVec2 pos, const Galley& galley, GuiContext* g) {
    const float ppp = galley.job->pixels_per_point > 0 ? galley.job->pixels_per_point : 1.0f;
    if (g && g->log_painted_text) {
        PaintedText painted{galley.job->text, ImRect(pos + galley.rect.Min, pos + galley.rect.Max)};
        std::vector<bool> seen(galley.job->sections.size());
        for (const GalleyRow& row : galley.rows) {
            for (std::uint32_t i = row.glyph_begin; i < row.glyph_end; ++i) {
                const std::uint32_t sec = galley.glyphs[i].section;
                if (seen[sec]) continue;
                seen[sec] = true;
                const TextFormat& f = galley.job->sections[sec].format;
                painted.fonts.push_back(PaintedFont{f.family, f.weight, f.opsz, f.size * ppp});
            }
        }
        g->painted_text().push_back(std::move(painted));
    }
}

void paint_laid(ImDrawList* dl, ImVec2 pos, const Galley& galley, Color32 fallback, GuiContext* g) {
    log_painted(pos, galley, g);
    if (paint_discarded(dl)) return;
    const float ppp = galley.job->pixels_per_point > 0 ? galley.job->pixels_per_point : 1.0f;
    // Whole physical pixels keep the glyphs sharp.
    ImVec2 origin(std::round(pos.x * ppp) / ppp, std::round(pos.y * ppp) / ppp);
    const auto& sections = galley.job->sections;

    for (const GalleyRow& row : galley.rows) {
        // Backgrounds first, merged per run of one section.
        std::uint32_t i = row.glyph_begin;
        while (i < row.glyph_end) {
            std::uint32_t sec = galley.glyphs[i].section;
            std::uint32_t j = i;
            while (j < row.glyph_end && galley.glyphs[j].section == sec) ++j;
            Color32 bg = sections[sec].format.background;
            if (bg.a > 0) {
                float x0 = galley.glyphs[i].x, x1 = galley.glyphs[j - 1].x + galley.glyphs[j - 1].advance;
                ImVec2 a(origin.x + row.rect.Min.x + x0, origin.y + row.rect.Min.y);
                ImVec2 b(origin.x + row.rect.Min.x + x1, origin.y + row.rect.Max.y);
                dl->AddRectFilled(a, b, bg.to_imgui());
            }
            i = j;
        }
    }

    std::size_t visible = 0;
    for (const Glyph& gl : galley.glyphs) visible += gl.visible;
    if (visible > 0) {
        dl->PrimReserve(static_cast<int>(visible * 6), static_cast<int>(visible * 4));
        for (const GalleyRow& row : galley.rows) {
            ImVec2 row_origin(origin.x + row.rect.Min.x, origin.y + row.rect.Min.y);
            for (std::uint32_t k = row.glyph_begin; k < row.glyph_end; ++k) {
                const Glyph& gl = galley.glyphs[k];
                if (!gl.visible) continue;
                Color32 c = sections[gl.section].format.color;
                if (c == Color32::placeholder()) c = fallback;
                ImU32 col = c.to_imgui();
                if (gl.coloured) col |= ~IM_COL32_A_MASK;
                ImVec2 a = row_origin + gl.quad_min, b = row_origin + gl.quad_max;
                if (!gl.slanted) {
                    dl->PrimRectUV(a, b, gl.uv_min, gl.uv_max, col);
                } else {
                    float top_shift = (row_origin.y + gl.baseline - a.y) * slant;
                    float bottom_shift = (row_origin.y + gl.baseline - b.y) * slant;
                    dl->PrimQuadUV(ImVec2(a.x + top_shift, a.y), ImVec2(b.x + top_shift, a.y),
                                   ImVec2(b.x + bottom_shift, b.y), ImVec2(a.x + bottom_shift, b.y),
                                   gl.uv_min, ImVec2(gl.uv_max.x, gl.uv_min.y), gl.uv_max,
                                   ImVec2(gl.uv_min.x, gl.uv_max.y), col);
                }
            }
        }
    }

    for (const GalleyRow& row : galley.rows) {
        paint_lines(dl, origin, galley, row, fallback, false);
        paint_lines(dl, origin, galley, row, fallback, true);
    }
}

}  // namespace

TextRecorder::TextRecorder(const ImDrawList* list) : list_(list), outer_(innermost_recorder) {
    innermost_recorder = this;
}

TextRecorder::~TextRecorder() { innermost_recorder = outer_; }

void paint_galley(ImDrawList* dl, ImVec2 pos, const GalleyPtr& galley, Color32 fallback) {
    if (galley) paint_galley(dl, pos, *galley, fallback);
}

void paint_galley(ImDrawList* dl, ImVec2 pos, const Galley& galley, Color32 fallback) {
    GuiContext* g = gui_if_any();
    if (paint_discarded(dl) && !(g && g->log_painted_text)) return;
    if (!paint_discarded(dl)) {
        for (TextRecorder* r = innermost_recorder; r != nullptr; r = r->outer_) {
            if (r->list_ != dl) continue;
            r->record(dl, pos, galley, fallback);
            return;
        }
    }
    // Laid out again when the atlas moved its glyphs or the fonts changed.
    if (g && g->fonts && galley.font_generation != g->fonts->generation()) {
        LayoutJob job = *galley.job;
        paint_laid(dl, pos, *layout_job(std::move(job)), fallback, g);
        return;
    }
    paint_laid(dl, pos, galley, fallback, g);
}

}  // namespace tavrik
