#include "ui/kit/text_pieces/scaled_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <imgui_internal.h>

#include "ui/kit/fonts/font_registry.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/discarded_paint.h"
#include "ui/kit/text/galley_cache.h"

namespace tavrik {
namespace {

struct PassShapes {
    std::uint64_t pass = 0;
    LayerShapes shapes;
};

struct CachedText {
    LayoutJob job;  // the scaled job
    GalleyPtr galley;
    std::uint64_t last_pass = 0;
};

struct LayerKeyHash {
    std::size_t operator()(const PaintLayer& l) const {
        return std::hash<std::uint64_t>{}((std::uint64_t{l.id} << 8) | static_cast<std::uint8_t>(l.order));
    }
};

// What the re-layout keeps of a source layer from one pass to the next: its scaled texts.
struct LayerShapeCache {
    std::unordered_map<std::uint64_t, std::vector<CachedText>> texts;  // by the scaled job's hash
    std::uint64_t last_pass = 0;
};

std::mutex cache_lock;
std::unordered_map<PaintLayer, LayerShapeCache, LayerKeyHash>& caches() {
    static std::unordered_map<PaintLayer, LayerShapeCache, LayerKeyHash> map;
    return map;
}

// Marks in a recorded draw list where a text was painted; its data is the text's index.
void text_mark(const ImDrawList*, const ImDrawCmd*) {}

ImVec2 apply(LayerTransform t, ImVec2 p) { return p * t.scale + t.translation; }

ImVec4 apply(LayerTransform t, ImVec4 clip) {
    const ImVec2 lo = apply(t, ImVec2(clip.x, clip.y));
    const ImVec2 hi = apply(t, ImVec2(clip.z, clip.w));
    return ImVec4(lo.x, lo.y, hi.x, hi.y);
}

LayoutJob scaled_job(LayoutJob job, float scale) {
    for (LayoutSection& s : job.sections) {
        s.format.size *= scale;
        s.leading_space *= scale;
        s.format.letter_spacing *= scale;
        s.format.underline.width *= scale;
        s.format.strikethrough.width *= scale;
        if (s.format.line_height) *s.format.line_height *= scale;
    }
    job.wrap.max_width *= scale;
    return job;
}

void drop_unused(LayerShapeCache& cache, std::uint64_t pass) {
    for (auto& [hash, entries] : cache.texts)
        std::erase_if(entries, [&](const CachedText& e) { return e.last_pass + scaled_text_keep_passes < pass; });
    std::erase_if(cache.texts, [](const auto& e) { return e.second.empty(); });
}

// Hinted advances don't grow exactly with the size: the letter spacing takes up the difference,
// so the scaled text keeps the room, and the rows, the layout before it gave it.
GalleyPtr fitted_layout(LayoutJob job, const LayerText& text, float scale) {
    GalleyPtr laid = layout_job(job);
    if (!text.drawn_width || laid->rows.empty()) return laid;
    const GalleyRow* widest = &laid->rows.front();
    for (const GalleyRow& row : laid->rows)
        if (row.rect.GetWidth() > widest->rect.GetWidth()) widest = &row;
    std::size_t spaced = 0;
    for (std::uint32_t i = widest->glyph_begin; i < widest->glyph_end; ++i) spaced += laid->glyphs[i].advance > 0.0f;
    const float gap = *text.drawn_width * scale - widest->rect.GetWidth();
    if (spaced == 0 || (std::abs(gap) < 0.25f && laid->rows.size() == text.drawn_rows)) return laid;
    for (LayoutSection& s : job.sections) s.format.letter_spacing += gap / static_cast<float>(spaced);
    // Rounding may still put a row's last word just past the width.
    if (laid->rows.size() != text.drawn_rows) job.wrap.max_width += 0.5f * scale;
    return layout_job(std::move(job));
}

GalleyPtr cached_layout(LayerShapeCache& cache, const LayerText& text, float scale, std::uint64_t pass,
                        std::uint64_t generation) {
    std::vector<CachedText>& entries = cache.texts[text.job.hash()];
    auto it = std::find_if(entries.begin(), entries.end(), [&](const CachedText& e) { return e.job == text.job; });
    if (it == entries.end()) it = entries.insert(entries.end(), CachedText{text.job, nullptr, 0});
    if (!it->galley || it->galley->font_generation != generation) it->galley = fitted_layout(text.job, text, scale);
    it->last_pass = pass;
    return it->galley;
}

// One draw command's indices from `from` on, with the vertices they use.
LayerPiece piece_of(const ImDrawList& list, const ImDrawCmd& cmd, unsigned int from) {
    LayerPiece piece{cmd.ClipRect, cmd.TexRef, {}, {}};
    const unsigned int end = cmd.IdxOffset + cmd.ElemCount;
    unsigned int low = std::numeric_limits<unsigned int>::max(), high = 0;
    for (unsigned int i = from; i < end; ++i) {
        low = std::min<unsigned int>(low, list.IdxBuffer[static_cast<int>(i)]);
        high = std::max<unsigned int>(high, list.IdxBuffer[static_cast<int>(i)]);
    }
    const ImDrawVert* vertices = list.VtxBuffer.Data + cmd.VtxOffset;
    piece.vertices.assign(vertices + low, vertices + high + 1);
    piece.indices.reserve(end - from);
    for (unsigned int i = from; i < end; ++i) piece.indices.push_back(list.IdxBuffer[static_cast<int>(i)] - low);
    return piece;
}

bool same_header(const ImDrawCmd& cmd, const ImDrawCmdHeader& header) {
    return cmd.ClipRect.x == header.ClipRect.x && cmd.ClipRect.y == header.ClipRect.y &&
           cmd.ClipRect.z == header.ClipRect.z && cmd.ClipRect.w == header.ClipRect.w &&
           cmd.TexRef == header.TexRef && cmd.VtxOffset == header.VtxOffset;
}

}  // namespace

LayerShapes& layer_shapes(PaintLayer layer) {
    GuiContext& g = gui();
    const Id key = id_with(id_with(layer.id, "layer-shapes"), static_cast<std::uint64_t>(layer.order));
    PassShapes& kept = g.memory().get_or_insert<PassShapes>(key);
    if (kept.pass != g.pass()) {
        kept.shapes = {};
        kept.pass = g.pass();
    }
    return kept.shapes;
}

LayerRecording::LayerRecording(PaintLayer layer, ImDrawList* list)
    : TextRecorder(list), layer_(layer), list_(list) {
    // What follows starts a command of its own.
    if (list->CmdBuffer.empty() || list->CmdBuffer.back().ElemCount != 0 || list->CmdBuffer.back().UserCallback != nullptr)
        list->AddDrawCmd();
    first_command_ = list->CmdBuffer.Size - 1;
    first_vertex_ = list->VtxBuffer.Size;
    first_index_ = list->IdxBuffer.Size;
    vertex_index_ = list->_VtxCurrentIdx;
    vertex_offset_ = list->_CmdHeader.VtxOffset;
}

void LayerRecording::record(ImDrawList* list, ImVec2 pos, const Galley& galley, Color32 fallback) {
    float widest = 0.0f;
    for (const GalleyRow& row : galley.rows) widest = std::max(widest, row.rect.GetWidth());
    texts_.push_back(LayerText{*galley.job, pos, fallback, list->_CmdHeader.ClipRect, nullptr, widest, galley.rows.size()});
    list->AddCallback(text_mark, reinterpret_cast<void*>(static_cast<std::uintptr_t>(texts_.size() - 1)));
}

LayerRecording::~LayerRecording() {
    ImDrawList& list = *list_;
    LayerShapes& out = layer_shapes(layer_);
    const auto from = static_cast<unsigned int>(first_index_);
    // The command before the first may have taken this recording's first indices when the two
    // were merged.
    for (int c = std::max(0, first_command_ - 1); c < list.CmdBuffer.Size; ++c) {
        const ImDrawCmd& cmd = list.CmdBuffer[c];
        if (cmd.UserCallback == text_mark) {
            const auto index = reinterpret_cast<std::uintptr_t>(cmd.UserCallbackData);
            if (c >= first_command_ && index < texts_.size()) out.shapes.emplace_back(std::move(texts_[index]));
            continue;
        }
        if (cmd.UserCallback != nullptr) continue;  // the kit's painters add none
        const unsigned int begin = std::max(cmd.IdxOffset, from);
        if (begin >= cmd.IdxOffset + cmd.ElemCount) continue;
        out.shapes.emplace_back(piece_of(list, cmd, begin));
    }

    // The list as it was when the recording began.
    while (list.CmdBuffer.Size > std::max(first_command_, 0)) list.CmdBuffer.pop_back();
    if (!list.CmdBuffer.empty()) {
        ImDrawCmd& last = list.CmdBuffer.back();
        if (last.IdxOffset + last.ElemCount > from) last.ElemCount = from - last.IdxOffset;
    }
    list.VtxBuffer.resize(first_vertex_);
    list.IdxBuffer.resize(first_index_);
    list._VtxWritePtr = list.VtxBuffer.Data + list.VtxBuffer.Size;
    list._IdxWritePtr = list.IdxBuffer.Data + list.IdxBuffer.Size;
    list._VtxCurrentIdx = vertex_index_;
    list._CmdHeader.VtxOffset = vertex_offset_;
    if (list.CmdBuffer.empty() || list.CmdBuffer.back().UserCallback != nullptr ||
        !same_header(list.CmdBuffer.back(), list._CmdHeader)) {
        if (!list.CmdBuffer.empty() && list.CmdBuffer.back().ElemCount == 0 &&
            list.CmdBuffer.back().UserCallback == nullptr) {
            ImDrawCmd& last = list.CmdBuffer.back();
            last.ClipRect = list._CmdHeader.ClipRect;
            last.TexRef = list._CmdHeader.TexRef;
            last.VtxOffset = list._CmdHeader.VtxOffset;
        } else {
            list.AddDrawCmd();
        }
    }
}

void paint_layer_scaled(PaintLayer source, PaintLayer target, LayerTransform t) {
    GuiContext& g = gui();
    LayerShapes taken;
    std::swap(taken, layer_shapes(source));
    if (taken.empty()) return;
    const std::uint64_t pass = g.pass();
    const std::uint64_t generation = g.fonts ? g.fonts->generation() : 0;

    LayerShapeCache cache;
    {
        std::lock_guard guard(cache_lock);
        auto& all = caches();
        if (auto it = all.find(source); it != all.end()) {
            cache = std::move(it->second);
            all.erase(it);
        }
    }
    for (LayerShape& shape : taken.shapes) {
        if (auto* piece = std::get_if<LayerPiece>(&shape)) {
            for (ImDrawVert& v : piece->vertices) v.pos = apply(t, v.pos);
            piece->clip = apply(t, piece->clip);
        } else if (auto* text = std::get_if<LayerText>(&shape)) {
            text->job = scaled_job(std::move(text->job), t.scale);
            text->at = apply(t, text->at);
            text->clip = apply(t, text->clip);
            text->galley = cached_layout(cache, *text, t.scale, pass, generation);
        }
    }
    drop_unused(cache, pass);
    cache.last_pass = pass;
    {
        std::lock_guard guard(cache_lock);
        auto& all = caches();
        std::erase_if(all, [&](const auto& e) { return e.second.last_pass + scaled_text_keep_passes < pass; });
        all[source] = std::move(cache);
    }

    LayerShapes& out = layer_shapes(target);
    for (LayerShape& shape : taken.shapes) out.shapes.push_back(std::move(shape));
}

void paint_layer(PaintLayer layer, ImDrawList* dl) {
    if (paint_discarded(dl)) return;
    for (const LayerShape& shape : layer_shapes(layer).shapes) {
        if (const auto* piece = std::get_if<LayerPiece>(&shape)) {
            if (piece->indices.empty()) continue;
            dl->PushClipRect(ImVec2(piece->clip.x, piece->clip.y), ImVec2(piece->clip.z, piece->clip.w));
            // A texture the atlas replaced this pass is still drawn from, as it was painted.
            const ImTextureRef kept = dl->_CmdHeader.TexRef;
            if (piece->texture != kept) dl->_SetTexture(piece->texture);
            dl->PrimReserve(static_cast<int>(piece->indices.size()), static_cast<int>(piece->vertices.size()));
            const unsigned int base = dl->_VtxCurrentIdx;
            for (const ImDrawVert& v : piece->vertices) dl->PrimWriteVtx(v.pos, v.uv, v.col);
            for (std::uint32_t i : piece->indices) dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
            if (piece->texture != kept) dl->_SetTexture(kept);
            dl->PopClipRect();
        } else if (const auto* text = std::get_if<LayerText>(&shape)) {
            dl->PushClipRect(ImVec2(text->clip.x, text->clip.y), ImVec2(text->clip.z, text->clip.w));
            paint_galley(dl, text->at, text->galley ? text->galley : layout_job(text->job), text->colour);
            dl->PopClipRect();
        }
    }
}

std::size_t scaled_text_cache_size() {
    std::lock_guard guard(cache_lock);
    std::size_t n = 0;
    for (const auto& [layer, cache] : caches())
        for (const auto& [hash, entries] : cache.texts) n += entries.size();
    return n;
}

}  // namespace tavrik
