#pragma once
// The rule that decides when a written note becomes a kept version: texts up to 4 MiB, at most
// one version per 300 seconds unless forced, and only when the text changed beyond the
// automatic properties' front-matter lines. The store chains at most 19 patches on a whole text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/history_store.h"

namespace tavrik {

enum class KeptVersion : std::uint8_t { NotKept, Kept };

Result<KeptVersion> keep_version(const HistoryStore& store, std::string_view note, std::string_view text,
                                 std::uint64_t now, bool force, const std::vector<std::string>& automatic_keys);

// The names of the properties the application fills itself.
struct App;
std::vector<std::string> automatic_property_keys(const App& app);
// A note's text in the form its kept versions are compared by (split_front_matter with those
// names): what a version's text is held against to tell whether the note is still it.
std::string compared_text(const App& app, std::string_view text);

}  // namespace tavrik
