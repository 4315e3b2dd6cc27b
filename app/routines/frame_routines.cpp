#include "app/routines/frame_routines.h"

#include <string_view>

#include "app/waker/repaint_waker.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

std::map<std::string, std::string> chosen_openers(std::vector<OpenerGroup> groups,
                                                  const std::map<std::string, std::string, std::less<>>& open_with) {
    std::map<std::string, std::string> out;
    for (OpenerGroup& g : groups) {
        auto stored = open_with.find(g.key);
        if (stored != open_with.end() && stored->second == "app") continue;
        if (g.options.empty()) continue;
        const OpenerOption* chosen = &g.options.front();
        if (stored != open_with.end()) {
            for (const OpenerOption& o : g.options) {
                if (o.label == stored->second) {
                    chosen = &o;
                    break;
                }
            }
        }
        out[g.key] = chosen->value;
    }
    return out;
}

std::vector<HeaderEntry> header_entries(const std::vector<PluginSurface>& surfaces) {
    constexpr std::string_view kHeader = "header/";
    constexpr std::string_view kOwn = "own/";
    std::vector<HeaderEntry> out;
    for (const PluginSurface& s : surfaces) {
        if (!std::string_view(s.key).starts_with(kHeader)) continue;
        std::string_view rest = std::string_view(s.key).substr(kHeader.size());
        std::string name = rest.starts_with(kOwn) ? s.plugin + "/" + std::string(rest.substr(kOwn.size())) : std::string(rest);
        out.push_back({std::move(name), s.plugin, s.key, s.text, s.detail, s.order});
    }
    return out;
}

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

}  // namespace tavrik
