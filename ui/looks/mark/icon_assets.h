#pragma once
// The packaging pictures made from the app mark, for the `icon` subcommand: an Apple icon file,
// a Windows icon file, PNG files, a freedesktop icon-theme tree, an Apple icon bundle and the
// background of a macOS disk-image window. Every picture is drawn at its own size.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.h"

namespace tavrik {

struct SizedPng {
    std::uint32_t size = 0;
    std::string png;
};

// The mark drawn at each size and written as PNG, paired with the size; a size the mark can't
// be drawn at ends the list with "the mark couldn't be drawn".
Result<std::vector<SizedPng>> mark_pngs(std::span<const std::uint32_t> sizes, bool full_bleed);
// "icns", the total length, then per entry its type, its length and the PNG (big-endian).
std::string icns_file(const std::vector<SizedPng>& apple);
// The ICONDIR header, one 16-byte entry per picture (256 written as 0), then the PNGs.
std::string ico_file(const std::vector<SizedPng>& pictures);
// The icon bundle's description.
std::string icon_bundle_json();

// Creates the path's missing parent folders, writes the file whole and appends the path.
Result<void> write_output(std::vector<std::filesystem::path>& written, const std::filesystem::path& path,
                          std::string_view bytes);
// Every asset into `folder`, stopping at the first failure; the paths written, in order.
Result<std::vector<std::filesystem::path>> write_icon_assets(const std::filesystem::path& folder);

}  // namespace tavrik
