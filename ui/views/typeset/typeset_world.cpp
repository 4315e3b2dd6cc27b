#include "ui/views/typeset/typeset_world.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "ui/kit/fonts/font_set.h"
#include "ui/kit/fonts/system_fonts.h"

namespace tavrik::typeset {
namespace {

// The family name of the file's first face, when it reads as a font.
std::optional<std::string> family_of(const FontBytes& font) {
    if (!font.bytes || font.bytes->empty()) return std::nullopt;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return std::nullopt;
    std::optional<std::string> family;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(font.bytes->data()),
                           static_cast<FT_Long>(font.bytes->size()), 0, &face) == 0) {
        if (face->family_name && *face->family_name) family = face->family_name;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return family;
}

}  // namespace

TypesetSource main_source(std::string text) { return TypesetSource{std::string(kMainPath), std::move(text)}; }

Result<const TypesetSource*> TypesetWorld::source(std::string_view path) const {
    if (path == main_.path) return &main_;
    return Error{std::string(kAccessDenied)};
}

Result<std::string> TypesetWorld::file(std::string_view) const { return Error{std::string(kAccessDenied)}; }

TypesetFonts load_typeset_fonts(const std::pair<std::vector<FontBytes>, std::optional<FontBytes>>& data) {
    TypesetFonts fonts;
    for (const FontBytes& f : data.first)
        if (f.bytes && !f.bytes->empty()) fonts.text.push_back(f);
    if (data.second && data.second->bytes && !data.second->bytes->empty()) fonts.code = data.second;
    if (!data.first.empty()) fonts.text_family = family_of(data.first.front());
    if (fonts.code) fonts.mono_family = family_of(*fonts.code);
    return fonts;
}

void reload_typeset_fonts(const std::pair<std::vector<FontBytes>, std::optional<FontBytes>>& data) {
    set_typeset_fonts(load_typeset_fonts(data));
}

std::shared_ptr<const TypesetFonts> current_typeset_fonts() {
    return typeset_fonts_or([] {
        const std::shared_ptr<const SystemFonts> system = system_font_database();
        if (!system) return TypesetFonts{};
        return load_typeset_fonts(system_font_files(*system, FontChoice{}));
    });
}

}  // namespace tavrik::typeset
