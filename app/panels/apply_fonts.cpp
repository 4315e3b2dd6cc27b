#include "app/panels/apply_fonts.h"

#include "app/process/record/app.h"
#include "ui/kit/fonts/font_set.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/views/typeset/typeset_world.h"

namespace tavrik {

bool apply_fonts(App& app, FontRegistry& registry, const SystemFonts& system) {
    const FontChoice wanted{app.settings.text_font, app.settings.code_font, !app.settings.code_ligatures};
    if (app.fonts_applied && *app.fonts_applied == wanted) return false;
    const FontSet fonts = build_fonts(registry, system, true, wanted);
    app.face = font_face_of(fonts);
    app.note_fonts = fonts.note;
    app.fonts_applied = std::make_shared<const FontChoice>(wanted);
    // Typeset blocks are set again with the new faces (their keys carry the fonts' generation).
    typeset::reload_typeset_fonts(system_font_files(system, wanted));
    return true;
}

bool apply_fonts(App& app, GuiContext& gui) {
    if (!gui.fonts) return false;
    const std::shared_ptr<const SystemFonts> system = system_font_database();
    return system && apply_fonts(app, *gui.fonts, *system);
}

}  // namespace tavrik
