#include "app/plugins/app_event.h"

#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "plugin/events/event_hub.h"
#include "shared/utf8.h"

namespace tavrik {

static_assert(std::variant_size_v<AppEvent> == static_cast<std::size_t>(PluginEventKind::Plugin) + 1);

namespace {

namespace ev = app_events;

// The kinds whose payload is one text.
const std::string* single_text(const AppEvent& event) {
    return std::visit(
        [](const auto& e) -> const std::string* {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, ev::VaultOpened>) return &e.folder;
            else if constexpr (std::is_same_v<E, ev::CommandRan>) return &e.command;
            else if constexpr (std::is_base_of_v<ev::KeyPressed, E>) return &e.key;
            else if constexpr (requires { e.path; } && !std::is_same_v<E, ev::HiddenChanged>) return &e.path;
            else return nullptr;
        },
        event);
}

const ev::KeyPressed* key_pressed(const AppEvent& event) {
    if (const auto* down = std::get_if<ev::KeyDown>(&event)) return down;
    if (const auto* up = std::get_if<ev::KeyUp>(&event)) return up;
    return nullptr;
}

}  // namespace

std::string_view event_name(const AppEvent& event) {
    PluginEvent tag;
    tag.kind = static_cast<PluginEventKind>(event.index());
    if (const auto* itself = std::get_if<ev::PluginItself>(&event)) tag.own = itself->event;
    return event_name(tag);
}

std::string event_payload(const AppEvent& event) {
    if (const std::string* text = single_text(event)) return *text;
    if (const auto* renamed = std::get_if<ev::NoteRenamed>(&event)) {
        const nlohmann::json payload{{"from", renamed->from}, {"to", renamed->to}};
        return payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    if (const auto* hidden = std::get_if<ev::HiddenChanged>(&event))
        return nlohmann::json{{"path", hidden->path}, {"hidden", hidden->hidden}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (const auto* second = std::get_if<ev::AppSecondInstance>(&event))
        return nlohmann::json(second->arguments).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (const auto* theme = std::get_if<ev::ThemeChanged>(&event)) return std::to_string(theme->mode);
    return {};
}

PluginEvent plugin_event(AppEvent event) {
    PluginEvent out;
    out.kind = static_cast<PluginEventKind>(event.index());
    if (auto* itself = std::get_if<ev::PluginItself>(&event)) {
        out.own = itself->event;
    } else if (auto* renamed = std::get_if<ev::NoteRenamed>(&event)) {
        out.texts = {lossy_utf8(renamed->from), lossy_utf8(renamed->to)};
    } else if (auto* second = std::get_if<ev::AppSecondInstance>(&event)) {
        out.list = std::move(second->arguments);
    } else if (auto* theme = std::get_if<ev::ThemeChanged>(&event)) {
        out.texts = {lossy_utf8(theme->theme)};
        out.fields["mode"] = Value(static_cast<std::int64_t>(theme->mode));
        out.fields["dark"] = Value(theme->dark);
    } else if (const ev::KeyPressed* key = key_pressed(event)) {
        out.texts = {key->place, key->key};
        out.fields = {{"shift", Value(key->shift)},     {"ctrl", Value(key->ctrl)},   {"alt", Value(key->alt)},
                      {"command", Value(key->command)}, {"taken", Value(key->taken)}, {"repeat", Value(key->repeat)}};
    } else if (const auto* hidden = std::get_if<ev::HiddenChanged>(&event)) {
        out.texts = {lossy_utf8(hidden->path)};
        out.fields["hidden"] = Value(hidden->hidden);
    } else if (const std::string* text = single_text(event); text && !text->empty()) {
        out.texts = {*text};
    }
    return out;
}

}  // namespace tavrik
