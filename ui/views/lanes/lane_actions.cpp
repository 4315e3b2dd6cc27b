#include "ui/views/lanes/lane_actions.h"

#include <cstdint>

namespace tavrik {
namespace {

Value index(std::size_t i) { return Value(static_cast<std::int64_t>(i)); }

}  // namespace

Value lane_event_object(const LaneEvent& event) {
    ValueMap object;
    if (const auto* e = std::get_if<lane_event::Move>(&event)) {
        object = {{"action", "move"}, {"lane", index(e->lane)}, {"card", index(e->card)},
                  {"to_lane", index(e->to_lane)}, {"to_card", index(e->to_card)}};
    } else if (const auto* e = std::get_if<lane_event::Tick>(&event)) {
        object = {{"action", "tick"}, {"lane", index(e->lane)}, {"card", index(e->card)}};
    } else if (const auto* e = std::get_if<lane_event::Click>(&event)) {
        object = {{"action", "click"}, {"lane", index(e->lane)}, {"card", index(e->card)}};
    } else if (const auto* e = std::get_if<lane_event::Add>(&event)) {
        object = {{"action", "add"}, {"lane", index(e->lane)}, {"text", e->text}};
    }
    return Value(std::move(object));
}

std::vector<LaneViewAction> lane_view_actions(std::optional<std::string_view> target,
                                              std::span<const LaneEvent> events) {
    std::vector<LaneViewAction> out;
    if (!target) return out;
    for (const LaneEvent& e : events) out.push_back({std::string(*target), lane_event_object(e)});
    return out;
}

}  // namespace tavrik
