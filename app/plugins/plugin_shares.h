#pragma once
// Values one plugin shares with the plugins that hear it.

#include <string_view>

#include "core/value/value.h"

namespace tavrik {

struct App;

// Hands the value to every running plugin whose manifest hears `plugin` and that holds
// `plugins.hear`; the sharer needs `plugins.share`. The number of plugins it reached.
std::size_t share_with_plugins(App& app, std::string_view plugin, std::string_view name, const PlainData& value);

}  // namespace tavrik
