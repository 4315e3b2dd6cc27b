#pragma once
// The installed fonts, as a database of faces: family names, weight, slant, the monospace
// mark and the file (with the face index inside it). `system_font_database` asks fontconfig.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

struct SystemFace {
    std::string path;
    std::uint32_t index = 0;
    std::vector<std::string> families;  // the preferred name first
    int weight = 400;                   // 100 to 900
    bool italic = false;                // italic or oblique
    bool monospaced = false;
    friend bool operator==(const SystemFace&, const SystemFace&) = default;
};

class SystemFonts {
public:
    virtual ~SystemFonts() = default;
    // The face of `family` (any letter case) that best fits the weight and slant at normal
    // width; none when no face has that family name.
    virtual std::optional<SystemFace> match(std::string_view family, int weight, bool italic) const = 0;
    virtual std::vector<SystemFace> faces() const = 0;
};

// The process's font database, fontconfig's, loaded on first use.
std::shared_ptr<const SystemFonts> system_font_database();

}  // namespace tavrik
