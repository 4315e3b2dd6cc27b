#pragma once
// The application's side of plugin views: the store the window draws them from, a script's
// answers (views, refreshes, suggestions) put into it, and the code of code parts handed to
// the highlighter once a frame.

#include <cstdint>
#include <optional>
#include <string_view>

#include "script/runtime/host_request.h"
#include "script/runtime/script_message.h"

namespace tavrik {

struct App;
struct PluginViews;
class CodeHighlighter;

// The window's store of plugin views, made on first use.
PluginViews& plugin_views(App& app);

// The ticket a view request carries for its stamp, and back: the answer is stored for the
// stamp its request was made for.
script::Ticket view_ticket(std::optional<std::uint64_t> stamp);
std::optional<std::uint64_t> view_stamp(const script::Ticket& ticket);

// Carries out a script's view answer, refresh or suggestion answer, and forgets a stopped
// plugin's views; false for any other request.
bool handle_view_request(App& app, std::string_view plugin, const script::HostRequest& request);

// Hands the code parts' highlight requests to the highlighter and stores what it has finished.
void pump_view_highlights(App& app);
// Takes the jobs the highlighter has finished out of the store's list (the rest stay, in
// order; a job it can't do is dropped and its code drawn plain) and stores their spans.
void take_finished_highlights(PluginViews& store, CodeHighlighter& highlighter);

}  // namespace tavrik
