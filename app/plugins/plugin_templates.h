#pragma once
// Template functions plugins' scripts offer: each plugin's names under "tp.<template key>", and
// the calls a template being filled sends to the plugin's script.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/templates/template_fill.h"

namespace tavrik {

struct App;

// The part of the plugin id after its last "." with every "-" made "_": com.example.my-dates
// fills tp.my_dates.
std::string template_key_of(std::string_view plugin);

// Claims `name` under the plugin's template key. A key another plugin holds stays that
// plugin's, and the log says so. Without the templates permission nothing happens.
void add_template_name(App& app, std::string_view plugin, const std::string& name);
// Forgets the names the plugin claimed.
void forget_template_names(App& app, std::string_view plugin);

// What the note being filled is: handed to the plugin with each call.
struct TemplateNote {
    std::string title;
    std::string path;
    std::string folder;
};

// Sends the call to the running script of the plugin that claimed its module and function,
// numbered `serial`; the plugin asked, or none when no running plugin has that name.
std::optional<std::string> send_template_call(App& app, const TemplatePluginCall& call, std::uint64_t serial,
                                              const TemplateNote& note);

}  // namespace tavrik
