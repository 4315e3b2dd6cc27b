#include "app/notes/documents/link_titles.h"

#include <algorithm>

#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "app/process/repaint_waker.h"
#include "core/markdown/unicode_text.h"
#include "script/services/page_fetch.h"
#include "shared/fetch_pool.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

bool web_page_address(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || url.substr(colon).substr(0, 3) != "://") return false;
    const std::string scheme = mdtext::lower_ascii(url.substr(0, colon));
    return scheme == "http" || scheme == "https";
}

}  // namespace

void fetch_link_title_worker(LinkTitleRequest request, Sender<LinkTitleAnswer> answers,
                             std::shared_ptr<RepaintWaker> waker, const PageTitleFetch& fetch) {
    LinkTitleAnswer answer{std::move(request), std::nullopt, std::nullopt};
    if (!web_page_address(answer.request.url)) {
        answer.error = "only http and https pages are asked for their titles";
    } else if (!fetch) {
        answer.error = "pages can't be fetched in this build";
    } else if (Result<std::optional<std::string>> found = fetch(answer.request.url)) {
        answer.title = std::move(*found);
    } else {
        answer.error = found.error();
    }
    answers.send(std::move(answer));
    if (waker) waker->wake();
}

namespace {

std::function<void(LinkTitleRequest)> built_in_fetcher(App& app) {
    auto [sender, receiver] = make_channel<LinkTitleAnswer>();
    app.link_titles.title_rx = std::move(receiver);
    std::shared_ptr<RepaintWaker> waker = app.waker;
    return [sender = std::move(sender), waker](LinkTitleRequest request) {
        submit_fetch_job([sender, waker, request = std::move(request)]() mutable {
            fetch_link_title_worker(std::move(request), sender, waker,
                                    [](std::string_view url) { return script::fetch_page(url); });
        });
    };
}

}  // namespace

void offer_link_to_plugins(App& app, TabId tab, CharIdx position, std::string url, bool asked) {
    LinkTitleRequest request{std::move(url), tab, position, asked};
    // The first plugin that offered titles and runs is asked; the built-in fetcher gets the
    // address when none is, or when the plugin doesn't answer in time.
    if (app.plugins) {
        for (const std::string& plugin : app.plugins->title_plugins) {
            auto running = app.plugins->running_scripts.find(plugin);
            if (running == app.plugins->running_scripts.end()) continue;
            LinkTitles& titles = app.link_titles;
            const std::uint64_t serial = titles.next_title_serial++;
            running->second.handle.inbox.send(script::ScriptMessage(script::msg::NameLink{request.url, serial}));
            titles.title_requests.push_back(DueTitleRequest{std::move(request), gui().time() + kPluginTitleWait, serial, plugin});
            return;
        }
    }
    send_to_title_fetcher(app, std::move(request));
}

void take_plugin_link_title(App& app, std::string_view plugin, std::uint64_t serial, std::optional<std::string> title) {
    std::vector<DueTitleRequest>& waiting = app.link_titles.title_requests;
    auto waiter = std::find_if(waiting.begin(), waiting.end(),
                               [&](const DueTitleRequest& w) { return w.serial == serial && w.plugin == plugin; });
    if (waiter == waiting.end()) return;
    app.link_titles.plugin_answers.push_back(LinkTitleAnswer{std::move(waiter->request), std::move(title), std::nullopt});
    waiting.erase(waiter);
    if (app.waker) app.waker->wake();
}

void send_to_title_fetcher(App& app, LinkTitleRequest request) {
    if (!app.link_titles.fetch) app.link_titles.fetch = built_in_fetcher(app);
    app.link_titles.fetch(std::move(request));
}

}  // namespace tavrik
