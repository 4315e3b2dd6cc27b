#include "ui/paint/icon_names.h"

#include <array>

namespace tavrik {
namespace {

constexpr std::array<std::string_view, builtin_icon_count> names = {
    "plus",         "minus",       "arrow-up",    "arrow-down",    "sun",           "moon",
    "grip",         "pin",         "panel-right", "close",         "chevron-right", "chevron-down",
    "sidebar",      "search",      "new-note",    "vault",         "lock",          "file",
    "folder",       "folder-open", "new-folder",  "rename",        "trash",         "copy",
    "link",         "image",       "attachment",  "list",          "tag",           "calendar",
    "number",       "check",       "clock",       "reveal",        "settings",      "reset",
    "general",      "appearance",  "keyboard",    "text",          "width",         "eye",
    "eye-off",      "caret",       "info",        "arrow-left",    "arrow-right",   "minimize",
    "maximize",     "fit",         "fit-out",     "restore",       "alert",         "bell",
    "bell-off",     "star",        "star-on",     "help",          "bulb",          "quote",
    "plugin",       "canvas",      "align-left",  "align-center",  "align-right",   "sort",
    "pointer",      "pan",         "type",        "group",         "connector",     "replace",
    "replace-all",  "bold",        "italic",      "strikethrough", "highlight",     "code",
    "code-block",   "heading",     "bullet-list", "numbered-list", "task",          "table",
    "divider",      "undo",        "redo",        "cut",           "paste",         "select-all",
    "print",        "graph",       "rectangle",   "diamond",       "ellipse",       "pen",
    "eraser",       "play",        "pause",       "film",          "music",         "shapes",
    "text-color",   "cloud",       "file-code",   "file-shell",    "file-data",     "file-text",
    "file-archive",
};

}  // namespace

std::optional<Icon> builtin_icon(std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return Icon{static_cast<std::int32_t>(i), 0};
    return std::nullopt;
}

std::string_view builtin_icon_name(Icon icon) {
    if (icon.number < 0 || icon.number >= builtin_icon_count) return {};
    return names[static_cast<std::size_t>(icon.number)];
}

}  // namespace tavrik
