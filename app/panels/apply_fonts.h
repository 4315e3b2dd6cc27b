#pragma once
// The window's fonts following the settings: the text font, the code font and code ligatures.
// The font definitions are built again only when one of the three changed since the last time.

namespace tavrik {

struct App;
class FontRegistry;
class GuiContext;
class SystemFonts;

// True when the fonts were built again.
bool apply_fonts(App& app, FontRegistry& registry, const SystemFonts& system);
// The same with the window's font registry and the system's font database; nothing without a
// registry.
bool apply_fonts(App& app, GuiContext& gui);

}  // namespace tavrik
