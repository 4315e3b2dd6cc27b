#include "script/runtime/script_message.h"

#include <array>
#include <string_view>

#include "script/names.h"
#include "shared/overloaded.h"

namespace tavrik::script {

namespace {

constexpr std::array<std::string_view, 6> kLifecycleEvents{
    "plugin.loaded", "plugin.updated", "plugin.ready", "plugin.setting_changed", "plugin.held_back", "plugin.unloading",
};
constexpr std::array<std::string_view, 6> kLifecycleFunctions{
    "load", "updated", "ready", "setting_changed", "held_back", "unloading",
};

}  // namespace

std::string script_event_name(const ScriptEvent& event) {
    if (event.kind >= kLifecycleEventKind) return std::string(kLifecycleEvents[static_cast<std::size_t>(event.step)]);
    return std::string(event_name(static_cast<Event>(event.kind)));
}

std::optional<std::string> message_label(const ScriptMessage& message) {
    using R = std::optional<std::string>;
    return std::visit(
        Overloaded{
            [](const msg::Event& m) -> R {
                if (m.event.kind >= kLifecycleEventKind)
                    return std::string(kLifecycleFunctions[static_cast<std::size_t>(m.event.step)]);
                return script_event_name(m.event);
            },
            [](const msg::Grant&) -> R { return std::nullopt; },
            [](const msg::Render& m) -> R { return "render " + m.key; },
            [](const msg::Click& m) -> R { return "click in " + m.key; },
            [](const msg::RunCommand& m) -> R { return "command " + m.key; },
            [](const msg::Preview& m) -> R { return "preview " + m.name; },
            [](const msg::SocketEvent&) -> R { return std::string("a socket"); },
            [](const msg::Answer&) -> R { return std::string("a request's answer"); },
            [](const msg::DrawBlock& m) -> R { return "draw " + m.language; },
            [](const msg::Change& m) -> R { return "change in " + m.key; },
            [](const msg::Suggest& m) -> R { return "suggest in " + m.key; },
            [](const msg::NameLink&) -> R { return std::string("name a link"); },
            [](const msg::ChannelMessage& m) -> R { return "channel " + m.channel; },
            [](const msg::Heard& m) -> R { return "hearing " + m.plugin + " " + m.name; },
            [](const msg::Menu& m) -> R { return "menu " + m.place + " " + m.key; },
            [](const msg::DialogAnswer&) -> R { return std::string("a dialog's answer"); },
            [](const msg::WizardAnswer&) -> R { return std::string("a wizard's answer"); },
            [](const msg::TemplateFunction& m) -> R { return "template function " + m.name; },
            [](const msg::Card& m) -> R { return "card " + m.kind; },
            [](const msg::BoardCard& m) -> R { return "board card " + m.kind; },
            [](const msg::Stop&) -> R { return std::nullopt; },
        },
        message);
}

}  // namespace tavrik::script
