#pragma once
// The wrapper every small popup draws its body through: a fixed width, the row spacing, and a
// scroll area when the opener limits the height.

#include <optional>
#include <utility>

#include "ui/kit/gui/id.h"

namespace tavrik {

struct PopupBodySettings {
    std::optional<float> width;
    std::optional<float> max_height;
    float row_spacing = 0.0f;
    Id popup = 0;  // the scroll area is this id with "scroll"
};

// Runs `body` under the settings and hands back what it returns.
template <typename Body>
auto popup_body(const PopupBodySettings& settings, Body&& body) -> decltype(body());

// The non-template part: opens the frame the body runs in and closes it.
struct PopupBodyScope {
    explicit PopupBodyScope(const PopupBodySettings& settings);
    ~PopupBodyScope();
    PopupBodyScope(const PopupBodyScope&) = delete;
    PopupBodyScope& operator=(const PopupBodyScope&) = delete;

private:
    Id scroll_id_ = 0;
    bool scrolled_ = false;
    bool width_ = false;
};

template <typename Body>
auto popup_body(const PopupBodySettings& settings, Body&& body) -> decltype(body()) {
    PopupBodyScope scope(settings);
    return std::forward<Body>(body)();
}

}  // namespace tavrik
