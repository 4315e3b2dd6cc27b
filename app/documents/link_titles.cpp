#include "app/documents/link_titles.h"

#include <thread>

#include "app/record/app.h"
#include "core/link_title/title_fetch.h"

namespace tavrik {
namespace {

std::function<void(LinkTitleRequest)> built_in_fetcher(App& app) {
    auto [sender, receiver] = make_channel<LinkTitleAnswer>();
    app.link_titles.answers = std::move(receiver);
    std::shared_ptr<RepaintWaker> waker = app.waker;
    return [sender = std::move(sender), waker](LinkTitleRequest request) {
        std::thread([sender, waker, request = std::move(request)]() mutable {
            Result<std::optional<std::string>> title = fetch_link_title(request.url);
            LinkTitleAnswer answer{std::move(request), title ? std::move(*title) : std::nullopt};
            sender.send(std::move(answer));
            if (waker) waker->wake();
        }).detach();
    };
}

}  // namespace

void offer_link_to_plugins(App& app, TabId tab, CharIdx position, std::string url, bool asked) {
    // No plugin can give titles in this build: straight to the built-in fetcher.
    if (!app.link_titles.fetch) app.link_titles.fetch = built_in_fetcher(app);
    app.link_titles.fetch(LinkTitleRequest{std::move(url), tab, position, asked});
}

}  // namespace tavrik
