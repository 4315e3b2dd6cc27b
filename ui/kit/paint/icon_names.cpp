#include "ui/kit/paint/icon_names.h"

#include <cassert>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/markdown/unicode_text.h"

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

struct CustomIconRegistry {
    struct Entry {
        std::string_view name;  // points into `storage`
        Icon fallback;
    };
    std::mutex mutex;
    std::deque<std::string> storage;  // never shrinks: names stay valid
    std::deque<Entry> entries;
    std::unordered_map<std::string_view, std::uint32_t> by_name;
};

CustomIconRegistry& registry() {
    static auto* r = new CustomIconRegistry;  // lives until the process ends
    return *r;
}

}  // namespace

std::optional<Icon> builtin_icon(std::string_view name) {
    // Views look their icons up by name on every frame: the names are indexed once.
    static const auto* index = [] {
        auto* m = new std::unordered_map<std::string_view, std::size_t>;
        for (std::size_t i = 0; i < names.size(); ++i) m->emplace(names[i], i);
        return m;
    }();
    auto it = index->find(name);
    if (it == index->end()) return std::nullopt;
    return ALL_ICONS[it->second];
}

std::string_view builtin_icon_name(Icon icon) {
    if (!icon.is_builtin()) return {};
    return names[static_cast<std::size_t>(icon.number)];
}

std::string_view icon_name(Icon icon) {
    if (icon.is_named()) return custom_icon_name(icon.custom);
    return builtin_icon_name(icon);
}

std::optional<Icon> icon_from_name(std::string_view name) {
    if (auto icon = builtin_icon(name)) return icon;
    CustomIconRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.by_name.find(name);
    if (it == r.by_name.end()) return std::nullopt;
    return Icon::named(it->second);
}

std::optional<Icon> parse_icon_value(std::string_view text) {
    const std::string_view trimmed = mdtext::trim_white(text);
    if (trimmed.empty()) return std::nullopt;
    if (auto icon = icon_from_name(trimmed)) return icon;
    std::string loose(trimmed);
    for (char& c : loose) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        else if (c == ' ' || c == '_') c = '-';
    }
    return icon_from_name(loose);
}

Icon register_custom_icon(std::string_view name, Icon fallback) {
    if (auto builtin = builtin_icon(name)) return *builtin;
    if (fallback.is_named()) fallback = custom_icon_fallback(fallback.custom);
    CustomIconRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.by_name.find(name); it != r.by_name.end()) {
        r.entries[it->second].fallback = fallback;
        return Icon::named(it->second);
    }
    const auto index = static_cast<std::uint32_t>(r.entries.size());
    std::string_view kept = r.storage.emplace_back(name);
    r.entries.push_back({kept, fallback});
    r.by_name.emplace(kept, index);
    return Icon::named(index);
}

std::string_view custom_icon_name(std::uint32_t index) {
    CustomIconRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    assert(index < r.entries.size());
    return index < r.entries.size() ? r.entries[index].name : std::string_view{};
}

Icon custom_icon_fallback(std::uint32_t index) {
    CustomIconRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    assert(index < r.entries.size());
    return index < r.entries.size() ? r.entries[index].fallback : Icon(IconKind::Attachment);
}

std::size_t custom_icon_count() {
    CustomIconRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.entries.size();
}

}  // namespace tavrik
