#pragma once
// Removing every element that carries a key from an application list. Each list has its own
// comparison; all share one behaviour: the non-matching elements stay, in their order, and the
// matching ones are released. Text keys compare byte for byte.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// Erases every element for which pred holds; the rest keep their order. Nothing is moved when
// no element matches.
template <typename T, typename Pred>
void remove_where(std::vector<T>& list, Pred pred) {
    auto first = std::find_if(list.begin(), list.end(), pred);
    if (first == list.end()) return;
    list.erase(std::remove_if(first, list.end(), pred), list.end());
}

// Shared drawers (code-block kinds) that report a name through name().
template <typename T>
void remove_entries_named(std::vector<std::shared_ptr<T>>& list, std::string_view name) {
    remove_where(list, [&](const std::shared_ptr<T>& e) { return e && e->name() == name; });
}

// Records with an `id` text member: extra commands, plugin views.
template <typename T>
void remove_items_with_id(std::vector<T>& list, std::string_view id) {
    remove_where(list, [&](const T& e) { return std::string_view(e.id) == id; });
}

// Records with a `plugin_id` text member: the items a plugin added.
template <typename T>
void remove_items_of_plugin(std::vector<T>& list, std::string_view plugin_id) {
    remove_where(list, [&](const T& e) { return std::string_view(e.plugin_id) == plugin_id; });
}

// Records with `plugin_id` and `key` text members, addressed by both.
template <typename T>
void remove_plugin_item(std::vector<T>& list, std::string_view plugin_id, std::string_view key) {
    remove_where(list, [&](const T& e) {
        return std::string_view(e.plugin_id) == plugin_id && std::string_view(e.key) == key;
    });
}

// Notices with a `notice_id` member.
template <typename T, typename Id>
void forget_notice(std::vector<T>& list, const Id& notice_id) {
    remove_where(list, [&](const T& e) { return e.notice_id == notice_id; });
}

// Notices whose id is one of ids (those closed in this frame).
template <typename T, typename Id>
void forget_notices(std::vector<T>& list, const std::vector<Id>& ids) {
    remove_where(list, [&](const T& e) {
        return std::find(ids.begin(), ids.end(), e.notice_id) != ids.end();
    });
}

// Notices with an optional `expires` time that is at or before now.
template <typename T, typename Time>
void forget_expired_notices(std::vector<T>& list, Time now) {
    remove_where(list, [&](const T& e) { return e.expires && *e.expires <= now; });
}

// Keeps the elements the test accepts.
template <typename T, typename Keep>
void retain_if(std::vector<T>& list, Keep keep) {
    remove_where(list, [&](const T& e) { return !keep(e); });
}

// The side panels the window always has; removing a panel by id never takes these.
bool is_builtin_side_panel(std::string_view id);

// Side panels with an `id` member; built-in panels stay whatever the id.
template <typename T>
void remove_side_panel(std::vector<T>& list, std::string_view id) {
    if (is_builtin_side_panel(id)) return;
    remove_items_with_id(list, id);
}

// True when every component of a workspace tab's path is a plain name: no drive or share
// prefix, no root, no "." or "..".
bool is_plain_relative_path(std::string_view path);

// Tabs with a `path` member: drops the path tabs that leave the vault (kind checked by caller
// through is_path).
template <typename T, typename IsPath>
void remove_unsafe_path_tabs(std::vector<T>& list, IsPath is_path) {
    remove_where(list, [&](const T& e) { return is_path(e) && !is_plain_relative_path(e.path); });
}

// Keeps the first of each run of neighbouring elements with equal `name` members.
template <typename T>
void dedupe_by_name(std::vector<T>& sorted) {
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const T& a, const T& b) { return a.name == b.name; }),
                 sorted.end());
}

}  // namespace tavrik
