#pragma once
// Routines the frame's stages call to turn application data into what a region shows: the
// openers chosen for each kind of file, the header entries plugins add to the sidebar
// (plugin_headers.h), and the one-shot worker that looks up a web page's title.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/plugins/plugin_headers.h"
#include "app/process/area_state/link_title_requests.h"
#include "shared/channel.h"
#include "shared/result.h"

namespace tavrik {

struct OpenerOption {
    std::string label;
    std::string value;
};

// One kind of file and the programs that may open it.
struct OpenerGroup {
    std::string key;
    std::string title;
    std::vector<OpenerOption> options;
};

// Group key -> the chosen option's value: the option whose label the settings name, else the
// first; "app" (tavrik opens these itself) and groups without options add nothing.
std::map<std::string, std::string> chosen_openers(std::vector<OpenerGroup> groups,
                                                  const std::map<std::string, std::string, std::less<>>& open_with);

}  // namespace tavrik
