#pragma once
// The fonts the window draws with. `build_fonts` puts the system's text and code faces in front
// of the registry's standard families, adds the user's note and code fonts, and can turn
// ligatures of code fonts off. In this build the system fonts come from fontconfig: Inter
// (variable: wght, opsz) else Noto Sans for text, JetBrains Mono else DejaVu Sans Mono for code.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/kit/fonts/font_bytes.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/fonts/font_registry.h"
#include "ui/kit/fonts/system_fonts.h"

namespace tavrik {

// What the user chose; an empty text is "Automatic". A text is a family name or a font file.
struct FontChoice {
    std::string text_font;
    std::string code_font;
    bool strip_ligatures = false;
    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

struct FaceSet {
    FontData regular;
    std::optional<FontData> italic;
    std::optional<FontData> bold;
    std::optional<FontData> bold_italic;
};

struct FontSet {
    std::string regular = std::string(family_proportional);
    std::optional<std::string> italic;
    std::optional<std::string> bold;
    std::optional<std::string> bold_italic;
    std::shared_ptr<const FontSet> note;  // the note text's fonts; its own `note` is empty
    bool variable_weight = false;         // the regular face has a `wght` axis
    bool optical_size = false;            // the regular face has an `opsz` axis
};

// The families the system gives each role, best first.
struct SystemFontRoles {
    std::vector<std::string> body = {"Inter", "Noto Sans"};
    std::vector<std::string> mono = {"JetBrains Mono", "DejaVu Sans Mono"};
};

FontSet build_fonts(FontRegistry& registry, const SystemFonts& system, bool system_fonts, const FontChoice& choice,
                    const SystemFontRoles& roles = {});

// The family for a weight (600 and above is bold; not-a-number is not) and a slant, and whether
// the caller must slant the glyphs itself.
FamilyChoice pick_font_family(const FontSet& fonts, bool italic, float weight);
// The set as the kit's text face.
FontFace font_face_of(const FontSet& fonts);

// The note text's faces and the code face, for the typesetter.
std::pair<std::vector<FontBytes>, std::optional<FontBytes>> system_font_files(const SystemFonts& system,
                                                                              const FontChoice& choice,
                                                                              const SystemFontRoles& roles = {});
// The body face's file when it is a regular file (not a link, not a folder).
std::optional<std::string> body_font_path(const SystemFonts& system, const SystemFontRoles& roles = {});

// A family by name through the font cache, else the system's database (then cached); a name
// that looks like a font file is that file's first face.
std::optional<FaceSet> resolve_font_family(const SystemFonts& system, std::string_view name);
bool looks_like_font_path(std::string_view name);

// "calt", "clig" and "liga" renamed to "cal_", "cli_" and "lig_" in a copy; the data unchanged
// when there is nothing to rename or the tables cannot be read.
FontData strip_code_ligatures(const FontData& data);
// Whether the face has the `wght` and the `opsz` variation axes.
std::pair<bool, bool> variable_axes(const FontData& data);

struct FontFamilyEntry {
    std::string name;
    bool monospaced = false;
    friend bool operator==(const FontFamilyEntry&, const FontFamilyEntry&) = default;
};
// Every installed family once, by its preferred name, sorted by its lower-cased name; names
// starting with "." are left out.
std::vector<FontFamilyEntry> build_font_family_list(const SystemFonts& system);
// Starts the "tavrik fonts" thread once per process: it builds the family list, sets the
// ready flag and calls `repaint`.
void start_font_loader(std::shared_ptr<const SystemFonts> system, std::function<void()> repaint);
bool font_list_ready();
// The list once ready; empty before.
std::vector<FontFamilyEntry> font_family_list();

}  // namespace tavrik
