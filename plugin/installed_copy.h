#pragma once
// What an installed plugin folder tells of itself: the author key that signed the copy in it,
// while the copy is still exactly what was signed, and where a development link points.
// Read-only; anything missing or not fitting gives none, and so does a development link.

#include <filesystem>
#include <optional>
#include <string>

namespace tavrik {

// Where the folder points when it is itself a link; none otherwise.
std::optional<std::filesystem::path> dev_link_target(const std::filesystem::path& folder);

// The author key of SIGNATURE when every file PACKAGE lists is in the folder with its size
// and SHA-256; none for an unsigned, changed or unreadable copy. Listed files that are links
// count as changed.
std::optional<std::string> installed_package_signer(const std::filesystem::path& folder);

}  // namespace tavrik
