#pragma once
// Asking for the title of a web address put into a note. Plugins that give link titles have
// no host in this build, so every request goes to the built-in fetcher, which reads the page
// on a worker thread and answers on a channel the frame loop drains.

#include <string>

#include "app/area/link_title_requests.h"

namespace tavrik {

struct App;

void offer_link_to_plugins(App& app, TabId tab, CharIdx position, std::string url, bool asked);
// Hands the request to the built-in fetcher (made on first use), which answers on
// app.link_titles.title_rx.
void send_to_title_fetcher(App& app, LinkTitleRequest request);

}  // namespace tavrik
