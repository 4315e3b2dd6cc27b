#pragma once
// The link-title service's state: requests for the title of a web address put into a note,
// and the channel on which the built-in fetcher answers.

#include <functional>
#include <optional>
#include <string>

#include "app/tabs/tab_groups.h"
#include "shared/channel.h"
#include "shared/units.h"

namespace tavrik {

struct LinkTitleRequest {
    std::string url;
    TabId tab = 0;
    CharIdx position{0};
    // Set by the link-title command and the web-link action; clear for the editor's own asks.
    bool asked = false;

    friend bool operator==(const LinkTitleRequest&, const LinkTitleRequest&) = default;
};

struct LinkTitleAnswer {
    LinkTitleRequest request;
    std::optional<std::string> title;
};

struct LinkTitles {
    // The built-in fetcher; made on first use unless a test put its own here.
    std::function<void(LinkTitleRequest)> fetch;
    std::optional<Receiver<LinkTitleAnswer>> answers;
};

}  // namespace tavrik
