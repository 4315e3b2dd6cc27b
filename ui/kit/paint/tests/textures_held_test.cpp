// The count and bytes of textures alive: made minus destroyed, whatever order the notes come in.
#include "ui/kit/paint/textures_held.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tavrik {
namespace {

ImTextureID tex(std::intptr_t n) { return reinterpret_cast<ImTextureID>(0x7000 + n); }

TEST(TexturesHeld, MadeMinusDestroyed) {
    const TexturesHeld before = textures_held();
    const auto delta = [&] {
        const TexturesHeld now = textures_held();
        return TexturesHeld{now.count - before.count, now.bytes - before.bytes};
    };
    struct Step {
        const char* what;
        void (*run)();
        TexturesHeld held;  // relative to the start
    };
    const Step steps[] = {
        {"an atlas of 512 × 256, four bytes a pixel", [] { note_texture_made(tex(1), 512, 256); }, {1, 524'288}},
        {"a one-byte mask", [] { note_texture_made(tex(2), 10, 10, 1); }, {2, 524'388}},
        {"the atlas remade under its id", [] { note_texture_made(tex(1), 1024, 256); }, {2, 1'048'676}},
        {"null and empty textures are not counted",
         [] {
             note_texture_made(nullptr, 8, 8);
             note_texture_made(tex(3), 0, 8);
             note_texture_made(tex(3), 8, -1);
         },
         {2, 1'048'676}},
        {"the mask destroyed", [] { note_texture_destroyed(tex(2)); }, {1, 1'048'576}},
        {"destroyed twice, or never made", [] {
             note_texture_destroyed(tex(2));
             note_texture_destroyed(tex(3));
         },
         {1, 1'048'576}},
        {"the atlas destroyed", [] { note_texture_destroyed(tex(1)); }, {0, 0}},
    };
    for (const Step& s : steps) {
        s.run();
        EXPECT_EQ(delta(), s.held) << s.what;
    }
}

}  // namespace
}  // namespace tavrik
