#pragma once
// Which entries of a folder count for icon packs, by name and kind only (contents are never
// read). Listed in the order the file system gives; entries that can't be read are skipped.

#include <filesystem>
#include <string_view>
#include <vector>

namespace tavrik {

// An icon image's name: something before its last dot and, after it, "png" or "svg" in any case.
bool is_pack_image_name(std::string_view name);
// The pack folder's icon images.
std::vector<std::filesystem::path> pack_image_files(const std::filesystem::path& folder);
// The folders of the icons folder, where packs live; a link to a folder does not count.
std::vector<std::filesystem::path> pack_folders(const std::filesystem::path& icons);

}  // namespace tavrik
