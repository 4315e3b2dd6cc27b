#pragma once
// The components compiled into the program, as the Open source page credits them; the table
// is made at build time from the Debian packages the program links.

#include <cstdint>
#include <span>
#include <string_view>

namespace tavrik {

enum class ComponentKind : std::uint8_t { Library = 0, ThemePalette = 1, Font = 2 };

struct ComponentLicenceFile {
    std::string_view file_name;
    std::string_view text;
};

struct OpenSourceComponent {
    std::string_view name;
    std::string_view version;      // empty for palettes and fonts
    std::string_view licence;      // as the component states it; may be empty
    std::string_view url;
    std::string_view description;
    std::string_view holder;       // shown only without a licence file
    std::span<const ComponentLicenceFile> licence_files;
    ComponentKind kind = ComponentKind::Library;
};

std::span<const OpenSourceComponent> open_source_components();

}  // namespace tavrik
