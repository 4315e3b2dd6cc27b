#include "ui/shell/plugin_drop/drop_kinds.h"

#include <algorithm>
#include <string>

namespace tavrik {

namespace {

bool ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<DropKind> parse_drop_kind(std::string_view word) {
    using Kind = DropKind::Kind;
    if (word == "items") return DropKind{Kind::SameSection, {}};
    if (word == "notes") return DropKind{Kind::Notes, {}};
    if (word == "folders") return DropKind{Kind::Folders, {}};
    if (word == "files") return DropKind{Kind::Files, {}};
    if (word == "images") return DropKind{Kind::Pictures, {}};
    if (word.size() < 2 || word.front() != '.') return std::nullopt;
    const std::string_view rest = word.substr(1);
    if (!std::all_of(rest.begin(), rest.end(), ascii_alnum)) return std::nullopt;
    std::string lower(rest);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return DropKind{Kind::Extension, std::move(lower)};
}

std::vector<DropKind> parse_drop_kinds(const std::vector<std::string_view>& words) {
    std::vector<DropKind> kinds;
    for (std::string_view w : words)
        if (auto k = parse_drop_kind(w)) kinds.push_back(std::move(*k));
    return kinds;
}

bool accepts_drop(const std::vector<DropKind>& kinds, const commands::DraggedItem& dragged,
                  std::string_view target_section) {
    return std::any_of(kinds.begin(), kinds.end(), [&](const DropKind& k) {
        return commands::section_matches_path(k, dragged, target_section);
    });
}

commands::SectionItem set_item_drop_kinds(commands::SectionItem item, std::vector<DropKind> kinds) {
    item.drop_rules = std::move(kinds);
    return item;
}

commands::SectionItem set_item_list(commands::SectionItem item, std::vector<std::string> texts) {
    std::vector<commands::MenuEntry> entries;
    entries.reserve(texts.size());
    for (std::string& text : texts) entries.push_back({std::move(text), {}});
    item.menu = std::move(entries);
    return item;
}

void prune_drop_kinds(commands::SectionItem& item, const std::function<bool(const DropKind&)>& admit) {
    if (item.drop_rules) std::erase_if(*item.drop_rules, [&](const DropKind& k) { return !admit(k); });
    if (item.children)
        for (commands::SectionItem& child : *item.children) prune_drop_kinds(child, admit);
}

}  // namespace tavrik
