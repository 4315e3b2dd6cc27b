#include "ui/shell/plugin_drop/section_entries.h"

#include <string_view>

#include "ui/kit/paint/icon_names.h"
#include "ui/shell/plugin_drop/drop_kinds.h"

namespace tavrik {
namespace {

const PlainData* entry_field(const ValueMap& object, std::string_view name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &it->second;
}

const std::string* entry_text(const ValueMap& object, std::string_view name) {
    const PlainData* value = entry_field(object, name);
    return value ? value->as_text() : nullptr;
}

// A note path inside the base folder: no empty part (leading, trailing or doubled "/") and no "..".
bool plain_note_path(std::string_view path) {
    if (path.empty()) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('/', start);
        const std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty() || part == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace

std::optional<commands::SectionItem> read_section_item(const PlainData& value,
                                                       const std::optional<std::filesystem::path>& base, int depth) {
    const ValueMap* object = value.as_map();
    if (object == nullptr) return std::nullopt;
    const std::string* id = entry_text(*object, "id");
    const std::string* name = entry_text(*object, "name");
    if (id == nullptr || name == nullptr) return std::nullopt;
    commands::SectionItem item;
    item.key = *id;
    item.label = *name;
    const std::string* note = entry_text(*object, "note");
    if (base && note && plain_note_path(*note)) {
        item.target = {commands::ItemTarget::Kind::Path, (*base / *note).string()};
    } else if (const std::string* command = entry_text(*object, "command")) {
        item.target = {commands::ItemTarget::Kind::Command, *command};
    }
    if (const PlainData* children = entry_field(*object, "children"); children && children->as_list() && depth < kMaxSectionDepth) {
        std::vector<commands::SectionItem> kids;
        for (const PlainData& child : *children->as_list())
            if (auto read = read_section_item(child, base, depth + 1)) kids.push_back(std::move(*read));
        item.children = std::move(kids);
        item.target = {};
    }
    if (const std::string* icon = entry_text(*object, "icon")) item.icon = icon_from_name(*icon).value_or(Icon{});
    if (const std::string* detail = entry_text(*object, "detail")) item.detail = *detail;
    if (const PlainData* menu = entry_field(*object, "menu"); menu && menu->as_list()) {
        std::vector<std::string> texts;
        for (const PlainData& entry : *menu->as_list())
            if (const std::string* text = entry.as_text()) texts.push_back(*text);
        item = set_item_list(std::move(item), std::move(texts));
    }
    if (const PlainData* drag = entry_field(*object, "drag"); drag && drag->as_bool())
        item.drag_mode = *drag->as_bool() ? commands::DragMode::Always : commands::DragMode::Never;
    if (const PlainData* drop = entry_field(*object, "drop")) {
        std::vector<DropKind> kinds;
        if (const std::string* word = drop->as_text()) {
            if (auto kind = parse_drop_kind(*word)) kinds.push_back(*kind);
        } else if (const ValueList* words = drop->as_list()) {
            for (const PlainData& w : *words)
                if (const std::string* word = w.as_text())
                    if (auto kind = parse_drop_kind(*word)) kinds.push_back(*kind);
        }
        if (!kinds.empty()) item = set_item_drop_kinds(std::move(item), std::move(kinds));
    }
    return item;
}

std::vector<commands::SectionItem> read_section_items(const PlainData& value,
                                                      const std::optional<std::filesystem::path>& base) {
    std::vector<commands::SectionItem> out;
    const ValueList* list = value.as_list();
    if (list == nullptr) return out;
    for (std::size_t i = 0; i < list->size() && i < kMaxSectionEntries; ++i)
        if (auto item = read_section_item((*list)[i], base, 0)) out.push_back(std::move(*item));
    return out;
}

}  // namespace tavrik
