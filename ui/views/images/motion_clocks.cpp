#include "ui/views/images/motion_clocks.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>

#include "ui/kit/gui/gui_context.h"
#include "ui/views/images/picture_animation.h"

namespace tavrik {

namespace {

constexpr std::size_t seen_prune_above = 2048;
constexpr std::size_t play_prune_above = 512;
constexpr double prune_age = 60.0;
constexpr double absence = 1.0;
constexpr double largest_step = 0.1;
constexpr double brief_window = 4.0;
constexpr double playing_repaint = 1.0 / 30.0;
constexpr float hover_margin = 4.0f;

std::atomic<std::uint8_t> mode_byte{static_cast<std::uint8_t>(MotionMode::Briefly)};

template <typename Map>
void prune(Map& map, std::size_t above, double t) {
    if (map.size() <= above) return;
    std::erase_if(map, [&](const auto& kv) { return t - kv.second.last_seen >= prune_age; });
}

template <typename Entry>
bool was_away(const Entry& e, ClockNow now) {
    return now.t - e.last_seen > absence && e.last_frame + 1 < now.frame;
}

ClockNow gui_now() {
    const std::uint64_t frame = ImGui::GetCurrentContext() ? static_cast<std::uint64_t>(ImGui::GetFrameCount()) : 0;
    return {gui().time(), frame};
}

void gui_repaint(double seconds) {
    GuiContext& g = gui();
    g.request_repaint_after(animation_repaint_wait(g.time(), seconds));
}

}  // namespace

void set_motion_mode(MotionMode mode) { mode_byte.store(static_cast<std::uint8_t>(mode), std::memory_order_relaxed); }

MotionMode motion_mode() { return static_cast<MotionMode>(mode_byte.load(std::memory_order_relaxed)); }

MotionTables& motion_tables() {
    static MotionTables tables;
    return tables;
}

double motion_clock(MotionTables& tables, MotionMode mode, ClockNow now, std::uint64_t id) {
    if (mode == MotionMode::Off) return std::numeric_limits<double>::infinity();
    std::lock_guard guard(tables.seen_lock);
    prune(tables.seen, seen_prune_above, now.t);
    auto [it, made] = tables.seen.try_emplace(id, MotionTables::Seen{now.t, now.t, now.frame});
    MotionTables::Seen& e = it->second;
    if (!made && was_away(e, now)) e.start = now.t;
    e.last_seen = now.t;
    e.last_frame = now.frame;
    return now.t - e.start;
}

PlayClock hover_play_clock(MotionTables& tables, MotionMode mode, ClockNow now, std::uint64_t id, bool hovered,
                           const MotionRepaint& repaint) {
    if (mode == MotionMode::Off) return {};
    if (mode == MotionMode::Always) hovered = true;
    std::lock_guard guard(tables.play_lock);
    prune(tables.play, play_prune_above, now.t);
    MotionTables::Play fresh;
    fresh.last_tick = fresh.shown_since = fresh.last_seen = now.t;
    fresh.last_frame = fresh.last_played_frame = now.frame;
    auto [it, made] = tables.play.try_emplace(id, fresh);
    MotionTables::Play& e = it->second;
    if (!made && was_away(e, now)) {
        e.played = 0.0;
        e.last_tick = e.shown_since = now.t;
        e.playing = false;
    }
    e.last_seen = now.t;
    e.last_frame = now.frame;
    if (now.frame != e.last_played_frame) {
        if (e.playing) e.played += std::min(std::max(now.t - e.last_tick, 0.0), largest_step);
        e.last_tick = now.t;
        e.last_played_frame = now.frame;
        e.playing = false;
    }
    if (hovered || now.t - e.shown_since < brief_window) {
        e.playing = true;
        if (repaint) repaint(playing_repaint);
        return {true, e.played};
    }
    return {false, e.played};
}

std::size_t animation_frame_index(MotionTables& tables, MotionMode mode, ClockNow now, std::uint64_t id,
                                  const ImRect& rect, ImVec2 pointer, std::size_t n, bool loop, double duration,
                                  const MotionRepaint& repaint) {
    if (mode == MotionMode::Off) return !loop && n > 0 ? n - 1 : 0;
    const bool hovered = pointer.x >= rect.Min.x - hover_margin && pointer.x <= rect.Max.x + hover_margin &&
                         pointer.y >= rect.Min.y - hover_margin && pointer.y <= rect.Max.y + hover_margin;
    const PlayClock clock = hover_play_clock(tables, mode, now, id, hovered, repaint);
    const double p = clock.played;
    if (n < 2 || !(duration > 0.0) || !std::isfinite(p)) return 0;
    const double count = static_cast<double>(n);
    if (loop) {
        double q = std::fmod(p, duration);
        if (q < 0.0) q += duration;
        return std::min(static_cast<std::size_t>(std::floor(count * q / duration)), n - 1);
    }
    const double index = std::round(std::max(p, 0.0) / duration * (count - 1.0));
    return std::min(static_cast<std::size_t>(index), n - 1);
}

PlayClock hover_play_clock_now(std::uint64_t id, bool hovered) {
    return hover_play_clock(motion_tables(), motion_mode(), gui_now(), id, hovered, gui_repaint);
}

std::size_t animation_frame_index_now(std::uint64_t id, const ImRect& rect, std::size_t n, bool loop, double duration) {
    const ImVec2 pointer = ImGui::GetCurrentContext() ? ImGui::GetIO().MousePos : ImVec2(-FLT_MAX, -FLT_MAX);
    return animation_frame_index(motion_tables(), motion_mode(), gui_now(), id, rect, pointer, n, loop, duration,
                                 gui_repaint);
}

}  // namespace tavrik
