#pragma once
// Renaming a file-tree row in place: the typed title becomes a file name that keeps the item's
// extension; names that would break links or take another item's place are refused on the
// status line. A renamed folder takes its folder note along.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

struct App;
struct RewriteCounts;

// "Updated 1 link in 2 notes".
std::string links_updated_text(std::uint64_t links, std::uint64_t notes);
// What a rename or move did to the links to it: the links updated, then the notes whose links
// couldn't be ("Updated 2 links in 1 note · Links in “B” couldn't be updated"); empty when
// neither.
std::string rewrite_outcome_text(const RewriteCounts& counts);

// The path a rename from the tree gives the item, before any check of what is there: none when
// the title makes no file name or the old path has no name or parent.
std::optional<std::filesystem::path> renamed_path(const std::filesystem::path& old_path, bool folder,
                                                  std::string_view title);

// True when it renamed; a refusal or failure is on the status line.
bool sidebar_item_action(App& app, const std::filesystem::path& old_path, std::string_view title, double now);

}  // namespace tavrik
