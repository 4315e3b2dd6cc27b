#pragma once
// What a vault file is, by its extension, and two small vault-path tests.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

enum class MediaKind : std::uint8_t { Audio, Video };

std::optional<MediaKind> media_kind(std::string_view path);
bool is_image_path(std::string_view path);
bool is_pdf_path(std::string_view path);
bool has_drawing_extension(std::string_view path);
bool is_board_embed_path(std::string_view path);

// The "/"-separated vault path of a disk path; none outside the root, for the root itself,
// or when a component is not a plain name.
std::optional<std::string> relative_to_vault(const std::filesystem::path& root,
                                             const std::filesystem::path& path);

bool is_same_or_inside(std::string_view path, std::string_view folder);

}  // namespace tavrik
