#include "ui/kit/fonts/font_face.h"

#include "ui/kit/fonts/font_registry.h"

namespace tavrik {

FamilyChoice pick_font_family(const FontFace& face, float weight, bool italic) {
    if (!(weight >= 600.0f) || face.has_wght) {  // not-a-number is not bold
        if (!italic) return {face.regular, false};
        if (face.italic) return {*face.italic, false};
        return {face.regular, true};
    }
    if (!italic) return {face.bold ? *face.bold : face.regular, false};
    if (face.bold_italic) return {*face.bold_italic, false};
    if (face.bold) return {*face.bold, true};
    if (face.italic) return {*face.italic, false};
    return {face.regular, true};
}

FontFace default_ui_face() {
    return FontFace{
        .regular = std::string(family_proportional),
        .italic = std::string(family_proportional_italic),
        .bold = std::string(family_proportional_bold),
        .bold_italic = std::string(family_proportional_bold_italic),
    };
}

}  // namespace tavrik
