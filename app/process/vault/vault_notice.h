#pragma once
// Messages for the user from the vault lifecycle: kept in the record's notice list for the
// notice cards, and shown on the status line meanwhile.

#include <string>
#include <string_view>

namespace tavrik {

struct App;

void post_warning(App& app, std::string heading, std::string text, double now);

}  // namespace tavrik
