#pragma once
// What the sidebar asks of the picture store: to load a picture, and the single colour of a
// loaded one. Pictures are not decoded in this build; the stand-in says so and knows no colour.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/paint/color32.h"

namespace tavrik {

struct PictureState {
    enum class Kind : std::uint8_t { Loading, Loaded, Failed };
    Kind kind = Kind::Loading;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool animated = false;
    std::string message;  // for Failed
};

class PictureStore {
public:
    virtual ~PictureStore() = default;
    virtual PictureState request_image(const std::filesystem::path& disk_path) = 0;
    // The colour of a loaded picture; none while it loads or when it failed.
    virtual std::optional<Color32> picture_colour(std::string_view vault_path) = 0;
};

inline constexpr std::string_view pictures_not_built = "Pictures are shown in a later build";

// Answers every request with the failure above.
PictureStore& picture_store_stand_in();

}  // namespace tavrik
