#include "app/notes/documents/link_titles.h"

#include "app/process/record/app.h"
#include "app/process/repaint_waker.h"
#include "core/markdown/unicode_text.h"
#include "script/services/page_fetch.h"
#include "shared/fetch_pool.h"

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
    // No plugin can give titles in this build: straight to the built-in fetcher.
    send_to_title_fetcher(app, LinkTitleRequest{std::move(url), tab, position, asked});
}

void send_to_title_fetcher(App& app, LinkTitleRequest request) {
    if (!app.link_titles.fetch) app.link_titles.fetch = built_in_fetcher(app);
    app.link_titles.fetch(std::move(request));
}

}  // namespace tavrik
