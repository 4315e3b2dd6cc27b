#include "ui/shell/sidebar/picture_store.h"

namespace tavrik {
namespace {

class NoPictureStore final : public PictureStore {
public:
    PictureState request_image(const std::filesystem::path&) override {
        return {PictureState::Kind::Failed, 0, 0, false, std::string(pictures_not_built)};
    }
    std::optional<Color32> picture_colour(std::string_view) override { return std::nullopt; }
};

}  // namespace

PictureStore& picture_store_stand_in() {
    static NoPictureStore store;
    return store;
}

}  // namespace tavrik
