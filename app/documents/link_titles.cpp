#include "app/documents/link_titles.h"

#include "app/record/app.h"
#include "app/routines/frame_routines.h"
#include "core/link_title/title_fetch.h"
#include "shared/fetch_pool.h"

namespace tavrik {
namespace {

std::function<void(LinkTitleRequest)> built_in_fetcher(App& app) {
    auto [sender, receiver] = make_channel<LinkTitleAnswer>();
    app.link_titles.title_rx = std::move(receiver);
    std::shared_ptr<RepaintWaker> waker = app.waker;
    return [sender = std::move(sender), waker](LinkTitleRequest request) {
        submit_fetch_job([sender, waker, request = std::move(request)]() mutable {
            fetch_link_title_worker(std::move(request), sender, waker,
                                    [](std::string_view url) { return fetch_link_title(url); });
        });
    };
}

}  // namespace

void offer_link_to_plugins(App& app, TabId tab, CharIdx position, std::string url, bool asked) {
    // No plugin can give titles in this build: straight to the built-in fetcher.
    send_to_title_fetcher(app, LinkTitleRequest{std::move(url), tab, position, asked});
}

void send_to_title_fetcher(App& app, LinkTitleRequest request) {
    if (!app.link_titles.fetch) app.link_titles.fetch = built_in_fetcher(app);
    app.link_titles.fetch(std::move(request));
}

}  // namespace tavrik
