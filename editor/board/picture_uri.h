#pragma once
// Pictures a board export embeds in its SVG: the file a card names, found inside the vault
// only, its bytes (BMP and AVIF converted to PNG) as a base64 "data:" address.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/vault/vault_tree.h"

namespace tavrik {

class Fs;

inline constexpr std::uint64_t kMaxEmbeddedPictureBytes = std::uint64_t{32} << 20;
inline constexpr int kMaxEmbeddedBmpSide = 16384;

// The picture as a data URI; none when it is missing, outside the vault root, over 32 MiB, of
// a type not embedded, or a BMP or AVIF that can't be converted (a BMP over 16384 pixels a
// side).
// The target may be percent-encoded; it is tried beside `base_folder`, then under the vault
// root, then by its file name anywhere in the vault (`names` is built on first need and kept
// for the caller's later calls).
std::optional<std::string> picture_data_uri(std::string_view target, Fs& fs,
                                            const std::optional<std::filesystem::path>& vault_root,
                                            const std::optional<std::filesystem::path>& base_folder,
                                            std::optional<FileNameIndex>& names);

// RFC 4648 base64 with padding and no line breaks.
std::string encode_base64(std::string_view bytes);

}  // namespace tavrik
