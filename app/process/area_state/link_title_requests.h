#pragma once
// The link-title service's state: requests for the title of a web address put into a note,
// and the channel on which the built-in fetcher answers.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/process/tabs/tab_groups.h"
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
    std::optional<std::string> title;  // none: the page has no title, or the lookup failed
    std::optional<std::string> error;  // why the lookup failed
};

// A request waiting for a plugin's answer until it is due; then the built-in fetcher gets it.
struct DueTitleRequest {
    LinkTitleRequest request;
    double due = 0.0;
    std::uint64_t serial = 0;  // the number the plugin answers with
    std::string plugin;        // the plugin asked
};

struct LinkTitles {
    // The built-in fetcher; made on first use unless a test put its own here.
    std::function<void(LinkTitleRequest)> fetch;
    std::vector<DueTitleRequest> title_requests;  // the waiters for plugins' titles
    std::uint64_t next_title_serial = 1;
    // Titles plugins gave, put into their notes by the frame loop like the fetcher's.
    std::vector<LinkTitleAnswer> plugin_answers;
    // The built-in fetcher's answers, taken in by the frame loop.
    std::optional<Receiver<LinkTitleAnswer>> title_rx;
};

}  // namespace tavrik
