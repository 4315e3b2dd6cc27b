#pragma once
// A modal dialog as the frame draws it for one frame: header, buttons, an optional list, an
// error, a footnote and caller-drawn content.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/kit/paint/icon.h"

namespace tavrik {

enum class DialogButtonStyle : std::uint8_t { Primary = 0, Danger = 1, Plain = 2 };

struct DialogButton {
    std::string label;
    DialogButtonStyle style = DialogButtonStyle::Plain;
};

struct DialogItem {
    std::string label;
    std::string tag;  // the row's detail, after its label
    std::uint8_t tag_style = 0;  // a Tone; Danger tints the row as a warning
    Icon icon = {};
};

struct DialogView {
    Icon icon;
    std::string_view title;  // also keys the opening animation and the remembered extra height
    std::string_view message;
    // Index 0 is the default (Enter) and stands rightmost; the last is the cancel answer.
    std::span<const DialogButton> buttons;
    std::span<const DialogItem> items;
    std::optional<std::string_view> items_heading;
    std::optional<std::string_view> error;
    std::optional<std::string_view> footnote;
    std::function<void()> extra;
    bool enter_confirms = true;
};

}  // namespace tavrik
