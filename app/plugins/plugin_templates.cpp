#include "app/plugins/plugin_templates.h"

#include <cmath>

#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_ui.h"
#include "app/process/record/app.h"
#include "script/runtime/script_thread.h"

namespace tavrik {

namespace {

// Whole numbers reach the script as integers, as a script writes them.
PlainData call_argument(const TemplateValue& value) {
    return std::visit(
        [](const auto& v) -> PlainData {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, double>) {
                if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 1e15) return PlainData(static_cast<std::int64_t>(v));
                return PlainData(v);
            } else if constexpr (std::is_same_v<V, TemplateValue::List>) {
                ValueList list;
                for (const TemplateValue& item : v) list.push_back(call_argument(item));
                return PlainData(std::move(list));
            } else {
                return PlainData(v);
            }
        },
        value.value);
}

}  // namespace

std::string template_key_of(std::string_view plugin) {
    const std::size_t dot = plugin.rfind('.');
    std::string key(dot == std::string_view::npos ? plugin : plugin.substr(dot + 1));
    for (char& c : key)
        if (c == '-') c = '_';
    return key;
}

void add_template_name(App& app, std::string_view plugin, const std::string& name) {
    if (!plugin_has_permission(app, plugin, Permission::Templates)) return;
    const std::string key = template_key_of(plugin);
    auto& names = plugin_table(app).template_names;
    auto entry = names.find(key);
    if (entry == names.end()) entry = names.emplace(key, TemplateNames{std::string(plugin), {}}).first;
    if (entry->second.owner != plugin) {
        plugin_log(app, plugin, 0,
                   "tp." + key + " is " + entry->second.owner + "'s: its templates::add(\"" + name + "\") isn't added");
        return;
    }
    entry->second.names.insert(name);
}

void forget_template_names(App& app, std::string_view plugin) {
    std::erase_if(plugin_table(app).template_names, [&](const auto& entry) { return entry.second.owner == plugin; });
}

std::optional<std::string> send_template_call(App& app, const TemplatePluginCall& call, std::uint64_t serial,
                                              const TemplateNote& note) {
    if (!app.plugins) return std::nullopt;
    PluginTable& table = *app.plugins;
    auto entry = table.template_names.find(call.module);
    if (entry == table.template_names.end() || !entry->second.names.contains(call.function)) return std::nullopt;
    auto running = table.running_scripts.find(entry->second.owner);
    if (running == table.running_scripts.end()) return std::nullopt;
    ValueList args;
    for (const TemplateValue& arg : call.args) args.push_back(call_argument(arg));
    ValueMap about{{"title", PlainData(note.title)}, {"path", PlainData(note.path)}, {"folder", PlainData(note.folder)}};
    ValueMap payload{{"id", PlainData(static_cast<std::int64_t>(serial))},
                     {"args", PlainData(std::move(args))},
                     {"note", PlainData(std::move(about))}};
    script::send_template_function(running->second.handle, serial, call.function, PlainData(std::move(payload)));
    return entry->second.owner;
}

}  // namespace tavrik
