#pragma once
// Asking for the title of a web address put into a note: the first running plugin that offered
// titles is asked, else (and when it doesn't answer in time) the built-in fetcher, which reads
// the page on a worker thread and answers on a channel the frame loop drains.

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

// Seconds a plugin has to give a title before the built-in fetcher is asked.
inline constexpr double kPluginTitleWait = 5.0;

void offer_link_to_plugins(App& app, TabId tab, CharIdx position, std::string url, bool asked);
// A plugin's answer to the title request numbered `serial`: it goes into the note that waits;
// an answer nobody waits for (late, or never asked) is dropped.
void take_plugin_link_title(App& app, std::string_view plugin, std::uint64_t serial, std::optional<std::string> title);
// Hands the request to the built-in fetcher (made on first use), which answers on
// app.link_titles.title_rx.
void send_to_title_fetcher(App& app, LinkTitleRequest request);

}  // namespace tavrik
