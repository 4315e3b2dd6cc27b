#include "ui/views/view_parts/enter_motion.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

namespace tavrik {
namespace {

const PlainData* enter_field(const ValueMap& object, std::string_view name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &it->second;
}

std::optional<double> number_of(const PlainData* value) {
    if (value == nullptr || !value->is_number()) return std::nullopt;
    return value_number(*value);
}

// NaN clamps to the low end, so a script's NaN never reaches a delay or a span.
double clamp_low_nan(double x, double low, double high) {
    if (std::isnan(x)) return low;
    return std::clamp(x, low, high);
}

Error no_ease(std::string_view name) {
    return make_error(fmt::format("there's no ease called \u201c{}\u201d: {}", name, ease_names_text()));
}

Error no_way_in(std::string_view name) {
    return make_error(fmt::format("there's no way in called \u201c{}\u201d: fade, rise, slide or pop", name));
}

std::optional<EnterMotion::Kind> way_in(std::string_view name) {
    if (name == "fade") return EnterMotion::Kind::Fade;
    if (name == "rise") return EnterMotion::Kind::Rise;
    if (name == "slide") return EnterMotion::Kind::Slide;
    if (name == "pop") return EnterMotion::Kind::Pop;
    return std::nullopt;
}

Ease default_ease(EnterMotion::Kind kind) { return kind == EnterMotion::Kind::Pop ? Ease::Back : Ease::Out; }

// The number of keys at or before t, by bisection.
template <typename K>
std::size_t keys_at_or_before(const std::vector<K>& track, float t) {
    std::size_t low = 0, high = track.size();
    while (low < high) {
        std::size_t mid = low + (high - low) / 2;
        if (track[mid].at <= t) low = mid + 1;
        else high = mid;
    }
    return low;
}

template <typename K>
float local_progress(const K& a, const K& b, float t) {
    float p = b.at > a.at ? (t - a.at) / (b.at - a.at) : 1.0f;
    return ease_value(b.ease, p);
}

}  // namespace

Result<std::optional<EnterMotion>> parse_enter(const ValueMap& part) {
    std::optional<float> stagger;
    if (auto s = number_of(enter_field(part, "stagger"))) stagger = static_cast<float>(clamp_low_nan(*s, 0.0, 1.0));

    const PlainData* enter = enter_field(part, "enter");
    EnterMotion motion;
    motion.stagger = stagger.value_or(0.0f);
    if (enter == nullptr) {
        if (!stagger) return std::optional<EnterMotion>{};
        return std::optional<EnterMotion>{motion};
    }
    if (const std::string* name = enter->as_text()) {
        auto kind = way_in(*name);
        if (!kind) return no_way_in(*name);
        motion.kind = *kind;
        motion.ease = default_ease(*kind);
        return std::optional<EnterMotion>{motion};
    }
    const ValueMap* object = enter->as_map();
    if (object == nullptr)
        return make_error(
            "a part's enter is how it comes in: \"fade\", \"rise\", \"slide\" or \"pop\", or "
            "#{ kind, delay, span, ease }");
    if (const PlainData* kind_value = enter_field(*object, "kind"); kind_value && kind_value->as_text()) {
        auto kind = way_in(*kind_value->as_text());
        if (!kind) return no_way_in(*kind_value->as_text());
        motion.kind = *kind;
    }
    motion.ease = default_ease(motion.kind);
    if (const PlainData* ease_value_field = enter_field(*object, "ease")) {
        const std::string* name = ease_value_field->as_text();
        std::string_view text = name ? std::string_view(*name) : std::string_view();
        auto ease = ease_by_name(text);
        if (!ease) return no_ease(text);
        motion.ease = *ease;
    }
    if (auto delay = number_of(enter_field(*object, "delay"))) motion.delay = static_cast<float>(clamp_low_nan(*delay, 0.0, 5.0));
    if (auto span = number_of(enter_field(*object, "span")))
        motion.span = std::max(static_cast<float>(clamp_low_nan(*span, 0.0, 2.0)), 0.05f);
    return std::optional<EnterMotion>{motion};
}

std::optional<float> keyframe_value(const std::vector<TrackKey>& track, float t) {
    if (track.empty()) return std::nullopt;
    std::size_t i = keys_at_or_before(track, t);
    if (i == 0) return track.front().value;
    if (i == track.size()) return track.back().value;
    const TrackKey& a = track[i - 1];
    const TrackKey& b = track[i];
    return a.value + (b.value - a.value) * local_progress(a, b, t);
}

std::optional<Point2> keyframe_value(const std::vector<PairTrackKey>& track, float t) {
    if (track.empty()) return std::nullopt;
    std::size_t i = keys_at_or_before(track, t);
    if (i == 0) return Point2{track.front().x, track.front().y};
    if (i == track.size()) return Point2{track.back().x, track.back().y};
    const PairTrackKey& a = track[i - 1];
    const PairTrackKey& b = track[i];
    float p = local_progress(a, b, t);
    return Point2{a.x + (b.x - a.x) * p, a.y + (b.y - a.y) * p};
}

}  // namespace tavrik
