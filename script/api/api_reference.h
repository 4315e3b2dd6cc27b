#pragma once
// The plugin author's reference, made from the script API as it is built: every module and
// function the API installs, the permission that opens it, the events, the manifest's keys and
// the permissions' own words, with the descriptions of api_docs.h beside them. docs/plugins is
// this text; `tavrik plugin api` prints it.

#include <optional>
#include <string>
#include <string_view>

#include "script/api/api_docs.h"

namespace tavrik::script::api {

// The whole reference as Markdown, or one module's part ("notes" or "tavrik::notes"); an
// error text names a module the API doesn't have.
std::optional<std::string> api_reference(std::optional<std::string_view> module = std::nullopt);

}  // namespace tavrik::script::api
