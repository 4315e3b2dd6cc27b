#pragma once
// Section 2 of the index file: the pixel sizes the picture store has measured.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fs/index_file.h"

namespace tavrik {

inline constexpr std::uint64_t PICTURE_SECTION_ID = 2;
inline constexpr std::uint64_t PICTURE_SECTION_VERSION = 1;

struct KnownPictureSize {
    std::string path;  // the vault root joined with the picture's vault path
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct DecodedPictureSize {
    std::string path;
    float width = 0;
    float height = 0;

    friend bool operator==(const DecodedPictureSize&, const DecodedPictureSize&) = default;
};

// Only the sizes of pictures under root, in the order given.
IndexSection encode_picture_sizes(std::string_view root,
                                  const std::vector<KnownPictureSize>& sizes);

// Sizes with a zero side are skipped; reading stops at the first damaged one.
std::vector<DecodedPictureSize> decode_picture_sizes(const DecodedIndex& index,
                                                     std::string_view root);

}  // namespace tavrik
