#pragma once

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

// What every kit widget takes first: the current theme and the kit's text face.
struct KitContext {
    const Theme& theme;
    const FontFace& face;
};

}  // namespace tavrik
