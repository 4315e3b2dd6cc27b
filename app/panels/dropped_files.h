#pragma once
// Pieces of taking files into the vault from a drop or a paste: which dropped files are plugin
// packages, the size of a board card for a dropped file and the message after a drop on a
// sidebar folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrik {

struct App;

struct CardSize {
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const CardSize&, const CardSize&) = default;
};

// A note 400 x 400; a picture 360 wide at its own proportions (height kept within 60..900), or
// 360 x 270 when its size is unknown; any other file 320 x 100.
CardSize dropped_card_size(const std::filesystem::path& file, std::optional<std::pair<int, int>> picture_size);

// "Added “name” to the vault" or "Added 3 files to “Projects”".
std::string added_to_folder_text(const std::vector<std::filesystem::path>& added, const std::filesystem::path& folder,
                                 const std::filesystem::path& vault_root);

}  // namespace tavrik
