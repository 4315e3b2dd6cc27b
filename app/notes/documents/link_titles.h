#pragma once
// Asking for the title of a web address put into a note. Plugins that give link titles have
// no host in this build, so every request goes to the built-in fetcher, which reads the page
// on a worker thread and answers on a channel the frame loop drains.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/process/area_state/link_title_requests.h"
#include "shared/channel.h"
#include "shared/result.h"

namespace tavrik {

struct App;
class RepaintWaker;

// Reads a page's title: none when the page has none.
using PageTitleFetch = std::function<Result<std::optional<std::string>>(std::string_view url)>;

// Body of the link-title job: looks the page up (http and https addresses only; any other
// address is never fetched and is answered with an error), sends the request with the title,
// no title, or the error, then wakes the window.
void fetch_link_title_worker(LinkTitleRequest request, Sender<LinkTitleAnswer> answers,
                             std::shared_ptr<RepaintWaker> waker, const PageTitleFetch& fetch);

void offer_link_to_plugins(App& app, TabId tab, CharIdx position, std::string url, bool asked);
// Hands the request to the built-in fetcher (made on first use), which answers on
// app.link_titles.title_rx.
void send_to_title_fetcher(App& app, LinkTitleRequest request);

}  // namespace tavrik
