#include "ui/kit/paint/kept_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "ui/kit/paint/icon_texture.h"

namespace tavrik {

struct KeptLayerState {
    std::uint64_t id = 0;
    std::shared_ptr<TextureMaker> maker;
    ImTextureID texture = nullptr;
    int width = 0, height = 0;  // the texture's pixels
    // What the texture holds, once a capture ran.
    bool held = false;
    KeptLayerKey key;
    ImRect area;
    ImVec2 origin;

    KeptLayerState();
    ~KeptLayerState();
    KeptLayerState(const KeptLayerState&) = delete;
    KeptLayerState& operator=(const KeptLayerState&) = delete;
};

namespace {

// The layers alive, by id: a capture's callback runs at paint time and finds its layer here, or
// nothing when it went away since. The UI thread's alone.
std::unordered_map<std::uint64_t, KeptLayerState*>& live_layers() {
    static std::unordered_map<std::uint64_t, KeptLayerState*> layers;
    return layers;
}
std::uint64_t next_layer_id = 1;

// A capture's record, copied into the draw list beside its callback.
struct KeptCapture {
    std::uint64_t id = 0;
    KeptLayerKey key;
    ImRect area;
    ImVec2 origin;
    int x = 0, y = 0, width = 0, height = 0;  // back buffer pixels, from the top left
};

float pixel_scale() { return ImGui::GetIO().DisplayFramebufferScale.x; }

bool whole_pixels(float v) { return std::fabs(v - std::round(v)) < 1e-3f; }

// The area in back buffer pixels, when its edges fall on whole pixels.
bool area_pixels(const ImRect& area, float scale, int& x, int& y, int& width, int& height) {
    const ImVec2 lo = area.Min * scale, hi = area.Max * scale;
    if (!whole_pixels(lo.x) || !whole_pixels(lo.y) || !whole_pixels(hi.x) || !whole_pixels(hi.y)) return false;
    x = static_cast<int>(std::lround(lo.x));
    y = static_cast<int>(std::lround(lo.y));
    width = static_cast<int>(std::lround(hi.x)) - x;
    height = static_cast<int>(std::lround(hi.y)) - y;
    return x >= 0 && y >= 0 && width > 0 && height > 0;
}

void run_capture(const ImDrawList*, const ImDrawCmd* cmd) {
    KeptCapture c;
    if (cmd->UserCallbackDataSize != static_cast<int>(sizeof c)) return;
    std::memcpy(&c, cmd->UserCallbackData, sizeof c);
    const auto it = live_layers().find(c.id);
    if (it == live_layers().end()) return;
    KeptLayerState& s = *it->second;
    if (!s.texture || s.width != c.width || s.height != c.height) return;
    s.maker->copy_screen(s.texture, c.x, c.y, c.width, c.height);
    s.held = true;
    s.key = c.key;
    s.area = c.area;
    s.origin = c.origin;
}

}  // namespace

KeptLayerState::KeptLayerState() : id(next_layer_id++) { live_layers()[id] = this; }

KeptLayerState::~KeptLayerState() {
    live_layers().erase(id);
    if (maker && texture) maker->release(texture);
}

KeptLayerPlan KeptLayer::plan(const ImRect& area, ImVec2 origin, const KeptLayerKey& key, bool settled) {
    KeptLayerPlan p;
    p.fresh = {area};
    const float scale = pixel_scale();
    int x = 0, y = 0, width = 0, height = 0;
    if (!area_pixels(area, scale, x, y, width, height) || !texture_maker()) return p;
    p.capture = settled;
    const KeptLayerState* s = state_.get();
    if (!s || !s->held || !(s->key == key) || s->width != width || s->height != height || s->area.Min != area.Min ||
        s->area.Max != area.Max)
        return p;
    const ImVec2 shift = origin - s->origin;
    const ImVec2 moved = shift * scale;
    if (!whole_pixels(moved.x) || !whole_pixels(moved.y) || std::fabs(moved.x) >= static_cast<float>(width) - 0.5f ||
        std::fabs(moved.y) >= static_cast<float>(height) - 0.5f)
        return p;
    p.reuse = true;
    p.shift = shift;
    p.fresh.clear();
    p.capture = settled && (moved.x != 0.0f || moved.y != 0.0f);
    // The strips the kept pixels leave: a column at the side they moved from, then a row over
    // the columns they still cover, so that no pixel is painted twice.
    if (shift.x > 0) p.fresh.emplace_back(area.Min.x, area.Min.y, area.Min.x + shift.x, area.Max.y);
    if (shift.x < 0) p.fresh.emplace_back(area.Max.x + shift.x, area.Min.y, area.Max.x, area.Max.y);
    const float x0 = std::max(area.Min.x, area.Min.x + shift.x), x1 = std::min(area.Max.x, area.Max.x + shift.x);
    if (shift.y > 0) p.fresh.emplace_back(x0, area.Min.y, x1, area.Min.y + shift.y);
    if (shift.y < 0) p.fresh.emplace_back(x0, area.Max.y + shift.y, x1, area.Max.y);
    return p;
}

void KeptLayer::paint_kept(ImDrawList* dl, const KeptLayerPlan& plan) const {
    if (!plan.reuse || !state_ || !state_->texture) return;
    // Rows were read from the back buffer bottom first.
    dl->AddImage(ImTextureRef(state_->texture), state_->area.Min + plan.shift, state_->area.Max + plan.shift, ImVec2(0, 1),
                 ImVec2(1, 0));
}

void KeptLayer::capture(ImDrawList* dl, const ImRect& area, ImVec2 origin, const KeptLayerKey& key) {
    KeptCapture c;
    if (!area_pixels(area, pixel_scale(), c.x, c.y, c.width, c.height)) return;
    std::shared_ptr<TextureMaker> maker = texture_maker();
    if (!maker) return;
    if (!state_) state_ = std::make_shared<KeptLayerState>();
    KeptLayerState& s = *state_;
    if (s.maker != maker || s.width != c.width || s.height != c.height || !s.texture) {
        if (s.maker && s.texture) s.maker->release(s.texture);
        s.maker = maker;
        s.texture = maker->make_screen_copy(c.width, c.height);
        s.width = c.width;
        s.height = c.height;
        s.held = false;
    }
    if (!s.texture) return;
    c.id = s.id;
    c.key = key;
    c.area = area;
    c.origin = origin;
    dl->AddCallback(run_capture, &c, sizeof c);
}

ImTextureID KeptLayer::texture() const { return state_ ? state_->texture : ImTextureID{}; }

bool KeptLayer::holds(const KeptLayerKey& key) const { return state_ && state_->held && state_->key == key; }

}  // namespace tavrik
