#pragma once
// The typesetter's closed little world for one block: one in-memory source "main.typ", the
// fonts the application chose (shared, taken once when the compilation starts), and nothing
// else. Every other file, package or picture is refused.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/result.h"
#include "ui/kit/fonts/font_bytes.h"
#include "ui/kit/fonts/typeset_fonts.h"

namespace tavrik::typeset {

inline constexpr std::string_view kMainPath = "main.typ";
inline constexpr std::string_view kAccessDenied = "failed to load file (access denied)";

struct TypesetSource {
    std::string path;
    std::string text;
};

// The source "main.typ" holding the text.
TypesetSource main_source(std::string text);

class TypesetWorld {
public:
    TypesetWorld(std::shared_ptr<const TypesetFonts> fonts, TypesetSource main)
        : fonts_(std::move(fonts)), main_(std::move(main)) {}
    const TypesetFonts& fonts() const { return *fonts_; }
    const TypesetSource& main() const { return main_; }
    // The main source for its own path; every other path is refused.
    Result<const TypesetSource*> source(std::string_view path) const;
    // File contents are always refused.
    Result<std::string> file(std::string_view path) const;

private:
    std::shared_ptr<const TypesetFonts> fonts_;
    TypesetSource main_;
};

// The fonts from the text font files and the optional monospace file, with the family names
// of the first text face and of the monospace face when the files read as fonts.
TypesetFonts load_typeset_fonts(const std::pair<std::vector<FontBytes>, std::optional<FontBytes>>& data);
// Installs new fonts in place of the current ones and counts one change of the fonts.
void reload_typeset_fonts(const std::pair<std::vector<FontBytes>, std::optional<FontBytes>>& data);
// The fonts in use, loaded from the system's default choice the first time.
std::shared_ptr<const TypesetFonts> current_typeset_fonts();

}  // namespace tavrik::typeset
