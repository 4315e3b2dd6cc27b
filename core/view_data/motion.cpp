#include "core/view_data/motion.h"

#include <array>
#include <cmath>
#include <numbers>

#include "core/view_data/view_numbers.h"
#include "fs/fs_error.h"

namespace tavrik::view_data {

namespace {

constexpr std::array<std::string_view, 8> kEaseNames{"linear", "in", "out", "in_out", "smooth", "back", "spring", "step"};
constexpr std::array<std::string_view, 8> kMotionNames{"spin", "sway", "pulse", "bob", "drift", "fade", "blink", "keys"};

constexpr float kTurnLimit = 8.0f * std::numbers::pi_v<float>;

std::string keys_dont_fit() {
    return "a shape's keys don't fit: " + std::to_string(MAX_MOTION_KEYS) +
           " at most, each track's in time order within 60 seconds and running at least 0.2 in all, its origin in "
           "the box, shift within 16, grow 0 to 4, alpha and trace 0 to 1, a delay up to 60";
}

// One keys track: a list of [time, value] or [time, value, ease].
Result<std::vector<MotionKey>> read_track(const ValueMap& object, std::string_view name, std::string_view form,
                                          bool point) {
    std::vector<MotionKey> keys;
    auto found = object.find(name);
    if (found == object.end()) return keys;
    const std::string malformed = "keys' " + std::string(name) + " is a list of [time, " + std::string(form) +
                                  "] or [time, " + std::string(form) + ", ease]";
    const ValueList* list = found->second.as_list();
    if (!list) return make_error(malformed);
    for (const Value& entry : *list) {
        const ValueList* key = entry.as_list();
        if (!key || key->size() < 2 || key->size() > 3 || !(*key)[0].is_number()) return make_error(malformed);
        MotionKey k;
        k.time = static_cast<float>(value_number((*key)[0]));
        if (point) {
            std::optional<ViewPoint> p = read_view_point((*key)[1]);
            if (!p) return make_error(malformed);
            k.x = p->x;
            k.y = p->y;
        } else {
            if (!(*key)[1].is_number()) return make_error(malformed);
            k.x = static_cast<float>(value_number((*key)[1]));
        }
        if (key->size() == 3) {
            const std::string* ease = (*key)[2].as_text();
            if (!ease) return make_error(malformed);
            std::optional<Ease> e = ease_by_name(*ease);
            if (!e) return make_error("there's no ease called " + curly_quoted(*ease) + ": " + ease_names_text());
            k.ease = *e;
        }
        keys.push_back(k);
    }
    return keys;
}

Result<void> read_keys(const ValueMap& object, Motion& m) {
    static constexpr std::array<std::string_view, 9> kAllowed{"alpha", "delay", "grow",  "kind", "origin",
                                                              "repeat", "shift", "trace", "turn"};
    for (const auto& [key, value] : object) {
        bool known = false;
        for (std::string_view a : kAllowed) known = known || key == a;
        if (!known)
            return make_error("keys have no track called " + curly_quoted(key) + ": shift, turn, grow, alpha, trace");
    }
    if (auto origin = object.find("origin"); origin != object.end()) {
        std::optional<ViewPoint> p = read_view_point(origin->second);
        if (!p) return make_error("keys' origin is [x, y]");
        m.origin_x = p->x;
        m.origin_y = p->y;
    }
    struct TrackRow {
        std::string_view name, form;
        std::vector<MotionKey> MotionTracks::*track;
    };
    for (const TrackRow& row : {TrackRow{"turn", "an angle", &MotionTracks::turn},
                                TrackRow{"grow", "a size", &MotionTracks::grow},
                                TrackRow{"alpha", "0 to 1", &MotionTracks::alpha},
                                TrackRow{"trace", "0 to 1", &MotionTracks::trace}}) {
        Result<std::vector<MotionKey>> keys = read_track(object, row.name, row.form, false);
        if (!keys) return std::move(keys).take_error();
        m.keys.*row.track = std::move(*keys);
    }
    if (auto repeat = object.find("repeat"); repeat != object.end()) {
        const std::string* text = repeat->second.as_text();
        if (text && *text == "once") m.keys.repeat = MotionRepeat::Once;
        else if (text && *text == "loop") m.keys.repeat = MotionRepeat::Loop;
        else if (text && *text == "bounce") m.keys.repeat = MotionRepeat::Bounce;
        else return make_error("keys repeat “once”, “loop” or “bounce”");
    }
    Result<std::vector<MotionKey>> shift = read_track(object, "shift", "[x, y]", true);
    if (!shift) return std::move(shift).take_error();
    m.keys.shift = std::move(*shift);
    m.period = 0.0f;
    for (const std::vector<MotionKey>* track :
         {&m.keys.shift, &m.keys.turn, &m.keys.grow, &m.keys.alpha, &m.keys.trace}) {
        if (!track->empty()) m.period = std::max(m.period, track->back().time);
    }
    return {};
}

bool track_fits(const std::vector<MotionKey>& track, float low, float high, bool both) {
    float last = 0.0f;
    for (const MotionKey& k : track) {
        if (!in_view_range(k.time, 0.0f, 60.0f) || k.time < last) return false;
        last = k.time;
        if (!in_view_range(k.x, low, high)) return false;
        if (both && !in_view_range(k.y, low, high)) return false;
    }
    return true;
}

}  // namespace

std::optional<Ease> ease_by_name(std::string_view name) {
    for (std::size_t i = 0; i < kEaseNames.size(); ++i) {
        if (kEaseNames[i] == name) return static_cast<Ease>(i);
    }
    return std::nullopt;
}

std::string ease_names_text() {
    std::string out;
    for (std::string_view n : kEaseNames) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

float ease_value(Ease ease, float t) {
    if (!(t > 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::In: return t * t * t;
    case Ease::Out: {
        float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Ease::InOut: {
        if (t < 0.5f) return 4.0f * t * t * t;
        float u = 2.0f - 2.0f * t;
        return 1.0f - u * u * u / 2.0f;
    }
    case Ease::Smooth: return t * t * (3.0f - 2.0f * t);
    case Ease::Back: {
        float u = t - 1.0f;
        return 1.0f + 2.70158f * u * u * u + 1.70158f * u * u;
    }
    case Ease::Spring: return 1.0f - std::exp(-6.0f * t) * std::cos(14.137167f * t);
    case Ease::Step: return t < 1.0f ? 0.0f : 1.0f;
    }
    return t;
}

std::string_view motion_kind_name(MotionKind kind) { return kMotionNames[static_cast<std::size_t>(kind)]; }

Result<Motion> parse_motion(const PlainData& data) {
    const ValueMap* object = data.as_map();
    if (!object) return make_error("a shape's motion is an object, like canvas::spin([8, 8], 12)");
    auto kind_entry = object->find("kind");
    const std::string* kind = kind_entry == object->end() ? nullptr : kind_entry->second.as_text();
    if (!kind) return make_error("a motion needs its kind");
    Motion m;
    bool known = false;
    for (std::size_t i = 0; i < kMotionNames.size() && !known; ++i) {
        if (kMotionNames[i] == *kind) {
            m.kind = static_cast<MotionKind>(i);
            known = true;
        }
    }
    if (!known)
        return make_error("there's no motion called " + curly_quoted(*kind) +
                          ": spin, sway, pulse, bob, drift, fade, blink or keys");
    if (auto delay = object->find("delay"); delay != object->end() && delay->second.is_number())
        m.delay = static_cast<float>(value_number(delay->second));
    if (m.kind == MotionKind::Keys) {
        if (auto r = read_keys(*object, m); !r) return std::move(r).take_error();
        return m;
    }
    const std::string prefix = "a " + *kind + " needs its ";
    auto point = [&](std::string_view key, float& x, float& y) -> Result<void> {
        auto found = object->find(key);
        std::optional<ViewPoint> p = found == object->end() ? std::nullopt : read_view_point(found->second);
        if (!p) return make_error(prefix + std::string(key) + ", as [x, y]");
        x = p->x;
        y = p->y;
        return {};
    };
    auto number = [&](std::string_view key, float& out) -> Result<void> {
        auto found = object->find(key);
        if (found == object->end() || !found->second.is_number())
            return make_error(prefix + std::string(key) + ", a number");
        out = static_cast<float>(value_number(found->second));
        return {};
    };
    Result<void> r;
    switch (m.kind) {
    case MotionKind::Spin: r = point("origin", m.origin_x, m.origin_y); break;
    case MotionKind::Sway:
        r = point("origin", m.origin_x, m.origin_y);
        if (r) r = number("angle", m.angle);
        break;
    case MotionKind::Pulse:
        r = point("origin", m.origin_x, m.origin_y);
        if (r) r = number("amount", m.amount);
        break;
    case MotionKind::Bob:
    case MotionKind::Drift: r = point("by", m.by_x, m.by_y); break;
    case MotionKind::Fade: r = number("low", m.low); break;
    case MotionKind::Blink:
    case MotionKind::Keys: break;
    }
    if (r) r = number("period", m.period);
    if (!r) return std::move(r).take_error();
    return m;
}

Result<void> check_motion(const Motion& m) {
    const bool period_ok = in_view_range(m.period, 0.2f, 60.0f) && in_view_range(m.delay, 0.0f, 60.0f);
    const bool origin_ok = in_view_range(m.origin_x, -4.0f, 20.0f) && in_view_range(m.origin_y, -4.0f, 20.0f);
    if (m.kind == MotionKind::Keys) {
        const MotionTracks& k = m.keys;
        const std::size_t n = k.key_count();
        const bool fits = period_ok && origin_ok && n >= 1 && n <= MAX_MOTION_KEYS &&
                          track_fits(k.shift, -16.0f, 16.0f, true) && track_fits(k.turn, -kTurnLimit, kTurnLimit, false) &&
                          track_fits(k.grow, 0.0f, 4.0f, false) && track_fits(k.alpha, 0.0f, 1.0f, false) &&
                          track_fits(k.trace, 0.0f, 1.0f, false);
        if (!fits) return make_error(keys_dont_fit());
        return {};
    }
    bool fits = period_ok;
    switch (m.kind) {
    case MotionKind::Spin: fits = fits && origin_ok; break;
    case MotionKind::Sway: fits = fits && origin_ok && in_view_range(m.angle, -std::numbers::pi_v<float>, std::numbers::pi_v<float>); break;
    case MotionKind::Pulse: fits = fits && origin_ok && in_view_range(m.amount, -1.0f, 1.0f); break;
    case MotionKind::Bob:
    case MotionKind::Drift: fits = fits && in_view_range(m.by_x, -16.0f, 16.0f) && in_view_range(m.by_y, -16.0f, 16.0f); break;
    case MotionKind::Fade: fits = fits && in_view_range(m.low, 0.0f, 1.0f); break;
    case MotionKind::Blink:
    case MotionKind::Keys: break;
    }
    if (!fits)
        return make_error("a shape's motion doesn't fit: " + std::string(motion_kind_name(m.kind)) +
                          " (a period from 0.2 to 60 seconds, a delay up to 60, its origin in the box)");
    return {};
}

}  // namespace tavrik::view_data
