#pragma once
// Hands out numbered textures and remembers what was made and released.

#include <map>
#include <string>
#include <vector>

#include "ui/kit/paint/icon_texture.h"

namespace tavrik {

class FakeTextureMaker final : public TextureMaker {
public:
    struct Made {
        std::string name;
        RgbaPixels pixels;
    };
    std::map<std::intptr_t, Made> made;
    std::vector<std::intptr_t> released;

    ImTextureID make(std::string_view name, const RgbaPixels& pixels) override {
        const std::intptr_t id = next_++;
        made[id] = {std::string(name), pixels};
        return reinterpret_cast<ImTextureID>(id);
    }
    void release(ImTextureID texture) override { released.push_back(reinterpret_cast<std::intptr_t>(texture)); }
    const Made* find(std::string_view name) const {
        for (const auto& [id, m] : made)
            if (m.name == name) return &m;
        return nullptr;
    }

private:
    std::intptr_t next_ = 100;
};

}  // namespace tavrik
